// Which shown deals load their pages, whether the page holds the shown deal's
// stored pages, the text between two markers, and the message after a
// document submission.

#include "entry/model/rules/DocumentLoadRules.h"

#include <gtest/gtest.h>

using namespace DocumentLoadRules;

TEST(DocumentLoadRules, WhichDealsStartALoad) {
    struct Case {
        int tag, station;
        const char *status, *type, *control;
        bool load;
    } cases[] = {
        {1, 0, "T", "N", "W1", true},        {0, 0, "T", "N", "W1", false},  // opened without document loading
        {1, 1, "T", "N", "W1", false},                                       // station type 1
        {1, 2, "P", "N", "W1", true},        {1, 0, "R", "TR", "W1", true},  {1, 0, "I", "N", "W1", false},
        {1, 0, "", "N", "W1", false},        {1, 0, "C", "N", "W1", false},  {1, 0, "T", "X", "W1", false},
        {1, 0, "P", "XI", "W1", false},      {1, 0, "R", "XU", "W1", false}, {1, 0, "T", "MA", "W1", false},
        {1, 0, "T", "", "W1", false},        {1, 0, "T", "XN", "W1", true},  {1, 0, "T", "N", "   ", false},
        {1, 0, "T", "N", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadAllowed(c.tag, c.station, c.status, c.type, c.control), c.load)
            << c.tag << ' ' << c.station << ' ' << c.status << ' ' << c.type << " '" << c.control << "'";
}

// Submit Docs is for the deal shown only: the frame must hold that deal and
// its bundle at the service.
TEST(DocumentLoadRules, TheShownDealsStoredPagesOnly) {
    struct Case {
        const char *frame, *bundle, *shown;
        bool stored;
    } cases[] = {
        {"D0000064", "B-1", "D0000064", true},  {"D0000064 ", "B-1", "D0000064", true},
        {"D0000064", "", "D0000064", false},    {"D0000064", "  ", "D0000064", false}, // loaded, nothing stored
        {"D0000064", "B-1", "A0000003", false},                                        // another deal's pages
        {"", "", "A0000003", false},            {"", "B-1", "", false},               // no deal shown
    };
    for (const Case& c : cases)
        EXPECT_EQ(DocumentsStored(c.frame, c.bundle, c.shown), c.stored)
            << "'" << c.frame << "' '" << c.bundle << "' '" << c.shown << "'";
}

TEST(DocumentLoadRules, ExtractBetween) {
    struct Case {
        const char *text, *start, *end, *result;
    } cases[] = {
        {"Images count: 7 successfull", "count:", "successfull", " 7 "},
        {"count:3 successfull count:9 successfull", "count:", "successfull", "3 "},
        {"no marker", "count:", "successfull", ""},
        {"count: 7 but no end", "count:", "successfull", ""},
        {"successfull before count: 4", "count:", "successfull", ""},
        {"[]", "[", "]", ""},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractBetween(c.text, c.start, c.end), QString(c.result)) << c.text;
}

TEST(DocumentLoadRules, SubmittedMessageCarriesTheCount) {
    EXPECT_EQ(SubmittedMessage("Documents count: 7 successfull"), "7 Images has been submitted to DMV successfully");
    EXPECT_EQ(SubmittedMessage("Documents submitted"), "Images has been submitted to DMV successfully");
    EXPECT_EQ(SubmittedMessage("count: none successfull"), "Images has been submitted to DMV successfully");
    EXPECT_EQ(SubmittedMessage("count: 0 successfull"), "Images has been submitted to DMV successfully");
    EXPECT_EQ(SubmittedMessage(""), "Images has been submitted to DMV successfully");
}
