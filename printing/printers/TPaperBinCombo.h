#pragma once

#include <QComboBox>

// The paper bins of one printer. Each item's text is the bin name, "=" and
// the bin number; only the name is shown.
class TPaperBinCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TPaperBinCombo(QWidget* parent = nullptr);

    // Replaces the items by "name=number" texts; each shows its name.
    void setBinItems(const QStringList& items);
    // The full text of item i ("Tray 1=1").
    QString binItem(int i) const;

    // The number of the selected bin; -1 with no selection or no valid number.
    int PaperBin() const;
    // Selects the bin of exactly that number; the first item when none has it
    // (nothing when the list is empty).
    void SetPaperBin(int number);

    static QString nameOf(const QString& item);
    static int numberOf(const QString& item);
};
