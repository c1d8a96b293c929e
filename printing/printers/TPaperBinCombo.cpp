/*
 * Keeps each bin's full "name=number" text as item data and displays just the name, so the number
 * is parsed from that data again whenever a bin is read or selected.
 */
#include "printing/printers/TPaperBinCombo.h"

TPaperBinCombo::TPaperBinCombo(QWidget* parent) : QComboBox(parent) { setEditable(false); }

QString TPaperBinCombo::nameOf(const QString& item) {
    // The last "=" splits the text, so a name may contain one: "A=B=3" gives the name "A=B" and
    // the number 3.
    const int eq = item.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? item : item.left(eq);
}

int TPaperBinCombo::numberOf(const QString& item) {
    const int eq = item.lastIndexOf(QLatin1Char('='));
    if (eq < 0)
        return -1;
    bool ok = false;
    const int n = item.mid(eq + 1).trimmed().toInt(&ok);
    return ok ? n : -1;
}

void TPaperBinCombo::setBinItems(const QStringList& items) {
    clear();
    for (const QString& item : items)
        addItem(nameOf(item), item);
}

QString TPaperBinCombo::binItem(int i) const { return itemData(i).toString(); }

int TPaperBinCombo::PaperBin() const {
    if (currentIndex() < 0)
        return -1;
    return numberOf(binItem(currentIndex()));
}

void TPaperBinCombo::SetPaperBin(int number) {
    for (int i = 0; i < count(); ++i) {
        if (numberOf(binItem(i)) == number) {
            setCurrentIndex(i);
            return;
        }
    }
    setCurrentIndex(count() > 0 ? 0 : -1);
}

