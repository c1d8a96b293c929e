// The XML deal import: deal files through the mapping file and the style
// sheet into staged rows, the value rules, the safety of the XML reading, the
// Logging folder, the run of the driver in XML mode and the imported-deals
// dialog.

#include "DealImportFixture.h"
#include "core/forms/controls/TMapComboBox.h"
#include "core/forms/controls/TQELListView.h"
#include "core/forms/controls/TQELToolBtn.h"
#include "dealer/import/DealXmlTranslator.h"
#include "dealer/import/TXMLImport.h"
#include "dealer/import/TdlgImportXML.h"

#include <QApplication>
#include <QTest>
#include <QHeaderView>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTcpServer>
#include <QItemSelectionModel>
#include <sqlite3.h>

namespace {

// Sets a common starting point: the program's own mapping and style sheet, copies and dialog off,
// flushing on. Each test changes only the settings it is about, and then reads the RegtImport
// table to see what was staged.
class XmlImport : public DealImportFixture {
protected:
    void SetUp() override {
        DealImportFixture::SetUp();
        mapping_ = testing_support::programDir() + "/IMPORT/Kvd_REY.ltm";
        sheet_ = testing_support::programDir() + "/IMPORT/Kvd_REY.xslt";
        Settings->SetImportExtension("CSV");
        Settings->SetImportXMLFile(mapping_);
        Settings->SetImportXSLTFile(sheet_);
        Settings->SetImportXMLLogging(false);
        Settings->SetImportDialogSetting(false);
        Settings->SetImportFlushAfter(true);
        // Eight fields are chosen here, but the dialog shows five columns: control, name, VIN,
        // status and deal type. The owner fields are folded into the one name.
        Settings->SetImportDialogSelection(
            "Control,Own1Type,Own1LastName,Own1FirstName,Own2LastName,Own2FirstName,VehVIN,PlateTagCode");
        staging_ = std::make_unique<db::Table>(db::Database::CompanyAlias, "RegtImport");
    }
    void TearDown() override {
        // The importer holds a plain pointer to the staging table, so it goes first, and both go
        // before the base fixture is torn down.
        importer_.reset();
        staging_.reset();
        DealImportFixture::TearDown();
    }

    // Each call replaces the importer, so a reference from an earlier call is dead afterwards.
    // Options such as ImportFileName start afresh and have to be set again.
    TXMLImport& importer() {
        importer_ = std::make_unique<TXMLImport>();
        importer_->Table = staging_.get();
        importer_->FieldsQuoted = true;
        return *importer_;
    }
    // One file through a fresh importer.
    bool importOne(const QString& name, bool encrypted = false) {
        TXMLImport& imp = importer();
        imp.ImportFileName = importDir_ + name;
        imp.Encrypted = encrypted;
        return imp.Execute();
    }
    static QString staged(const QString& control, const char* field) {
        db::Table t(db::Database::CompanyAlias, "RegtImport");
        t.open();
        return t.locate("Control", control) ? t[field].asString() : QStringLiteral("<none>");
    }
    QString errorLog() const {
        return QString::fromUtf8(testing_support::readFile(importDir_ + "ImpError.log"));
    }
    // The staged values of the two deals of DEALS.CSV.
    void expectSampleDeals(const QString& first = "D1001") {
        // Names are staged in capitals without their punctuation, and amounts as digits alone,
        // without a decimal point.
        const QList<std::pair<const char*, QString>> one{{"Own1Type", "I"},
                                                         {"Own1LastName", "OBRIENSMITH  JR"},
                                                         {"Own1FirstName", "SEAN"},
                                                         {"OwnAddress1", "12 MAIN ST  APT 4"},
                                                         {"OwnCity", "BALTIMORE"},
                                                         {"OwnZIP", "21230"},
                                                         {"OwnCounty", "BALTIMORE CITY"},
                                                         {"VehVIN", "1FAHP2E86GG100247"},
                                                         {"VehYear", "2016"},
                                                         {"VehMake", "FORD"},
                                                         {"VehBody", "4D"},
                                                         {"VehOdom", "12345"},
                                                         {"VehColor", "GRAY"},
                                                         {"Cost", "2145050"},
                                                         {"Tax", "128700"},
                                                         {"Lien1LastName", "TRUIST BANK"},
                                                         {"Lien1ZIP", "27894"},
                                                         {"InsCo", "ACME INS"},
                                                         {"InsPolicy", "P77"},
                                                         {"PlateTagCode", "T"}};
        for (const auto& [field, value] : one)
            EXPECT_EQ(staged(first, field), value) << field;
        // A leased deal: the leasing company stands in the second owner's name. A tax of zero is
        // staged as "000", while a missing lien holder stays empty.
        const QList<std::pair<const char*, QString>> two{{"Own1Type", "L"},
                                                         {"Own1LastName", "TOYOTA LEASE TRUST"},
                                                         {"Own2LastName", "FIRST NATIONAL LSE TRUST CO"},
                                                         {"VehOdom", "1234"},
                                                         {"Cost", "3099900"},
                                                         {"Tax", "000"},
                                                         {"Lien1LastName", ""},
                                                         {"PlateTagCode", "N"}};
        for (const auto& [field, value] : two)
            EXPECT_EQ(staged("D1002", field), value) << field;
    }
    void writeXml(const QString& name, const QByteArray& xml) { writeDeal(name, xml); }
    // Without a mapping file nothing turns delimited text into XML, so the deal file has to be XML
    // already, with elements named like the RegtImport fields.
    void useIdentitySheet() {
        Settings->SetImportXMLFile("");
        Settings->SetImportXSLTFile(testing_support::testDataPath("dealer/xml/REGT.xslt"));
    }

