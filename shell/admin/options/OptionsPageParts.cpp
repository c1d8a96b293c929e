/*
 * Builds named boxes and translates between a combo box's row and the code behind it. fillCodes
 * keeps the caption as the item's text and the code as its data, which selectCode searches and
 * codeOf reads back.
 */
#include "shell/admin/options/OptionsPageParts.h"

#include "shell/admin/options/ImportOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace options_page {

QCheckBox* check(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QSpinBox* spin(const char* name, int lo, int hi, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    return s;
}

void fillCodes(QComboBox* box, const QStringList& items) {
    box->clear();
    for (const QString& item : items)
        box->addItem(item.section(QLatin1Char('|'), 0, 0), ImportOptions::CodeOf(item));
}

// A code that is not in the list gives -1 from findData, so the box ends with nothing chosen and
// codeOf then returns an empty string.
void selectCode(QComboBox* box, const QString& code) { box->setCurrentIndex(box->findData(code)); }

QString codeOf(const QComboBox* box) { return box->currentIndex() < 0 ? QString() : box->currentData().toString(); }

} // namespace options_page
