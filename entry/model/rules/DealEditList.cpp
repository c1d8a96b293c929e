#include "entry/model/rules/DealEditList.h"

#include <algorithm>

namespace {
bool readyLetter(QChar s) { return QStringLiteral("NORVWZ").contains(s) && !s.isNull(); }
bool tempTagType(const QString& code) { return code == QLatin1String("X") || code == QLatin1String("XI"); }
} // namespace

void DealEditList::assign(const QMap<QString, QChar>& list) {
    items_.clear();
    for (auto it = list.cbegin(); it != list.cend(); ++it)
        items_.append({it.key(), it.value(), QString()});
    refreshTypes();
}

QMap<QString, QChar> DealEditList::toMap() const {
    QMap<QString, QChar> out;
    for (const Item& i : items_)
        out.insert(i.control, i.status);
    return out;
}

int DealEditList::indexOf(const QString& control) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].control == control)
            return i;
    return -1;
}

int DealEditList::insert(const QString& control, QChar status) {
    const int existing = indexOf(control);
    if (existing >= 0) {
        items_[existing].status = status;
        return existing;
    }
    auto pos = std::lower_bound(items_.begin(), items_.end(), control,
                                [](const Item& a, const QString& c) { return a.control < c; });
    const int at = int(pos - items_.begin());
    QString type;
    if (reader_)
        type = reader_({control}).value(control);
    items_.insert(at, {control, status, type});
    return at;
}

void DealEditList::removeAt(int i) { items_.removeAt(i); }

void DealEditList::refreshTypes() {
    if (!reader_ || items_.isEmpty())
        return;
    QStringList controls;
    for (const Item& i : items_)
        controls << i.control;
    const QMap<QString, QString> types = reader_(controls);
    for (Item& i : items_)
        i.plateTagCode = types.value(i.control);
}

int DealEditList::readyCount(int stationType, bool tempTagCorrection) const {
    int n = 0;
    for (int i = 0; i < items_.size(); ++i)
        if (checkMark(i, stationType) || (tempTagCorrection && items_[i].status == u'T'))
            ++n;
    return n;
}

bool DealEditList::checkMark(int i, int stationType) const {
    const Item& it = items_.at(i);
    if (readyLetter(it.status))
        return true;
    return stationType == 1 && it.status == u'P' && tempTagType(it.plateTagCode);
}
