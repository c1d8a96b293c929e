#include "companion/PdfViewerRules.h"
#include "companion/TPdfPageView.h"
#include "companion/TfrmPDFManager.h"
#include "companion/TfrmShowDlg.h"
#include "tests/common/TestSupport.h"
#include "tests/companion/PdfFixtures.h"
#include "tests/companion/ScriptedFolvexUi.h"

#include <QApplication>
#include <QLineEdit>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QScrollBar>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <poppler/qt6/poppler-form.h>
#include <poppler/qt6/poppler-qt6.h>

using namespace folvex;
using companion_fixtures::ScriptedFolvexUi;
using testing_support::writeFile;

namespace {

QString fieldValue(const QString& pdf, const QString& name) {
    const auto doc = Poppler::Document::load(pdf);
    if (!doc)
        return QStringLiteral("<unreadable>");
    for (int i = 0; i < doc->numPages(); ++i)
        for (const auto& field : doc->page(i)->formFields())
            if (field->fullyQualifiedName() == name && field->type() == Poppler::FormField::FormText)
                return static_cast<Poppler::FormFieldText*>(field.get())->text();
    return QStringLiteral("<no field>");
}

int darkPixels(const QImage& image, const QRect& area) {
    int dark = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = std::max(0, area.top()); y <= std::min(rgb.height() - 1, area.bottom()); ++y)
        for (int x = std::max(0, area.left()); x <= std::min(rgb.width() - 1, area.right()); ++x)
            if (qGray(rgb.pixel(x, y)) < 100)
                ++dark;
    return dark;
}

// A viewer on the form fixture, shown on the offscreen screen.
class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        pdf = dir.filePath("form.pdf");
        writeFile(pdf, companion_fixtures::formPdf());
        form.PDFFilename = pdf;
        form.resize(1000, 800);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.view()->setZoom(100);
    }

    QLineEdit* ownerEdit() const { return form.view()->findChild<QLineEdit*>(QStringLiteral("OwnerName")); }
    // A point of page 1 given in points from its top left, in view pixels.
    QPoint onPage1(double x, double y) const {
        const double scale = form.view()->zoom() / 100.0 * 96.0 / 72.0;
        return QPoint(int(x * scale), int(y * scale));
    }

    QTemporaryDir dir;
    QString pdf;
    ScriptedFolvexUi ui;
    TfrmPDFManager form;
};

} // namespace

TEST(PdfViewerRulesTest, StatusPanelsAndLinkRules) {
    EXPECT_EQ(PdfStatusPanels(QString(), 3, 1, 74.6, false),
              QStringList({" Page 2 of 3", " Zoom: 75%", " Changed: No"}));
    EXPECT_EQ(PdfStatusPanels("Zoom In", 3, 0, 100, true), QStringList({"Zoom In", " Zoom: 100%", " Changed: Yes"}));
    EXPECT_EQ(PdfStatusPanels(QString(), 0, -1, 100, false)[0], QString());
    EXPECT_EQ(LinkPrompt("https://a.example/x", 12, 34), QStringLiteral("Navigate to link: https://a.example/x (12, 34)"));
    for (const char* ok : {"https://a.example/x", "HTTP://a.example", "mailto:help@a.example"})
        EXPECT_TRUE(IsOpenableLink(QUrl(ok))) << ok;
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "/bin/sh", "https://", "mailto:"})
        EXPECT_FALSE(IsOpenableLink(QUrl(bad))) << bad;
    EXPECT_EQ(ZoomInStep(100), 125);
    EXPECT_EQ(ZoomOutStep(100), 75);
    EXPECT_EQ(ZoomOutStep(10), 10);
}

