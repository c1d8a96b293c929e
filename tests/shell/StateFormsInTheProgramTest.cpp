// State forms in the running program: the main window started on the
// demonstration company, two deals selected in the registration list, its
// "D&MV Forms" pressed; the "Print Reports" dialog is answered once with
// "Apply to All the Selected Deals" (a picture of it is kept in screens/),
// and both deals' filled forms reach the print queue and are read back.
#include "core/data/TCompany.h"
#include "host/workflow/reglist/TfrmReglist.h"
#include "printing/dmv/TCfgSetup.h"
#include "printing/dmv/TfrmPrintPDFs.h"
#include "tests/shell/PrinterChoiceClicks.h"
#include "tests/shell/ProgramClerk.h"
#include "tests/shell/RunningProgram.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <poppler-form.h>
#include <poppler-qt6.h>

namespace {

// Answers the print dialog by clicks - only the substitute tag form ticked,
// on the office printer, apply to all, Print -, after one round of events so
// the picture shows it laid out; from a timer of its own, so that the clerk
// answers what printing asks. The control numbers it showed are kept in
// `dialogs`; `failed` counts the dialogs where a click did not take.
class PrintDialogAnswer {
public:
    explicit PrintDialogAnswer(QString picture) : picture_(std::move(picture)) {}
    QStringList dialogs;
    int failed = 0;

    bool operator()(QWidget* modal, QStringList&) {
        auto* print = dynamic_cast<TfrmPrintPDFs*>(modal);
        if (!print)
            return false;
        if (!laidOut_) {
            laidOut_ = true;
            return true;
        }
        if (pending_ == modal)
            return true;
        pending_ = modal;
        QTimer::singleShot(0, print, [this, print] {
            dialogs << print->edtControl->text();
            bool done = printer_clicks::chooseStateForm(print, "VR-009", "Office");
            if (done && !print->ChkApplyToAll->isChecked())
                QTest::mouseClick(print->ChkApplyToAll, Qt::LeftButton, {}, QPoint(6, print->ChkApplyToAll->height() / 2));
            done = done && print->ChkApplyToAll->isChecked();
            print->grab().save(picture_);
            if (!done)
                ++failed;
            laidOut_ = false;
            QTest::mouseClick(done ? print->cmdPrint : print->cmdCancel, Qt::LeftButton);
        });
        return true;
    }

private:
    QString picture_;
    bool laidOut_ = false;
    QPointer<QWidget> pending_; // answered; the next deal's dialog is another
};

void addFormsDeal(const QString& control, const QString& plate) {
    RunningProgram::addDeal({{"Control", control},  {"TransactionStatus", "I"}, {"TransType", "REGT"},
                             {"PlateTagCode", "T"}, {"Plate", plate},           {"VehVIN", "2T1BURHE0JC012345"},
                             {"Own1Type", "I"},     {"Own1FirstName", "JANE"},  {"Own1LastName", "DOE " + control}});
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
    const QString folder = QCoreApplication::applicationDirPath() + "/screens/";
    QDir().mkpath(folder);
    const QString picture =
        folder + QString("print-reports-program-%1.png").arg(QGuiApplication::platformName());
    QFile::remove(picture);
    PrintDialogAnswer printDialog(picture);
    ProgramClerk clerk([&printDialog](QWidget* modal, QStringList& boxes) { return printDialog(modal, boxes); });

    RunningProgram program;
    program.printers().addPrinter("Office", {{"Tray 1", 1}});
    program.printers().setDefaultPrinter("Office");
    ASSERT_TRUE(program.start());
    ASSERT_NE(CfgSetup, nullptr);

    // The clerk sees the dialog and picks the substitute tag form on the
    // office printer there.
    CfgSetup->SetShowConfigOnPrint(true);
    addFormsDeal("F0000001", "1AB2345");
    addFormsDeal("F0000002", "9ZY8765");

    TfrmReglist* list = program.registrationList();
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->actDMVFormPrint->isVisible()) << "shown once the state forms are installed";
    list->RefreshList();
    list->SelectControls({"F0000001", "F0000002"});
    ASSERT_EQ(list->SelectedCount(), 2);
    clerk.boxes.clear(); // the log-on's notice
    list->actDMVFormPrint->trigger();

    EXPECT_EQ(printDialog.dialogs, QStringList{"F0000001"}) << clerk.boxes.join('|').toStdString();
    EXPECT_EQ(printDialog.failed, 0);
    EXPECT_TRUE(clerk.boxes.isEmpty()) << clerk.boxes.join('|').toStdString();
    EXPECT_GT(QFileInfo(picture).size(), 0);
    ASSERT_EQ(program.printers().jobs().size(), 2);
    // Each job on the office printer's tray, titled by its form and deal.
    QStringList titles;
    for (const auto& recorded : program.printers().jobs()) {
        titles << recorded.job.title;
        EXPECT_EQ(recorded.job.printer, "Office");
        EXPECT_EQ(recorded.job.paperBin, 1);
    }
    EXPECT_EQ(titles, QStringList({"VR-009 F0000001", "VR-009 F0000002"}));
    const QString cmf = ActiveCompany->QELCode;
    for (const auto& [control, plate] :
         QList<std::pair<QString, QString>>{{"F0000001", "1AB2345"}, {"F0000002", "9ZY8765"}}) {
        const QHash<QString, QString> values =
            textFields(CfgSetup->ReportsDir + cmf + "_" + control + "_VR-009.pdf");
        EXPECT_EQ(values.value("Plate"), plate) << control.toStdString();
        EXPECT_EQ(values.value("VIN"), "2T1BURHE0JC012345");
    }
}
