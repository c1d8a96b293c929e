/*
 * Asks for one date and leaves the answer in RequestedDate, which can be read once the dialog has
 * closed. OK with an empty date box still accepts, so an accepted result alone does not prove that
 * a date was given; RequestedDate has to be tested as well. Only an exception from reading the
 * date keeps the dialog open after OK.
 */
#include "dealer/accounting/TfrmAINewPostRequest.h"

#include "core/forms/controls/TDateMaskEdit.h"
#include "platform/UiServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAINewPostRequest::TfrmAINewPostRequest(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmAINewPostRequest");
    setWindowTitle(QStringLiteral("New Posting Request"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("Accounting Date:"), this);
    row->addWidget(caption);
    deAccountingDate = new TDateMaskEdit(this);
    caption->setBuddy(deAccountingDate);
    deAccountingDate->setObjectName("deAccountingDate");
    deAccountingDate->setToolTip(QStringLiteral("Enter the date of the registration records to be posted to accounting."));
    row->addWidget(deAccountingDate);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setToolTip(QStringLiteral("Click OK to create a posting request for the entered transaction date."));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setToolTip(QStringLiteral("Click Cancel to exit without creating a new posting transaction"));
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TfrmAINewPostRequest::okClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        RequestedDate.clear();
        reject();
    });
}

void TfrmAINewPostRequest::okClick()
{
    // Dropped before the box is read, so the return after an exception cannot leave the date of an
    // earlier OK behind.
    RequestedDate.clear();
    if (!deAccountingDate->IsEmpty()) {
        try {
            const QDate date = deAccountingDate->GetDate();
            // Month first, two digits each: 5 March 2024 becomes "03/05/2024". An invalid date
            // leaves the string empty and goes on to accept().
            if (date.isValid()) RequestedDate = date.toString("MM/dd/yyyy");
        } catch (const std::exception& e) {
            plat::ui().showMessage(QString::fromUtf8(e.what()), plat::MsgIcon::Error);
            return;
        }
    }
    accept();
}