    QString mapping_, sheet_;
    std::unique_ptr<db::Table> staging_;
    std::unique_ptr<TXMLImport> importer_;
};

// Scrambles a ".REY" deal text as the dealer system does: a 12-byte head,
// then the text XORed with the head bytes plus 0x5B. Written here on its own,
// so that the import's descrambler is checked against it.
QByteArray scrambleRey(const QByteArray& head, const QByteArray& text) {
    // The head goes out unchanged, so text byte i lands at position 12 + i and uses head byte i %
    // 12. The cast keeps the low eight bits of the sum: a head byte of 0xB0 gives 0xB0 + 0x5B =
    // 0x10B, so the key is 0x0B. The head needs its full 12 bytes.
    QByteArray out = head;
    for (int i = 0; i < text.size(); ++i)
        out += char(static_cast<unsigned char>(text[i]) ^ static_cast<unsigned char>(head[i % 12] + 0x5B));
    return out;
}

TEST_F(XmlImport, DelimitedFileWithQuotedCommasThroughMappingAndStyleSheet) {
    const QByteArray original =
        testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV"));
    writeDeal("DEALS.CSV", original);
    ASSERT_TRUE(importOne("DEALS.CSV"));
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"D1001", "D1002"}));
    expectSampleDeals();
    // The dealer's file is not written over; no working file stays behind.
    EXPECT_EQ(testing_support::readFile(importDir_ + "DEALS.CSV"), original);
    EXPECT_EQ(importFiles(), QStringList({"DEALS.CSV"}));
}

TEST_F(XmlImport, ScrambledReyFileIsDescrambled) {
    // The length is given because a QByteArray made from a plain C string would end at the first
    // zero byte and be empty. With a head of zeros every text byte is XORed with 0x5B.
    const QByteArray head("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    const QByteArray text = testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV"));
    const QByteArray scrambled = scrambleRey(head, text);
    // Known answer: 'D' (0x44) under a zero head byte becomes 0x44 ^ 0x5B = 0x1F.
    ASSERT_EQ(scrambled[12], char(0x1F));
    writeDeal("DEALS.REY", scrambled);
    // The second argument sets Encrypted, which makes the importer descramble the text before it
    // splits the lines.
    ASSERT_TRUE(importOne("DEALS.REY", true));
    expectSampleDeals();
    EXPECT_EQ(testing_support::readFile(importDir_ + "DEALS.REY"), scrambled); // still scrambled on disk
}

TEST_F(XmlImport, HeaderFileIsFlattenedByTheDriver) {
    Settings->SetImportExtension("DLR");
    const QByteArray text = testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV"));
    QByteArray file = "HEADER:\"STORE\",\"D1001\",\"MAIN\"\r\n";
    // Takes the first deal's line and cuts its leading "D1001,", which is six characters, because
    // the HEADER line carries the control here. The driver has to join the two parts into one deal
    // again.
    file += "DEAL DATA:" + text.split('\n')[0].mid(6) + "\n";
    file += "TRAILER: 1 DEAL\r\n";
    writeDeal("H.DLR", file);
    QStringList controls;
    // run() gives the number of deals that reached the deal table and fills controls with their
    // control numbers.
    EXPECT_EQ(run(controls), 1);
    EXPECT_EQ(controls, QStringList({"D1001"}));
    EXPECT_EQ(dealValue("D1001", "VehVIN"), "1FAHP2E86GG100247");
    EXPECT_EQ(dealValue("D1001", "Own1LastName"), "OBRIENSMITH  JR");
    EXPECT_TRUE(importFiles().isEmpty()); // the dealer's file went after its success
}

TEST_F(XmlImport, XmlFileWithoutMappingIsTakenAsItIs) {
    useIdentitySheet();
    // There is no XML declaration, and the importer still takes the file as XML.
    writeXml("DEALS.DLR", "<REGTS><REGT><Control>R1</Control></REGT></REGTS>");
    ASSERT_TRUE(importOne("DEALS.DLR"));
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"R1"}));
    // RenameToXml consumes the working copy; the dealer's file stays for the caller.
    EXPECT_EQ(importFiles(), QStringList({"DEALS.DLR"}));
}

TEST_F(XmlImport, ValueRulesOfTheRecords) {
    useIdentitySheet();
    // In German the comma and the point swap their roles, so a reader that followed the default
    // locale would misread "12,345.9" and the date. The values below must come out the same under
    // any locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    writeXml("T.DLR", "<?xml version=\"1.0\"?>\n<REGTS>\n"
                      " <VehOdom>12,345.9</VehOdom>\n"
                      " <REGT><Control>T1</Control><Own1LastName>O'Brien-Smith, Jr.</Own1LastName>"
                      "<PlateId>abc</PlateId><ProcessingDate>07/04/2021</ProcessingDate></REGT>\n"
                      " <REGT><Control>T2</Control><VehOdom>$1,234</VehOdom><PlateId>NaN</PlateId>"
                      "<Unknown>x</Unknown></REGT>\n"
                      " <REGT><Control>T3</Control><VehOdom>12 345</VehOdom><PlateId>nan</PlateId></REGT>\n"
                      "</REGTS>\n");
    TXMLImport& imp = importer();
    imp.ImportFileName = importDir_ + "T.DLR";
    // The callback runs before the record's own values are written, so the 7 is a default. T1's
    // "abc" is not a number and overwrites it with 0, while "NaN", in capitals or not, leaves it
    // standing.
    imp.OnNewRecord = [](db::Table& t) { t["PlateId"].setAsInteger(7); };
    const bool ok = imp.Execute();
    // Put back before the first check, since a failing ASSERT leaves the test at once and later
    // tests would then run under the German locale.
    QLocale::setDefault(QLocale::c());
    ASSERT_TRUE(ok);
    EXPECT_EQ(controlsOf("RegtImport"), QStringList({"T1", "T2", "T3"}));
    // The odometer outside any record joins the first.
    EXPECT_EQ(staged("T1", "VehOdom"), "12345");
    // The currency sign and the comma are dropped, but a blank inside the number is not, so T3
    // keeps "12 345" as it was written.
    EXPECT_EQ(staged("T2", "VehOdom"), "1234");
    EXPECT_EQ(staged("T3", "VehOdom"), "12 345");
    // The apostrophe, hyphen, comma and point are removed, while the blank and the mix of capitals
    // and small letters stay.
    EXPECT_EQ(staged("T1", "Own1LastName"), "OBrienSmith Jr");
    EXPECT_EQ(staged("T1", "PlateId"), "0");
    EXPECT_EQ(staged("T2", "PlateId"), "7");
    EXPECT_EQ(staged("T3", "PlateId"), "7");
    db::Table t(db::Database::CompanyAlias, "RegtImport");
    t.open();
    ASSERT_TRUE(t.locate("Control", "T1"));
    // The month comes first: 07/04/2021 is the fourth of July.
    EXPECT_EQ(t["ProcessingDate"].asDate(), QDate(2021, 7, 4));
    // An element that matches no field does not fail the file. The deal is staged and the log
    // names the file and the element.
    EXPECT_TRUE(errorLog().contains("T.DLR ")) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains("Unknown")) << errorLog().toStdString();
}

