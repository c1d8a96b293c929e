/*
 * Builds one output box per slot of the question, writes the choices back into that same question
 * object on closing, and lets Ask hand them on through Take(). The question is held by reference,
 * so it must outlive the dialog. Boxes and slots are matched by position alone, so both lists have
 * to keep the same order while the dialog is open.
 */
#include "printing/printers/TdlgPrintWithoutPrinter.h"

#include "platform/UiServices.h"
#include "printing/printers/ReportError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TdlgPrintWithoutPrinter::TdlgPrintWithoutPrinter(PrintWithoutPrinter& question, QWidget* parent)
    : QDialog(parent), question_(question) {
    setObjectName(QStringLiteral("dlgPrintWithoutPrinter"));
    setWindowTitle(QString::fromLatin1(Caption));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QString::fromLatin1(Heading), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);

    auto* grid = new QGridLayout;
    int row = 0;
    for (const PrintWithoutPrinter::SlotChoice& choice : question_.Slots) {
        auto* label = new QLabel(PrintWithoutPrinter::SlotText(choice), this);
        auto* box = new QComboBox(this);
        box->setObjectName(QStringLiteral("cbxSlot%1").arg(choice.slot));
        box->addItems({QString::fromLatin1(ScreenText), QString::fromLatin1(PdfFileText)});
        // Index 0 is the screen and 1 the PDF file, in the order the texts were added; accept()
        // relies on the same order when it reads the boxes.
        box->setCurrentIndex(choice.output == PrintWithoutPrinter::Output::PdfFile ? 1 : 0);
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1);
        cbxOutputs << box;
        ++row;
    }
    auto* folderLabel = new QLabel(QStringLiteral("PDF &folder:"), this);
    edtPdfFolder = new QLineEdit(question_.PdfFolder, this);
    edtPdfFolder->setObjectName(QStringLiteral("edtPdfFolder"));
    edtPdfFolder->setMinimumWidth(360);
    folderLabel->setBuddy(edtPdfFolder);
    btnBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    // Push buttons in a dialog are auto-default, so with the focus here Enter would open the
    // folder picker instead of pressing OK.
    btnBrowse->setAutoDefault(false);
    connect(btnBrowse, &QPushButton::clicked, this, &TdlgPrintWithoutPrinter::chooseFolder);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(edtPdfFolder, 1);
    folderRow->addWidget(btnBrowse);
    // After the loop, row is the number of slots, so the folder lands just below them: three slots
    // fill rows 0 to 2 and the folder takes row 3.
    grid->addWidget(folderLabel, row, 0);
    grid->addLayout(folderRow, row, 1);
    layout->addLayout(grid);

    auto* buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &TdlgPrintWithoutPrinter::accept);
    layout->addWidget(buttons);
    if (!cbxOutputs.isEmpty())
        cbxOutputs.first()->setFocus();
}

void TdlgPrintWithoutPrinter::chooseFolder() {
    const QString chosen =
        plat::ui().chooseFolder(QStringLiteral("Folder for the print-outs written as PDF files"), edtPdfFolder->text());
    // An empty answer from the picker leaves the folder already entered in place.
    if (!chosen.trimmed().isEmpty())
        edtPdfFolder->setText(chosen);
}

void TdlgPrintWithoutPrinter::accept() {
    // Both sizes bound the loop, so neither list is read past its end should their lengths differ.
    for (int i = 0; i < cbxOutputs.size() && i < question_.Slots.size(); ++i)
        question_.Slots[i].output = cbxOutputs[i]->currentIndex() == 1 ? PrintWithoutPrinter::Output::PdfFile
                                                                       : PrintWithoutPrinter::Output::Screen;
    question_.PdfFolder = edtPdfFolder->text().trimmed();
    QDialog::accept();
}

bool TdlgPrintWithoutPrinter::Ask(PrintWithoutPrinter& question, QWidget* parent) {
    TdlgPrintWithoutPrinter dialog(question, parent);
    // The result of exec() needs no check: reject() forwards to accept(), so closing by Esc stores
    // the choices as well.
    dialog.exec();
    try {
        // Take() runs after the dialog has closed. If it throws, the question still holds the
        // answers just given, and the caller learns of the failure by the false result.
        question.Take();
    } catch (const rpt::ReportError& e) {
        plat::ui().showMessage(e.message(), plat::MsgIcon::Error);
        return false;
    }
    return true;
}
