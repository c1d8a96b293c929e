#pragma once

#include <QString>
#include <vector>

// The contents of one filled state form: ordered key/value pairs, the key a
// PDF form field name and the value the text written into it. The same key
// may come more than once (a radio group's matches are applied in order, the
// last one wins). Keys and values are cut to their first 512 characters, the
// longest field name and value the fill accepts.
struct TKVPair {
    static constexpr int MaxLength = 512;

    TKVPair(const QString& key, const QString& value);
    QString Key;
    QString Value;
    int KeyLength() const { return int(Key.size()); }
    int ValueLength() const { return int(Value.size()); }
};

class TKVList {
public:
    // Appends a pair; returns its index.
    int Add(const QString& key, const QString& value);
    int Count() const { return int(pairs_.size()); }
    const TKVPair& Items(int index) const { return pairs_.at(std::size_t(index)); }
    void Clear() { pairs_.clear(); }

    // The pairs as "key=value" lines (for logs and tests).
    QString Text() const;

private:
    std::vector<TKVPair> pairs_;
};
