/*
 * Checks the small text helpers on literal values, then the string library, which is loaded from a
 * text file with a numbered table and named lists. Lookups report their failures through the user
 * interface, so a scripted one stands in and its collected messages are compared. The last test
 * loads the library from the program folder instead of a made-up one.
 */
#include "core/config/TStringLibrary.h"
#include "core/config/TextRoutines.h"
#include "platform/UiServices.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

// Fields count from 1. Number 0 and a number past the last field both give an empty text, the same
// as a field that is really empty.
TEST(TextRoutines, ExtractField) {
    struct Case {
        const char* text;
        int n;
        const char* out;
    };
    for (const Case& c : {Case{"a,b,c", 2, "b"}, Case{"a,b,c", 3, "c"}, Case{"a,b,c", 4, ""}, Case{"a,b,c", 0, ""},
                          Case{"a,,c", 2, ""}, Case{"abc", 1, "abc"}})
        EXPECT_EQ(ExtractField(c.text, c.n, ','), c.out) << c.text << " " << c.n;
}

TEST(TextRoutines, RemoveCharsSubstringAndDollars) {
    QString phone = "(555) 123-4567";
    RemoveChars(phone, "()- ");
    EXPECT_EQ(phone, "5551234567");
    // Removal goes on until no match is left: taking XY out of XXYY leaves a new XY, which must go
    // too.
    QString s = "aXYbXXYYc";
    RemoveSubstring(s, "XY");
    EXPECT_EQ(s, "abc");
    // An empty pattern must leave the text as it is.
    RemoveSubstring(s, "");
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(FormatDollars(12.5), "$12.50");
    EXPECT_EQ(FormatDollars(0), "$0.00");
    EXPECT_EQ(FormatDollars(-3), "$-3.00");
}

TEST(StringLibrary, TextsResourcesAndFailures) {
    testing_support::TempDataRoot root;
    plat::ScopedScriptedUi ui;
    testing_support::writeFile(root.path() + "/WOXSR.txt", "[STRINGTABLE]\n19002=Plovan 5.12a\n"
                                                           "[STRINGLIST:VehColor.txt]\nBLK,BLACK\r\nNOSEP\r\n\x1aRED,RED\n");
    StringModule lib = LoadStringLibrary(root.path() + "/", "WOXSR.DLL");
    ASSERT_NE(lib, nullptr);
    QString text;
    // The size counts one place beyond the text, as for a C buffer: 6 lets through the five
    // characters "Plova".
    EXPECT_EQ(LibLoadString(lib, 19002, text, 6), 5);
    EXPECT_EQ(text, "Plova");
    EXPECT_EQ(LibLoadString(lib, 1, text, 255), 0);
    EXPECT_EQ(LibLoadString(nullptr, 19002, text, 255), 0);
    EXPECT_EQ(ui->texts(), QStringList({"String resource 1 not found.", "String resource table not initialized."}));

    QStringList colours;
    // With the last argument true the two halves change places, so "BLK,BLACK" becomes "BLACK,BLK"
    // and a line without a separator gets an empty first half. The \x1a character ends the list,
    // so RED is not read.
    LoadStringListResource(lib, "VehColor.txt", "STRINGLIST", colours, ',', true);
    EXPECT_EQ(colours, QStringList({"BLACK,BLK", ",NOSEP"}));
    // With false just the part before the separator is kept, and the list is refilled rather than
    // added to.
    LoadStringListResource(lib, "VehColor.txt", "STRINGLIST", colours, ',', false);
    EXPECT_EQ(colours, QStringList({"BLK", "NOSEP"}));

    ui->clear();
    LoadStringListResource(lib, "Missing", "STRINGLIST", colours, ',', true);
    EXPECT_TRUE(colours.isEmpty());
    EXPECT_EQ(ui->texts(), QStringList({"Could not find the string resource."}));

    ui->clear();
    EXPECT_EQ(LoadStringLibrary("/nowhere/", "WOXSR.DLL"), nullptr);
    EXPECT_EQ(ui->texts(), QStringList({"Unable to load /nowhere/WOXSR.DLL"}));
}

TEST(StringLibrary, ShippedLibraryHoldsTheNumberedTexts) {
    plat::ScopedScriptedUi ui;
    StringModule lib = LoadStringLibrary(testing_support::programDir() + "/", "WOXSR.DLL");
    ASSERT_NE(lib, nullptr);
    for (int id : {19002, 19003, 19004, 19005, 19006, 19007, 40002, 40003, 40004, 40008, 40009, 40013})
        EXPECT_TRUE(lib->hasText(id)) << id;
    QString version;
    LibLoadString(lib, 19002, version, 51);
    // The version is the second word of the text, as 5.12a is in "Plovan 5.12a".
    EXPECT_TRUE(version.section(' ', 1, 1).contains('.'));
}