TEST_F(XmlImport, OdometerAndDateConversions) {
    // "12,345.9" loses its comma and then its fraction and gives "12345". " 0045 " loses its
    // blanks and leading zeros, and ".5" and an empty value give "0". What is still no number
    // after that, such as "1.2.3" or "12a", comes back as it was, so nothing is made up.
    const QList<std::pair<QString, QString>> odometer{
        {"12,345.9", "12345"}, {"$1,234", "1234"}, {"12 345", "12 345"}, {" 0045 ", "45"},
        {".5", "0"},           {"1.2.3", "1.2.3"}, {"12a", "12a"},       {"", "0"}};
    // The field name is matched without regard to case or outer blanks. The VehYear line below
    // shows that another field's value passes through untouched, comma included.
    for (const auto& [in, out] : odometer)
        EXPECT_EQ(TXMLImport::OdometerValue(" vehodom ", in), out) << in.toStdString();
    EXPECT_EQ(TXMLImport::OdometerValue("VehYear", "2,016"), "2,016");
    EXPECT_EQ(TXMLImport::ConvertDate("07042021", "MMDDYYYY"), "07/04/2021");
    EXPECT_EQ(TXMLImport::ConvertDate("20210704", "YYYYMMDD"), "07/04/2021");
    // A two-digit year stays at two digits; no century is added.
    EXPECT_EQ(TXMLImport::ConvertDate("070421", "MMDDYY"), "07/04/21");
    EXPECT_EQ(TXMLImport::ConvertDate("134502", "TIME"), "13:45:02");
    EXPECT_TRUE(ui_->texts().isEmpty());
    // A format that is not known gives an empty text and a message to the user. The check before
    // it makes sure that the four known formats raised none.
    EXPECT_EQ(TXMLImport::ConvertDate("07042021", "DDMMYYYY"), "");
    EXPECT_EQ(ui_->texts(), QStringList({"Unhandled date type, please add to dmhost convertToDateTime"}));
}

TEST_F(XmlImport, EntitiesAreNeitherExpandedNorFetched) {
    useIdentitySheet();
    // Listens on a free local port, so any attempt to fetch the DTD or the remote entity would
    // show up as a connection.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QByteArray port = QByteArray::number(server.serverPort());
    // The file really exists, so its text missing from the staged name means the entity was not
    // expanded, not that there was nothing to read.
    testing_support::writeFile(root_.path() + "/secret.txt", "TOPSECRET");
    writeXml("E.DLR", "<?xml version=\"1.0\"?>\n"
                      "<!DOCTYPE REGTS SYSTEM \"http://127.0.0.1:" +
                          port +
                          "/x.dtd\" [\n"
                          "<!ENTITY secret SYSTEM \"file://" +
                          root_.path().toUtf8() +
                          "/secret.txt\">\n"
                          "<!ENTITY remote SYSTEM \"http://127.0.0.1:" +
                          port +
                          "/e\">\n]>\n"
                          "<REGTS><REGT><Control>E1</Control><Own1LastName>A&secret;</Own1LastName>"
                          "<Own1FirstName>B&remote;</Own1FirstName></REGT></REGTS>\n");
    // The import still succeeds: the entities contribute nothing and the deal itself is staged.
    EXPECT_TRUE(importOne("E.DLR"));
    EXPECT_FALSE(staged("E1", "Own1LastName").contains("TOPSECRET"));
    // Waits up to 200 milliseconds for a late connection. None arriving covers the DTD in the
    // document type line as well as the remote entity.
    EXPECT_FALSE(server.waitForNewConnection(200));
    EXPECT_FALSE(server.hasPendingConnections());
}

