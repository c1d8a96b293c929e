// State forms in the running program: the main window started on the
// demonstration company, two deals selected in the registration list, its
// "D&MV Forms" pressed; the "Print Reports" dialog is answered once with
// "Apply to All the Selected Deals" (a picture of it is kept in screens/),
// and both deals' filled forms reach the print queue and are read back.
#include "core/config/TQELApplication.h"
#include "core/data/TCompany.h"
#include "host/HostLink.h"
#include "host/HostStandIn.h"
#include "host/TfrmReglist.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "printing/FakePrinterCatalogue.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "shell/TLoginForm.h"
#include "shell/TMainForm.h"
#include "shell/TfOptions.h"
#include "shell/WidgetUi.h"
#include "tests/common/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace {

// Logs on, closes the welcome's options unchanged, answers message boxes
// with their default button and the print dialog with apply-to-all and Print.
class Clerk : public QObject {
public:
    explicit Clerk(QString picture) : picture_(std::move(picture)) {
        timer_.setInterval(20);
        connect(&timer_, &QTimer::timeout, this, [this] { act(); });
        timer_.start();
    }
    QStringList boxes;
    QStringList dialogs; // control numbers shown

private:
    void act() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxes << box->text();
            QAbstractButton* button = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            if (button)
                button->click();
            else
                box->accept();
        } else if (auto* logon = qobject_cast<TLoginForm*>(modal)) {
            logon->edtUserId->clear();
            QTest::keyClicks(logon->edtUserId, "CLERK");
            QTest::keyClicks(logon->edtPassword, "DEMO123");
            logon->LogonBtn->click();
        } else if (auto* options = qobject_cast<TfOptions*>(modal)) {
            options->btnOK->setFocus();
            QTest::keyClick(options->btnOK, Qt::Key_Return);
        } else if (auto* print = dynamic_cast<TfrmPrintPDFs*>(modal)) {
            if (!laidOut_) {
                laidOut_ = true; // one round of events before the picture
                return;
            }
            laidOut_ = false;
            dialogs << print->edtControl->text();
            print->ChkApplyToAll->setChecked(true);
            print->grab().save(picture_);
            print->cmdPrint->click();
        }
    }
    QTimer timer_;
    QString picture_;
    bool laidOut_ = false;
};

template <typename Done> bool waitFor(Done done, int ms = 20000) {
    for (int waited = 0; waited < ms && !done(); waited += 10)
        QTest::qWait(10);
    return done();
}

void addDeal(const QString& control, const QString& plate) {
    const QList<std::pair<QString, QString>> values{
        {"Control", control},  {"TransactionStatus", "I"}, {"TransType", "REGT"},
        {"PlateTagCode", "T"}, {"Plate", plate},           {"VehVIN", "2T1BURHE0JC012345"},
        {"Own1Type", "I"},     {"Own1FirstName", "JANE"},  {"Own1LastName", "DOE " + control}};
    db::Table regt(QString::fromLatin1(db::Database::CompanyAlias), "Regt");
    regt.open();
    regt.append();
    for (const auto& [field, value] : values)
        regt[field].setAsString(value);
    regt.post();
}

QHash<QString, QString> textFields(const QString& pdf) {
    QHash<QString, QString> values;
    std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
    if (!doc) return values;
    for (int p = 0; p < doc->numPages(); ++p) {
        std::unique_ptr<Poppler::Page> page(doc->page(p));
        for (const auto& field : page->formFields())
            if (field->type() == Poppler::FormField::FormText)
                values.insert(field->fullyQualifiedName(),
                              static_cast<Poppler::FormFieldText*>(field.get())->text());
    }
    return values;
}

} // namespace

TEST(StateFormsInTheProgram, RegistrationListPrintsTheSelectedDealsForms) {
    testing_support::TempDataRoot root;
    auto paths = std::make_unique<TQELApplication>(testing_support::programDir() + "/plovan", root.path());
    AppPaths = paths.get();
    HostStandIn host(root.path() + "/host");
    ScopedHostLink link(host);
    ScopedFakePrinters printers;
    printers->addPrinter("Office", {{"Tray 1", 1}});
    printers->setDefaultPrinter("Office");
    WidgetUi screen;
    plat::setUi(&screen);
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    const QString picture =
        folder + QString("print-reports-program-%1.png").arg(QGuiApplication::platformName());
    QFile::remove(picture);
    Clerk clerk(picture);

    TMainForm::Options options;
    options.demoCompany = true;
    auto form = std::make_unique<TMainForm>(options);
    form->resize(1280, 900);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(waitFor([&] { return form->StartupSteps().contains("show: order needed"); }));
    ASSERT_NE(CfgSetup, nullptr);

    // The Transfer configuration prints the substitute tag form on the office
    // printer; the clerk sees the dialog. Kept in memory only.
    CfgSetup->SetShowConfigOnPrint(true);
    TConfig* transfer = nullptr;
    for (int i = 0; i < CfgSetup->ConfigSet->Count(); ++i)
        if (CfgSetup->ConfigSet->Items(i).DealType.Code == "T") transfer = &CfgSetup->ConfigSet->Items(i);
    ASSERT_NE(transfer, nullptr);
    for (int k = 0; k < transfer->Choices.Count(); ++k) {
        TChoiceItem& choice = transfer->Choices.Items(k);
        choice.Print = choice.FormName == "VR-009";
        choice.PrinterName = "Office";
        choice.PaperBin = "Tray 1";
        choice.Direct = true;
    }
    addDeal("F0000001", "1AB2345");
    addDeal("F0000002", "9ZY8765");

    form->actShowRegListExecute(false);
    ASSERT_TRUE(waitFor([] { return TfrmReglist::Instance() != nullptr; }));
    TfrmReglist* list = TfrmReglist::Instance();
    if (!list->IsActiveForm()) {
        list->MdiFrame()->mdiArea()->setActiveSubWindow(nullptr);
        list->MdiFrame()->mdiArea()->setActiveSubWindow(list->MdiFrame());
    }
    ASSERT_TRUE(list->actDMVFormPrint->isVisible()) << "shown once the state forms are installed";
    list->RefreshList();
    list->SelectControls({"F0000001", "F0000002"});
    ASSERT_EQ(list->SelectedCount(), 2);
    clerk.boxes.clear(); // the log-on's notice
    list->actDMVFormPrint->trigger();

    EXPECT_EQ(clerk.dialogs, QStringList{"F0000001"}) << clerk.boxes.join('|').toStdString();
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    ASSERT_EQ(printers->jobs().size(), 2);
    const QString cmf = ActiveCompany->QELCode;
    for (const auto& [control, plate] :
         QList<std::pair<QString, QString>>{{"F0000001", "1AB2345"}, {"F0000002", "9ZY8765"}}) {
        const QHash<QString, QString> values =
            textFields(CfgSetup->ReportsDir + cmf + "_" + control + "_VR-009.pdf");
        EXPECT_EQ(values.value("Plate"), plate) << control.toStdString();
        EXPECT_EQ(values.value("VIN"), "2T1BURHE0JC012345");
    }

    form->close();
    form.reset();
    plat::setUi(nullptr);
    db::Database::closeAll();
    AppPaths = nullptr;
}