TEST_F(ViewerFixture, OpensAndRendersTheDocumentOffscreen) {
    EXPECT_TRUE(ui.errors.isEmpty());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("QEL - PDF"));
    ASSERT_EQ(form.view()->pageCount(), 2);
    EXPECT_EQ(form.ImageEnMView1->count(), 2);
    EXPECT_FALSE(form.ImageEnMView1->item(0)->icon().isNull());
    ASSERT_EQ(form.TreeView1->topLevelItemCount(), 2);
    EXPECT_EQ(form.TreeView1->topLevelItem(1)->text(0), QStringLiteral("Vehicle"));
    EXPECT_EQ(form.statusTexts(), QStringList({" Page 1 of 2", " Zoom: 100%", " Changed: No"}));

    // The page is drawn: the title text at the top left has ink, the margin none.
    TPdfPageWidget* page = form.view()->pages()[0];
    const QImage shown = page->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    EXPECT_GT(darkPixels(shown, QRect(onPage1(72, 55), onPage1(250, 75))), 50);
    EXPECT_EQ(darkPixels(shown, QRect(onPage1(450, 300), onPage1(600, 350))), 0);

    // A control's hint takes the first panel while it is shown.
    QStatusTipEvent hint(QStringLiteral("Navigate to last page."));
    QApplication::sendEvent(form.toolButtons[3], &hint);
    EXPECT_EQ(form.statusTexts()[0], QStringLiteral("Navigate to last page."));
    QStatusTipEvent noHint{QString()};
    QApplication::sendEvent(form.toolButtons[3], &noHint);
    EXPECT_EQ(form.statusTexts()[0], QStringLiteral(" Page 1 of 2"));

    // Navigation: the bookmark and the last-page button show page 2.
    form.LastPage();
    EXPECT_EQ(form.view()->currentPage(), 1);
    EXPECT_EQ(form.statusTexts()[0], QStringLiteral(" Page 2 of 2"));
    form.FirstPage();
    EXPECT_EQ(form.view()->currentPage(), 0);
    emit form.TreeView1->itemClicked(form.TreeView1->topLevelItem(1), 0);
    EXPECT_EQ(form.view()->currentPage(), 1);

    // Zoom items and steps.
    form.zoomItems[0]->trigger();
    EXPECT_EQ(form.statusTexts()[1], QStringLiteral(" Zoom: 25%"));
    form.ZoomIn();
    EXPECT_EQ(form.view()->zoom(), 50);
    form.Stretch();
    EXPECT_GT(form.view()->zoom(), 50);

    // Find moves to the page holding the text.
    form.FirstPage();
    ui.findText = QStringLiteral("vehicle PAGE");
    form.Find();
    EXPECT_EQ(form.view()->currentPage(), 1);
}

TEST_F(ViewerFixture, EditedFieldIsSavedAndPrinted) {
    // A print of the untouched form, to compare with.
    ui.printFileName = dir.filePath("before.pdf");
    form.Print();

    QLineEdit* edit = ownerEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("Jane Roe"));
    edit->selectAll();
    QTest::keyClicks(edit, "MMMMMMMMMMMMMMMMMMMMMMM");
    EXPECT_EQ(form.statusTexts()[2], QStringLiteral(" Changed: Yes"));

    ui.saveFileName = dir.filePath("saved.pdf");
    form.SaveAs();
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join('\n').toStdString();
    EXPECT_EQ(ui.saveTitles, QStringList({"Save PDF to File"}));
    EXPECT_EQ(fieldValue(ui.saveFileName, "OwnerName"), QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMM"));
    // The source file stays as it was.
    EXPECT_EQ(fieldValue(pdf, "OwnerName"), QStringLiteral("Jane Roe"));

    // The print carries the edited value: the field's box is far darker.
    ui.printFileName = dir.filePath("after.pdf");
    form.Print();
    const auto before = Poppler::Document::load(dir.filePath("before.pdf"));
    const auto after = Poppler::Document::load(dir.filePath("after.pdf"));
    ASSERT_TRUE(before && after);
    EXPECT_EQ(after->numPages(), 2);
    const QImage beforePage = before->page(0)->renderToImage(72, 72);
    const QImage afterPage = after->page(0)->renderToImage(72, 72);
    // The print fills the printable area; the field sits at the same relative place.
    const double sx = beforePage.width() / 612.0;
    const double sy = beforePage.height() / 792.0;
    const QRect box(int(companion_fixtures::kFieldLeft * sx), int(companion_fixtures::kFieldTop * sy),
                    int((companion_fixtures::kFieldRight - companion_fixtures::kFieldLeft) * sx),
                    int((companion_fixtures::kFieldBottom - companion_fixtures::kFieldTop) * sy));
    EXPECT_GT(darkPixels(afterPage, box), 2 * darkPixels(beforePage, box) + 20);
}

TEST_F(ViewerFixture, LinksOpenOnlyAfterConfirmationAndOnlyWebOrMail) {
    const QPoint web = onPage1(companion_fixtures::kWebLinkX, companion_fixtures::kWebLinkY);
    ui.confirmAnswer = false;
    form.view()->clickPage(0, web);
    ASSERT_EQ(ui.confirmations.size(), 1);
    EXPECT_EQ(ui.confirmations[0],
              QStringLiteral("Navigate to link: https://example.com/help (%1, %2)").arg(web.x()).arg(web.y()));
    EXPECT_TRUE(ui.opened.isEmpty());

    ui.confirmAnswer = true;
    form.view()->clickPage(0, web);
    ASSERT_EQ(ui.opened.size(), 1);
    EXPECT_EQ(ui.opened[0], QUrl("https://example.com/help"));

    // A link to a local file is neither offered nor opened.
    form.view()->clickPage(0, onPage1(companion_fixtures::kFileLinkX, companion_fixtures::kFileLinkY));
    EXPECT_EQ(ui.confirmations.size(), 2);
    EXPECT_EQ(ui.opened.size(), 1);
}