TEST_F(XmlImport, StyleSheetMayNotWriteFiles) {
    useIdentitySheet();
    // exsl:document would create this file if the style sheet were allowed to write.
    const QString target = root_.path() + "/planted.txt";
    const QString sheet = root_.path() + "/writes.xslt";
    testing_support::writeFile(
        sheet, "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\""
               " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
               "<xsl:template match=\"/\"><exsl:document href=\"" +
                   target.toUtf8() +
                   "\" method=\"text\">planted</exsl:document><REGTS/></xsl:template>"
                   "</xsl:stylesheet>");
    QString error;
    // Transform reports a failure through an empty result and the error text, not through an
    // exception.
    EXPECT_TRUE(TXMLImport::Transform("<REGTS/>", sheet, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(target));
    // Through the importer the file fails.
    Settings->SetImportXSLTFile(sheet);
    writeXml("W.DLR", "<REGTS/>");
    // Through Execute the same failure arrives as an exception, so a caller must be ready for a
    // throw as well as for a false result.
    EXPECT_THROW(importOne("W.DLR"), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(target));
}

// A style sheet reads files only below its own folder: document() of a file
// beside it works; of a file elsewhere (named by its path, reached through
// "..", or through a link beside the sheet) it reads nothing, and an
// xsl:include from elsewhere is refused.
TEST_F(XmlImport, StyleSheetReadsOnlyBelowItsOwnFolder) {
    const QString sheets = root_.path() + "/sheets";
    const QString outside = root_.path() + "/outside.xml";
    testing_support::writeFile(outside, "<v>OUTSIDE</v>");
    testing_support::writeFile(sheets + "/parts/inside.xml", "<v>INSIDE</v>");
    // The link lies below the sheet's folder but its target does not, so the check has to follow
    // links and not only compare paths.
    ASSERT_TRUE(QFile::link(outside, sheets + "/link.xml"));
    testing_support::writeFile(root_.path() + "/evil.xslt",
                               "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
                               "<xsl:template name=\"evil\">OUTSIDE</xsl:template></xsl:stylesheet>");
    // Builds a sheet that copies the v element of the given document() call into Own1LastName, so
    // whatever the sheet managed to read shows up in the output.
    const auto sheetReading = [](const QByteArray& call) {
        return "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
               "<xsl:template match=\"/\"><REGTS><REGT><Control>D1</Control><Own1LastName>"
               "<xsl:value-of select=\"" + call + "/v\"/></Own1LastName></REGT></REGTS></xsl:template>"
               "</xsl:stylesheet>";
    };
    struct Case {
        const char* name;
        QByteArray sheet;
        const char* read; // what the output must hold, or nullptr: nothing from outside
    };
    const QList<Case> cases{
        {"a file below its folder", sheetReading("document('parts/inside.xml')"), "INSIDE"},
        {"a file elsewhere by its path", sheetReading("document('" + outside.toUtf8() + "')"), nullptr},
        {"a file elsewhere through ..", sheetReading("document('../outside.xml')"), nullptr},
        {"a link beside it to a file elsewhere", sheetReading("document('link.xml')"), nullptr},
        {"a style sheet elsewhere included",
         "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
         "<xsl:include href=\"../evil.xslt\"/><xsl:template match=\"/\"><REGTS><REGT><Control>D1</Control>"
         "<Own1LastName><xsl:call-template name=\"evil\"/></Own1LastName></REGT></REGTS></xsl:template>"
         "</xsl:stylesheet>",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is written over the same file, so all of them share one base folder for their
        // relative paths.
        const QString sheet = sheets + "/deal.xslt";
        testing_support::writeFile(sheet, c.sheet);
        QString error;
        const QByteArray out = TXMLImport::Transform("<REGTS/>", sheet, &error);
        // Where nothing may be read, either an empty name or a transform that fails outright will
        // do, so only the absence of the outside text is checked.
        if (c.read) {
            EXPECT_TRUE(out.contains(c.read)) << out.constData() << error.toStdString();
        } else {
            EXPECT_FALSE(out.contains("OUTSIDE")) << out.constData();
        }
    }
}

TEST_F(XmlImport, LoggingFolderKeepsTheFilesOfTheLastRun) {
    Settings->SetImportXMLLogging(true);
    writeDeal("DEALS.CSV", testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV")));
    TXMLImport& imp = importer();
    imp.ImportFileName = importDir_ + "DEALS.CSV";
    // Marks the first file of a run. Later files of the same run leave it off, or they would wipe
    // the copies of those before them.
    imp.ClearLoggingDir = true;
    ASSERT_TRUE(imp.Execute());
    const QString log = importDir_ + "Logging";
    // The names of the copies come from the deal file: DEALS.CSV leaves DEALS.CSV.prep, DEALS.xml
    // and DEALSXSLT.xml.
    EXPECT_EQ(QDir(log).entryList(QDir::Files, QDir::Name),
              QStringList({"DEALS.CSV.prep", "DEALS.xml", "DEALSXSLT.xml"}));
    // The copies hold the buyers' names and addresses, so neither the group nor other users may
    // read them.
    EXPECT_EQ(QFileInfo(log + "/DEALS.xml").permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    // The next run's first file empties the folder first.
    writeDeal("NEXT.CSV", testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV")));
    // This call destroys the first importer, so imp must not be used from here on.
    TXMLImport& next = importer();
    next.ImportFileName = importDir_ + "NEXT.CSV";
    next.ClearLoggingDir = true;
    ASSERT_TRUE(next.Execute());
    EXPECT_EQ(QDir(log).entryList(QDir::Files, QDir::Name),
              QStringList({"NEXT.CSV.prep", "NEXT.xml", "NEXTXSLT.xml"}));
    // A UTF-16 declaration is rewritten in the copy.
    writeDeal("U.xml", "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n<REGTS/>\n");
    // The copy is stored as 8-bit text, and a program opening it would fail if the declaration
    // still promised UTF-16.
    next.KeepLogCopy("U.xml", true);
    EXPECT_TRUE(
        testing_support::readFile(log + "/U.xml").startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Logging off: the folder goes at the start of a file.
    Settings->SetImportXMLLogging(false);
    // Called without a name it keeps no copy. With logging switched off it removes the whole
    // folder, so old deals do not linger on the disk.
    next.KeepLogCopy();
    EXPECT_FALSE(QFileInfo::exists(log));
}

TEST_F(XmlImport, EndOfRunAfterTheLastFile) {
    for (const char* name : {"A.CSV", "B.CSV", "C.CSV"})
        writeDeal(name, QByteArray(name).left(1) + "0000001,S\r\n");
    TXMLImport& imp = importer();
    // The importer counts its Execute calls against this number to know which file is the last.
    // One importer must therefore serve the whole run, and after A and B the end of the run is
    // still to come.
    imp.NoOfFiles = 3;
    int dialogs = 0;
    imp.RunDialog = [&](TXMLImport&, QStringList&, const QStringList&) { ++dialogs; };
    for (const char* name : {"A.CSV", "B.CSV"}) {
        imp.ImportFileName = importDir_ + name;
        ASSERT_TRUE(imp.Execute());
        EXPECT_FALSE(imp.EndOfRunDone());
    }
    imp.ImportFileName = importDir_ + "C.CSV";
    ASSERT_TRUE(imp.Execute());
    // With the dialog off, the deals of all files are chosen by themselves, in file order. The
    // list ends in a comma here, unlike the list the dialog builds, so code that splits it must
    // cope with an empty last part.
    EXPECT_EQ(imp.SelectedControls, "A0000001,B0000001,C0000001,");
    EXPECT_EQ(dialogs, 0);
}

// ---- the driver in XML mode ------------------------------------------------------------------

class XmlDriver : public XmlImport {
protected:
    void SetUp() override {
        XmlImport::SetUp();
        prepare_ = [this](DealImportDriver& d) {
            d.RunImportDialog = [this](TXMLImport& imp, QStringList& rows, const QStringList&) {
                ++dialogs_;
                rowsSeen_ = rows;
                if (choose_) choose_(imp);
            };
        };
    }
    int dialogs_ = 0;
    QStringList rowsSeen_;
    std::function<void(TXMLImport&)> choose_;
};

TEST_F(XmlDriver, UseXmlImportNeedsBothFiles) {
    // The fixture's settings name an existing mapping and an existing sheet, which is the case
    // where XML mode is on.
    EXPECT_TRUE(DealImportDriver::UseXmlImport());
    Settings->SetImportXSLTFile(root_.path() + "/missing.xslt");
    EXPECT_FALSE(DealImportDriver::UseXmlImport());
    Settings->SetImportXSLTFile(sheet_);
    // Both files are there again, so it is the import type alone that turns XML mode off.
    Settings->SetImportType("D");
    EXPECT_FALSE(DealImportDriver::UseXmlImport());
}

TEST_F(XmlDriver, FilesAreImportedAndDeletedWithTheDialogOff) {
    writeDeal("DEALS.CSV", testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV")));
    QStringList controls;
    // Two deals from one file: the result counts deals, not files.
    EXPECT_EQ(run(controls), 2);
    EXPECT_EQ(controls, QStringList({"D1001", "D1002"}));
    EXPECT_EQ(dealValue("D1001", "Cost"), "2145050");
    EXPECT_EQ(dealValue("D1002", "Own2LastName"), "FIRST NATIONAL LSE TRUST CO");
    EXPECT_TRUE(importFiles().isEmpty());
    // Deals that were copied leave the staging table, so the next run does not offer them again.
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
    EXPECT_EQ(dialogs_, 0);
}

TEST_F(XmlDriver, AFailedTranslationMovesTheFileAsideByteEqual) {
    const QString badMapping = root_.path() + "/bad.ltm";
    // The unknown key Colour makes the mapping unusable, so the translation fails before any row
    // is staged.
    testing_support::writeFile(badMapping, "Record=DEAL\nColour=Red\n");
    Settings->SetImportXMLFile(badMapping);
    const QByteArray original =
        testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV"));
    writeDeal("DEALS.CSV", original);
    QDir().mkpath(importDir_ + "NotImported");
    // A file of the same name already lies in NotImported. It must not be overwritten, so the new
    // one gets a number before its extension: DEALS(1).CSV.
    testing_support::writeFile(importDir_ + "NotImported/DEALS.CSV", "an earlier one");
    QStringList controls;
    EXPECT_EQ(run(controls), 0);
    EXPECT_EQ(ui_->texts(), QStringList({"Import File Convert Error: " + importDir_ + "DEALS.CSV"}));
    // Compared byte for byte, because the dealer has to be able to import the file again once the
    // mapping is right.
    EXPECT_EQ(testing_support::readFile(importDir_ + "NotImported/DEALS(1).CSV"), original);
    EXPECT_EQ(importFiles(), QStringList({"ImpError.log"}));
    EXPECT_TRUE(errorLog().contains("Import File Convert Error: ")) << errorLog().toStdString();
    EXPECT_TRUE(errorLog().contains("Colour")) << errorLog().toStdString();
}

TEST_F(XmlDriver, NoNewFileWithStagedRowsShowsTheNoticeAndTheDialog) {
    Settings->SetImportDialogSetting(true);
    // The rows are staged by hand and the import folder is empty, as after a run whose deals were
    // left waiting.
    stage({{"Control", "W0000001"}, {"Own1LastName", "EARLIER"}});
    stage({{"Control", "W0000002"}});
    // Only the second of the two waiting deals is chosen. The first is neither copied nor kept,
    // because flushing clears whatever is left in staging.
    choose_ = [](TXMLImport& imp) { imp.SelectedControls = "W0000002"; };
    QStringList controls;
    EXPECT_EQ(run(controls), 1);
    EXPECT_EQ(ui_->texts(),
              QStringList({"No additional file was imported.\nRetrieving records previously imported."}));
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(rowsSeen_.size(), 2);
    EXPECT_EQ(controls, QStringList({"W0000002"}));
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty()); // ImportFlushAfter on
    // With the dialog off the staged rows are all copied, without notice.
    Settings->SetImportDialogSetting(false);
    ui_->clear();
    stage({{"Control", "W0000003"}});
    stage({{"Control", "W0000004"}});
    QStringList more;
    EXPECT_EQ(run(more), 2);
    EXPECT_TRUE(ui_->texts().isEmpty());
    // Still 1 from the run before: with the dialog off the driver does not open it, and both
    // waiting deals are copied.
    EXPECT_EQ(dialogs_, 1);
}

TEST_F(XmlDriver, UnchosenDealsWaitWithFlushAfterOff) {
    Settings->SetImportDialogSetting(true);
    writeDeal("DEALS.CSV", testing_support::readFile(testing_support::testDataPath("dealer/xml/DEALS.CSV")));
    // The same choice is made in both rounds. In the second one D1002 is no longer staged, so
    // choosing it copies nothing.
    choose_ = [](TXMLImport& imp) { imp.SelectedControls = "D1002"; };
    for (const bool flush : {false, true}) {
        Settings->SetImportFlushAfter(flush);
        if (flush) writeDeal("MORE.CSV", "D1003,S3\r\n");
        QStringList controls;
        // With flushing off, D1002 is copied and D1001 waits, so the result is 1. With flushing
        // on, nothing matches the choice, so the result is 0, and both the waiting D1001 and the
        // new D1003 are cleared from staging.
        EXPECT_EQ(run(controls), flush ? 0 : 1);
        EXPECT_EQ(controlsOf("RegtImport"), flush ? QStringList() : QStringList({"D1001"}));
    }
    // The flush empties only the staging table; the deal copied in the first round is still in the
    // deal table.
    EXPECT_EQ(dealValue("D1002", "VehVIN"), "1FTEW1EP4JFA23456");
    EXPECT_EQ(dialogs_, 2);
}

TEST_F(XmlDriver, OneOfTwoFilesFailingReachesNoDialog) {
    Settings->SetImportDialogSetting(true);
    writeDeal("A.CSV", "A0000001,S\r\n");
    writeDeal("B.CSV", "B0000001,S\r\n");
    // A folder of that name lies in the way and stays there for both rounds, so B fails each time
    // while A goes through in the first.
    QDir().mkpath(importDir_ + "B.CSV.prep"); // the working copy of B cannot be written
    for (const bool flush : {false, true}) {
        Settings->SetImportFlushAfter(flush);
        QStringList controls;
        // One failed file holds back the whole run: nothing is copied, not even A's deal. That
        // deal is not lost either, because a failed run leaves staging alone even with flushing
        // on.
        EXPECT_EQ(run(controls), 0);
        EXPECT_EQ(dialogs_, 0);
        EXPECT_TRUE(controlsOf("Regt").isEmpty());
        // A's deal is staged and waits (its file is gone); B waits aside.
        EXPECT_EQ(controlsOf("RegtImport"), QStringList({"A0000001"}));
        EXPECT_FALSE(QFileInfo::exists(importDir_ + "A.CSV"));
        EXPECT_TRUE(QFileInfo::exists(importDir_ + "NotImported/B.CSV"));
        // B goes back into the import folder for the second round. A is not written again, so its
        // row can only be the one staged in the first round.
        if (!flush) QFile::rename(importDir_ + "NotImported/B.CSV", importDir_ + "B.CSV");
    }
}

// ---- the dialog ---------------------------------------------------------------------------------

class ImportDialog : public XmlImport {
protected:
    void SetUp() override {
        XmlImport::SetUp();
        // The three rows cover the cases of the name column: a lease shown by its second owner, a
        // person with both names, and a person with a first name only. ZZ is a deal type code that
        // the list does not know.
        stage({{"Control", "L1"},
               {"Own1Type", "L"},
               {"Own1LastName", "TOYOTA"},
               {"Own2LastName", "ALLY BANK LSE TRUST CO"},
               {"VehVIN", "VIN1"},
               {"PlateTagCode", "T"}});
        stage({{"Control", "I2"},
               {"Own1Type", "I"},
               {"Own1LastName", "adams"},
               {"Own1FirstName", "ANN"},
               {"VehVIN", "VIN2"},
               {"PlateTagCode", "ZZ"}});
        stage({{"Control", "I3"},
               {"Own1Type", "I"},
               {"Own1FirstName", "CHER"},
               {"VehVIN", "VIN3"},
               {"PlateTagCode", "N"}});
        TXMLImport& imp = importer();
        imp.DealTypeList = Settings->ImportTransTypeList(0);
        columns_ = Settings->ImportDialogSelection().split(',');
        rows_ = imp.BuildDialogRows(columns_);
        dialog_ = std::make_unique<TdlgImportXML>(imp);
        // The dialog works on rows_ itself and removes from it what the user deletes, so the list
        // has to outlive the dialog.
        dialog_->Fill(rows_, columns_);
        dialog_->show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The dialog was built on the importer, so it has to go before the base class destroys
        // that.
        dialog_.reset();
        XmlImport::TearDown();
    }
    QStringList column(int c) const {
        QStringList out;
        for (int i = 0; i < dialog_->lvImport->rows()->rowCount(); ++i)
            out << dialog_->lvImport->rows()->text(i, c);
        return out;
    }
    // Finds the rows by the control in column 0, so it still works after a sort. The old selection
    // is cleared first, and an empty list therefore selects nothing.
    void select(const QStringList& controls) {
        TQELListView* list = dialog_->lvImport;
        list->clearSelection();
        for (int i = 0; i < list->rows()->rowCount(); ++i)
            if (controls.contains(list->rows()->text(i, 0)))
                list->selectionModel()->select(list->model()->index(i, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QStringList columns_, rows_;
    std::unique_ptr<TdlgImportXML> dialog_;
};

TEST_F(ImportDialog, RowsShowNamesAndDealTypes) {
    EXPECT_EQ(dialog_->windowTitle(), "Import Registration");
    EXPECT_EQ(column(0), QStringList({"L1", "I2", "I3"}));
    // L1 is a lease, so its second owner is shown without the ending: "ALLY BANK LSE TRUST CO"
    // becomes "ALLY BANK", and TOYOTA does not appear. A person is shown as last name, comma,
    // first name, and without a last name the comma goes too.
    EXPECT_EQ(column(1), QStringList({"ALLY BANK", "adams, ANN", "CHER"}));
    EXPECT_EQ(column(2), QStringList({"VIN1", "VIN2", "VIN3"}));
    EXPECT_EQ(column(3), QStringList({"Available", "Available", "Available"}));
    // The staged codes T and N are shown as their descriptions. The unknown ZZ leaves the cell
    // blank instead of showing the bare code.
    EXPECT_EQ(column(4),
              QStringList({"Title Registration - Transfer", "", "Title Registration - New Issue"}));
    EXPECT_FALSE(dialog_->mcbDefaultTransType->isVisible());
}

// A morning's file of nine deals: every row, and every name, VIN and deal
// type in full, without scrolling, in the dialog as it opens.
TEST_F(ImportDialog, NineDealsShowUncut) {
    // Long names and full 17-character VINs, so that a column that is too narrow shows up in the
    // checks below.
    const struct {
        const char *control, *type, *last1, *first1, *last2, *vin, *code;
    } deals[] = {
        {"A4", "I", "MONTGOMERY-WILLIAMSON", "ELIZABETH", "", "1HGCM82633A004352", "N"},
        {"A5", "L", "HONDA", "", "AMERICAN HONDA FINANCE LSE CORP", "5YJSA1E26HF176312", "T"},
        {"A6", "I", "NGUYEN", "THANH", "", "1FTFW1ET5DFC10312", "SR"},
        {"A7", "B", "CHESAPEAKE BAY LANDSCAPING LLC", "", "", "3GCUKREC2JG176215", "L"},
        {"A8", "I", "O'BRIEN", "PATRICK", "", "2T1BURHE0JC034461", "LR"},
        {"A9", "I", "RODRIGUEZ", "MARIA", "", "WBA8E9G59GNT43562", "NR"},
    };
    for (const auto& d : deals)
        stage({{"Control", d.control},
               {"Own1Type", d.type},
               {"Own1LastName", d.last1},
               {"Own1FirstName", d.first1},
               {"Own2LastName", d.last2},
               {"VehVIN", d.vin},
               {"PlateTagCode", d.code}});
    TXMLImport& imp = importer();
    imp.DealTypeList = Settings->ImportTransTypeList(0);
    rows_ = imp.BuildDialogRows(columns_);
    dialog_ = std::make_unique<TdlgImportXML>(imp);
    dialog_->Fill(rows_, columns_);
    dialog_->show();
    QApplication::processEvents();

    TQELListView* list = dialog_->lvImport;
    const TQELListRows& shown = *list->rows();
    // Three deals from the fixture and the six added here.
    ASSERT_EQ(shown.rowCount(), 9);
    EXPECT_FALSE(list->verticalScrollBar()->isVisible());
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    // Row numbers start at 0, so 8 is the ninth deal. Its lower edge has to lie within the visible
    // part of the list.
    const QRect lastRow = list->visualRect(list->model()->index(8, 0));
    EXPECT_LE(lastRow.bottom(), list->viewport()->height());
    for (int c = 0; c < list->model()->columnCount(); ++c) {
        // A column must be wide enough for its caption as well as for the widest of its cells, so
        // the two are measured separately.
        const int caption = list->header()->fontMetrics().horizontalAdvance(shown.headerLabels().value(c));
        EXPECT_GE(list->columnWidth(c), caption) << "caption of column " << c;
        for (int r = 0; r < shown.rowCount(); ++r)
            EXPECT_GE(list->columnWidth(c), list->sizeHintForIndex(list->model()->index(r, c)).width())
                << shown.text(r, c).toStdString();
    }
    // Row 4 is A5, after the fixture's three deals and A4. The ending is cut from LSE onward
    // whatever follows, here "LSE CORP".
    EXPECT_EQ(shown.text(4, 1), "AMERICAN HONDA FINANCE");
    EXPECT_EQ(shown.text(4, 4), "Title Registration - Transfer");
    // The picture is there to be looked at; no check depends on it.
    const QString dir = QCoreApplication::applicationDirPath() + "/screenshots/";
    QDir().mkpath(dir);
    dialog_->grab().save(dir + "import_xml_dialog.png");
}

// The tool buttons hold their captions with the "&" that marks their Alt
// key, which they underline, and take that key.
TEST_F(ImportDialog, ToolButtonsShowTheirCaptionsAndTakeTheirAltKeys) {
    // The letter after the "&" decides the key, so "E&xit" answers to Alt+X and not to Alt+E.
    const std::pair<TQELToolBtn*, const char*> buttons[] = {
        {dialog_->TransmitBtn, "&Import"}, {dialog_->DeleteBtn, "&Delete"}, {dialog_->ExitBtn, "E&xit"}};
    for (const auto& [button, caption] : buttons)
        EXPECT_EQ(button->text(), caption);
    EXPECT_EQ(dialog_->TransmitBtn->shortcut(), QKeySequence("Alt+I"));
    EXPECT_EQ(dialog_->DeleteBtn->shortcut(), QKeySequence("Alt+D"));
    EXPECT_EQ(dialog_->ExitBtn->shortcut(), QKeySequence("Alt+X"));
}

// The list's search by keys: "ad" typed in the Name column and Enter mark
// the deal of ADAMS alone as the current row, and Import (Alt+I) takes that
// deal and no other.
TEST_F(ImportDialog, ImportTakesTheDealTheSearchFound) {
    TQELListView* list = dialog_->lvImport;
    dialog_->activateWindow();
    // Without an active window no widget has the keyboard focus, and the keys sent below would go
    // astray.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog_.get()));
    QHeaderView* header = list->header();
    // A click on the caption of column 1 makes Name the column to search. It also sorts the rows,
    // so their order from SetUp no longer holds.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    // A click on a row moves the keyboard focus to the list, where the first key has to arrive.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
    ASSERT_TRUE(list->hasFocus());
    QTest::keyClick(list, 'a');
    ASSERT_TRUE(list->isSearching());
    // The first letter opened the search box, which took over the focus. From here on the keys go
    // to whichever widget has it and not to the list.
    QTest::keyClick(QApplication::focusWidget(), 'd');
    // The box turns the letters into capitals, and the search still finds "adams", so it does not
    // regard case.
    EXPECT_EQ(list->searchBox()->text(), "AD");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Looked up by its control only now, because the sort has moved the rows.
    const int adams = list->rows()->findRow("I2");
    EXPECT_EQ(list->currentRow(), adams);
    EXPECT_EQ(list->selectedRowNumbers(), QList<int>{adams});
    QTest::keyClick(list, Qt::Key_I, Qt::AltModifier); // the button's click follows its press
    EXPECT_TRUE(testing_support::waitFor([this] { return !importer_->SelectedControls.isEmpty(); }));
    EXPECT_EQ(importer_->SelectedControls, "I2");
    EXPECT_EQ(list->rows()->text(adams, 3), "Successful");
    EXPECT_EQ(column(3).count("Available"), 2);
}

TEST_F(ImportDialog, ImportHandsOverTheChoiceOnce) {
    // A click on Import adds the selected deals to SelectedControls and marks them Successful.
    // That mark keeps L1 from being handed over twice when it is selected again.
    select({"L1"});
    dialog_->btnImportClick();
    EXPECT_EQ(importer_->SelectedControls, "L1");
    select({"L1", "I2"}); // L1 is Successful already
    dialog_->btnImportClick();
    EXPECT_EQ(importer_->SelectedControls, "L1,I2");
    EXPECT_EQ(column(3), QStringList({"Successful", "Successful", "Available"}));
    EXPECT_EQ(column(4)[1], ""); // the hidden default box chose nothing
    // With nothing selected the click changes nothing: the earlier choice stays and is not
    // cleared.
    select({});
    dialog_->btnImportClick();
    EXPECT_EQ(importer_->SelectedControls, "L1,I2");
}

TEST_F(ImportDialog, DeleteRemovesTheStagedRows) {
    select({"L1", "I2", "I3"});
    // Delete has to keep three places in step: the list on the screen, the caller's rows_ and the
    // staging table.
    dialog_->btnDeleteClick();
    EXPECT_EQ(dialog_->lvImport->rows()->rowCount(), 0);
    EXPECT_TRUE(rows_.isEmpty());
    EXPECT_TRUE(controlsOf("RegtImport").isEmpty());
}

// A staged row the table refuses to delete (another station holds the
// database) is told with its deal, and it stays listed with the rest.
TEST_F(ImportDialog, ADeleteTheTableRefusesIsToldAndKeepsTheDeals) {
    db::Database& company = db::Database::dbCompany();
    // Shortened so that the refused delete comes back after 200 milliseconds instead of after the
    // normal wait.
    company.setBusyTimeout(200);
    // A connection of its own, opened through SQLite directly, plays the other station. Its
    // exclusive transaction blocks every write by the company database until the rollback.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(company.filePath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
    // Two deals are selected but only one message follows, which names I2: the delete stops at the
    // first refusal and does not repeat the message for each deal.
    select({"I2", "I3"});
    dialog_->btnDeleteClick();
    // The lock is released and the timeout put back before the checks, so a failing one cannot
    // leave the database blocked for the tear down.
    sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    company.setBusyTimeout(db::Database::DefaultBusyTimeoutMs);
    ASSERT_EQ(ui_->texts().size(), 1);
    EXPECT_TRUE(ui_->texts()[0].startsWith("The deal I2 could not be deleted from the import list:"))
        << ui_->texts()[0].toStdString();
    EXPECT_EQ(dialog_->lvImport->rows()->rowCount(), 3);
    EXPECT_EQ(controlsOf("RegtImport").size(), 3);
}

TEST_F(ImportDialog, SetDealTypeNeedsASelection) {
    // Without a selection the click only shows the message and changes no deal.
    select({});
    dialog_->btnSetDealTypeClick();
    EXPECT_EQ(ui_->texts(), QStringList({"One or more records must be selected"}));
    select({"I2"});
    // The box is chosen by code. The list then shows the description "Standard Renewal", while the
    // staged row gets the code SR, so both places change together.
    dialog_->mcbDefaultTransType->SelectCode("SR");
    dialog_->btnSetDealTypeClick();
    EXPECT_EQ(column(4)[1], "Standard Renewal");
    EXPECT_EQ(staged("I2", "PlateTagCode"), "SR");
}

TEST_F(ImportDialog, ColumnClicksSortAndFlip) {
    QHeaderView* header = dialog_->lvImport->header();
    // The signal is sent directly, so no mouse position is needed. The sort does not regard case,
    // or "adams" would come after the names in capitals.
    emit header->sectionClicked(1);
    EXPECT_EQ(column(1), QStringList({"adams, ANN", "ALLY BANK", "CHER"}));
    EXPECT_EQ(dialog_->SortDirection, 1);
    EXPECT_EQ(dialog_->SortArrow, 0);
    EXPECT_FALSE(dialog_->lvImport->rows()->headerIcon(1).isNull());
    // A second click on the same column turns the order around: SortDirection goes from 1 to -1
    // and SortArrow from 0 to 1.
    emit header->sectionClicked(1);
    EXPECT_EQ(column(1), QStringList({"CHER", "ALLY BANK", "adams, ANN"}));
    EXPECT_EQ(dialog_->SortDirection, -1);
    EXPECT_EQ(dialog_->SortArrow, 1);
    // Another column starts ascending again whatever the last direction was, and the arrow moves
    // over to its caption.
    emit header->sectionClicked(0);
    EXPECT_EQ(column(0), QStringList({"I2", "I3", "L1"}));
    EXPECT_EQ(dialog_->SortDirection, 1);
    EXPECT_TRUE(dialog_->lvImport->rows()->headerIcon(1).isNull());
    EXPECT_FALSE(dialog_->lvImport->rows()->headerIcon(0).isNull());
}

TEST(DealXmlTranslatorTest, MappingAndSplitting) {
    DealXmlTranslator::Mapping m;
    // A column without a name is read but not written, which is how a mapping leaves out a field:
    // "skip" does not reach the XML.
    m.columns = {"A", "", "C"};
    // Inside quotes a comma belongs to the value, and two quotes in a row stand for one.
    EXPECT_EQ(DealXmlTranslator::SplitLine("1,\"x, \"\"y\"\"\",3", m), QStringList({"1", "x, \"y\"", "3"}));
    // The blank line makes no deal, and the short line "4" still makes one with the field it has.
    // The brackets in <3> are escaped, or they would be read as a tag.
    const QByteArray xml = DealXmlTranslator::ToXml("1,skip,<3>\r\n\r\n4\r\n", m);
    EXPECT_TRUE(xml.contains("<DEAL>\n        <A>1</A>\n        <C>&lt;3&gt;</C>\n    </DEAL>"))
        << xml.constData();
    EXPECT_TRUE(xml.contains("<A>4</A>"));
    EXPECT_FALSE(xml.contains("skip"));
    // The column names become XML element names, which may not start with a digit or hold a blank,
    // so a mapping with such a name has to be caught early.
    EXPECT_FALSE(DealXmlTranslator::ValidElementName("1A"));
    EXPECT_FALSE(DealXmlTranslator::ValidElementName("a b"));
    EXPECT_TRUE(DealXmlTranslator::ValidElementName("Own1LastName"));
}

} // namespace
