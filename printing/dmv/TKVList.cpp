#include "printing/dmv/TKVList.h"

TKVPair::TKVPair(const QString& key, const QString& value)
    : Key(key.left(MaxLength)), Value(value.left(MaxLength)) {}

int TKVList::Add(const QString& key, const QString& value) {
    pairs_.emplace_back(key, value);
    return int(pairs_.size()) - 1;
}

QString TKVList::Text() const {
    QString text;
    for (const TKVPair& p : pairs_)
        text += p.Key + '=' + p.Value + '\n';
    return text;
}
