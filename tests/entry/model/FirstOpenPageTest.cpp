// The page a deal opens on, by its type and the validity of its groups.

#include "entry/model/rules/FirstOpenPage.h"

#include <gtest/gtest.h>

namespace {

// Joins the captions in the order given, so a row of the table checks the order of pages too. An
// empty list gives an empty string, which is how a row says that no page is chosen.
QString names(const QList<EntryPage>& pages) {
    QStringList out;
    for (EntryPage p : pages)
        out << ControlRegistry::pageCaption(p);
    return out.join(u',');
}

} // namespace

TEST(FirstOpenPage, TheFirstPageThatStillNeedsTheClerk) {
    // The rows are filled by position, so the order of these members must match the columns below.
    struct Case {
        const char* type;
        bool adminFlags, owner, lessor, lessee, vehicle, lien;
        const char* pages;
    };
    // The lessee counts only when the owner is a lessor: for N with a valid owner and an invalid
    // lessee, lessor false gives Vehicle and lessor true gives Lessee. LG returns to Owner once
    // owner and vehicle are both valid.
    const Case cases[] = {
        {"N", false, false, false, false, false, false, "Owner"},
        {"N", false, true, false, false, false, false, "Vehicle"},
        {"N", false, true, true, false, false, false, "Lessee"},
        {"N", false, true, true, true, false, false, "Vehicle"},
        {"N", false, true, false, false, true, false, "Lien"},
        {"N", false, true, false, false, true, true, "Vehicle,Tag/Sticker"},
        {"X", false, false, false, false, false, false, "Owner"},
        {"AF", true, false, false, false, false, false, "Admin Flags"},
        {"LG", false, true, false, false, false, false, "Vehicle"},
        {"LG", false, true, false, false, true, false, "Owner"},
        {"LG", false, false, false, false, false, false, "Owner"},
        {"SR", false, false, false, false, false, false, ""},
        {"D", false, true, false, false, true, true, ""},
        {"LR", false, false, false, false, false, false, ""},
        {"UN", false, false, false, false, false, false, ""},
        {"LC", false, true, false, false, false, false, ""},
    };
    for (const Case& c : cases) {
        // Fresh inputs for each row, so no flag carries over from the row before.
        FirstOpenPage::Inputs in;
        in.plateTagCode = QString::fromLatin1(c.type);
        in.adminFlagsEnabled = c.adminFlags;
        in.ownerValid = c.owner;
        in.lessorOwner = c.lessor;
        in.lesseeValid = c.lessee;
        in.vehicleValid = c.vehicle;
        in.lienValid = c.lien;
        EXPECT_EQ(names(FirstOpenPage::Pages(in)), QString::fromLatin1(c.pages))
            << c.type << " owner " << c.owner << " vehicle " << c.vehicle << " lien " << c.lien;
    }
}