TEST(PdfViewerTest, MissingFileShowsTheErrorAndTheEmptyViewer) {
    ScriptedFolvexUi ui;
    QTemporaryDir dir;
    bool sawWindow = false;
    ui.whileModal = [&](QDialog& dialog) {
        auto& form = static_cast<TfrmPDFManager&>(dialog);
        sawWindow = form.isVisible();
        EXPECT_EQ(form.view()->pageCount(), 0);
        EXPECT_EQ(form.statusTexts(), QStringList({QString(), " Zoom: 100%", " Changed: No"}));
    };
    OpenPdfViewer(dir.filePath("missing.pdf"));
    EXPECT_TRUE(sawWindow);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].startsWith("Error encountered loading PDF file: ")) << ui.errors[0].toStdString();
}

TEST(PdfViewerTest, DataDialogShowsTheText) {
    TfrmShowDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Data"));
    EXPECT_EQ(dlg.size(), QSize(417, 335));
    QTimer::singleShot(0, &dlg, [&dlg] { dlg.accept(); });
    dlg.ShowDlg(QStringLiteral("{\"alg\":\"HS512\"}"));
    EXPECT_EQ(dlg.Memo1->toPlainText(), QStringLiteral("{\"alg\":\"HS512\"}"));
}

TEST(PdfDocumentTest, FieldEditsOfEveryKindSurviveSavingAndMarkTheDocument) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("form.pdf");
    writeFile(pdf, companion_fixtures::formPdf());
    TPdfDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(pdf, &error)) << error.toStdString();
    const QList<TPdfDocument::FieldInfo> fields = doc.fields(0);
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0].kind, TPdfDocument::FieldKind::Text);
    EXPECT_EQ(fields[1].kind, TPdfDocument::FieldKind::CheckBox);
    EXPECT_FALSE(fields[1].checked);
    EXPECT_EQ(fields[2].kind, TPdfDocument::FieldKind::Choice);
    EXPECT_EQ(fields[2].choices, QStringList({"Gas", "Diesel", "Electric"}));
    EXPECT_EQ(fields[2].currentChoice, 0);

    // Setting a value it already has changes nothing.
    EXPECT_TRUE(doc.setFieldText(0, fields[0].id, "Jane Roe"));
    EXPECT_FALSE(doc.modified());
    EXPECT_TRUE(doc.setFieldChecked(0, fields[1].id, true));
    EXPECT_TRUE(doc.setFieldChoice(0, fields[2].id, 2));
    EXPECT_FALSE(doc.setFieldChoice(0, fields[2].id, 3));
    EXPECT_FALSE(doc.setFieldText(0, fields[1].id, "not a text field"));
    EXPECT_TRUE(doc.modified());

    // Saving over the file the document came from works and clears the mark.
    ASSERT_TRUE(doc.saveAs(pdf, &error)) << error.toStdString();
    EXPECT_FALSE(doc.modified());
    TPdfDocument again;
    ASSERT_TRUE(again.load(pdf, &error));
    const QList<TPdfDocument::FieldInfo> saved = again.fields(0);
    ASSERT_EQ(saved.size(), 3);
    EXPECT_TRUE(saved[1].checked);
    EXPECT_EQ(saved[2].currentChoice, 2);

    // Bookmarks and links as the viewer reads them.
    ASSERT_EQ(again.outline().size(), 2);
    EXPECT_EQ(again.outline()[1].pageIndex, 1);
    EXPECT_EQ(again.links(0).size(), 2);
    EXPECT_FALSE(again.load(dir.filePath("none.pdf"), &error));
    EXPECT_FALSE(again.isLoaded());
}

// A valid form whose AcroForm has no default resources (/DR is optional): the
// clerk's text edit is kept, as is every other edit, and the saved file reads
// back with them.
TEST(PdfDocumentTest, AFormWithoutDefaultResourcesTakesTextEdits) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("nodr.pdf");
    const QByteArray bytes = companion_fixtures::formWithoutResourcesPdf();
    EXPECT_LT(bytes.size(), 1200);
    writeFile(pdf, bytes);
    TPdfDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(pdf, &error)) << error.toStdString();
    const QList<TPdfDocument::FieldInfo> fields = doc.fields(0);
    ASSERT_EQ(fields.size(), 2);
    EXPECT_TRUE(doc.setFieldChecked(0, fields[1].id, true));
    EXPECT_TRUE(doc.setFieldText(0, fields[0].id, "XYZ789"));
    EXPECT_TRUE(doc.modified());
    const QString saved = dir.filePath("saved.pdf");
    ASSERT_TRUE(doc.saveAs(saved, &error)) << error.toStdString();
    EXPECT_EQ(fieldValue(saved, "Plate"), "XYZ789");
    TPdfDocument again;
    ASSERT_TRUE(again.load(saved, &error));
    EXPECT_TRUE(again.fields(0)[1].checked);
}
