/*
 * Brings the company list up to date just before it opens.
 */
#include "shell/mainwindow/CompanyBox.h"

CompanyBox::CompanyBox(QWidget* parent) : QComboBox(parent) {}

void CompanyBox::showPopup() {
    if (refill_)
        refill_();
    QComboBox::showPopup();
}
