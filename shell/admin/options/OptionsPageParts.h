#pragma once

#include <QStringList>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QWidget;

// What the options dialog's pages build their boxes with. Only the pages of
// this room use it.
namespace options_page {

// A check box named `name` (the model's control name).
QCheckBox* check(const char* name, const QString& caption, QWidget* parent);
QSpinBox* spin(const char* name, int lo, int hi, QWidget* parent);
// Fills a code box from "caption|code" items.
void fillCodes(QComboBox* box, const QStringList& items);
void selectCode(QComboBox* box, const QString& code);
// The chosen item's code; empty when none is chosen.
QString codeOf(const QComboBox* box);

} // namespace options_page
