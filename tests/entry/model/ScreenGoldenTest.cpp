// Whole-screen goldens: the Enabled and Visible state and the value of every
// control the screen rules read or set, for one deal of each kind. The files
// under tests/data/entry/screen/ were reviewed by hand; set
// PLOVAN_WRITE_GOLDEN=1 to write them anew after an intended rule change.
#include "entry/model/rules/ScreenRules.h"
#include "tests/common/TestSupport.h"
#include "tests/entry/model/ScreenScenario.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

namespace {

using F = FieldId;
using namespace testing_support;

// Joins a fixed list with the controls named by the rule blocks numbered 0 to Plate. A block
// numbered after Plate would stay out of the goldens without any failure, so a new last block
// needs the loop's end moved.
QList<FieldId> screenControls() {
    QList<FieldId> ids{F::CorrectionBtn, F::DeleteBtn, F::DocumentTransmitBtn, F::ManualDocumentTransmitBtn,
                       F::actSendToJyv, F::JyvBtn, F::lblOOSTitle, F::gbOwnershipDocument};
    for (int b = 0; b <= int(RuleBlock::Plate); ++b)
        for (FieldId id : ScreenRules::controlsOf(RuleBlock(b)))
            if (!ids.contains(id))
                ids.append(id);
    ids.append({F::gbLienholder1, F::gbLienholder2, F::deLien1Date, F::edLien1LienId, F::cbLienholder1Name,
                F::deLien2Date, F::cbLienholder2Name, F::ckbEmisInspInd, F::gbOwn1MailingAddress, F::gbCoSigner,
                F::gbLessee2, F::dmeVehSafetyInspectionDate, F::edSICertID});
    std::sort(ids.begin(), ids.end());
    // std::unique drops only neighbouring repeats, so the sort must come first; the ids appended
    // just above may already stand in a block. Sorting by FieldId also fixes the line order, so
    // reordering the enum reorders every golden file.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Gives one tab-separated line per control: name, E or -, V or -, value. A ticked, enabled and
// visible check box ends in "E", "V", "checked".
QByteArray dump(ScenarioBuilder& b) {
    QByteArray out;
    for (FieldId id : screenControls()) {
        const FieldModel& m = b.model;
        QString value = m.text(id);
        if (ControlRegistry::def(id).type == ControlType::CheckBox)
            value = m.checked(id) ? "checked" : "";
        QString line = ControlRegistry::nameOf(id) + '\t' + (m.enabled(id) ? "E" : "-") + '\t'
                       + (m.visible(id) ? "V" : "-") + '\t' + value;
        if (!m.caption(id).isEmpty())
            line += "\tcaption=" + m.caption(id);
        // Only a width of 1, which the button rules use to shrink a button away, is written; a
        // change between other widths does not show in a golden.
        if (m.width(id) == 1)
            line += "\twidth=1";
        out += line.toUtf8() + '\n';
    }
    return out;
}

// The name is both the golden's file name and the test's suffix, so it must be unique and hold
// only letters, digits and underscores.
struct Golden {
    const char* name;
    std::function<void(ScenarioBuilder&)> build;
};

const Golden goldens[] = {
    {"n_dealer", [](ScenarioBuilder& b) {
         b.deal("I", "N").combo(F::mcbOwnType, "INDIVIDUAL", "I").combo(F::mcbNumOfOwners, "1", "1");
         b.combo(F::mcbPlateTagCode, "NEW", "N").combo(F::mcbVehType, "NEW", "N").combo(F::mcbNumOfTradeIn, "1", "1");
     }},
    {"x_temp_tag", [](ScenarioBuilder& b) {
         b.deal("I", "X").combo(F::mcbOwnType, "INDIVIDUAL", "I").text(F::edOwn1State, "VA");
     }},
    {"xi_temp_tag", [](ScenarioBuilder& b) { b.deal("O", "XI").combo(F::mcbOwnType, "COMPANY", "C"); }},
    {"cp_host_data", [](ScenarioBuilder& b) {
         b.deal("I", "CP").field("MultiDate", "20").field("Msg1", "0712F Field Edit Error Registration Fee Required");
         // The GVW is filled on purpose: with host plate data the vehicle group stays open while
         // the GVW is empty.
         b.combo(F::mcbOwnType, "COMPANY", "C").combo(F::mcbPlateTagCode, "TAG RETURN", "CP").text(F::edVehGVW, "4000");
     }},
    {"lr_duplicate", [](ScenarioBuilder& b) { b.deal("I", "LR"); }},
    {"nr_tag_only", [](ScenarioBuilder& b) {
         b.deal("J", "NR").combo(F::mcbOwnType, "INDIVIDUAL", "I").combo(F::mcbPlateTagCode, "TAG ONLY", "NR");
     }},
    {"un_salvage", [](ScenarioBuilder& b) {
         b.company('S').deal("I", "UN").combo(F::mcbLienNames, "1", "1");
         b.snap.SalvageCertNumber = QStringLiteral("1234");
     }},
    {"ma_address_change", [](ScenarioBuilder& b) { b.deal("I", "MA").combo(F::mcbOwnType, "INDIVIDUAL", "I"); }},
    {"sr_renewal", [](ScenarioBuilder& b) { b.deal("N", "SR", "RENI").text(F::edRenVIN, "1HGCM82633A004352"); }},
    {"p_in_correction", [](ScenarioBuilder& b) {
         b.engine.context().inCorrection = true;
         // Each combo call adds its item and selects it, so the list ends with two items and "2"
         // chosen.
         b.deal("P", "N").combo(F::mcbLienNames, "1", "1").combo(F::mcbLienNames, "2", "2");
     }},
};

class ScreenGolden : public ::testing::TestWithParam<Golden> {};

TEST_P(ScreenGolden, WholeScreenMatches) {
    const Golden& g = GetParam();
    ScenarioBuilder b;
    g.build(b);
    // The build step only prepares state; the rules run here, so everything a deal needs must be
    // set before.
    b.ready();
    EXPECT_LE(b.engine.lastPassCount(), 2);
    const QByteArray actual = dump(b);
    const QString path = testDataPath(QStringLiteral("entry/screen/%1.txt").arg(g.name));
    // In write mode the new file is read back below, so the comparison then passes by
    // construction; the rewritten file itself has to be looked over.
    if (qEnvironmentVariableIsSet("PLOVAN_WRITE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).path());
        writeFile(path, actual);
    }
    const QByteArray expected = readFile(path);
    ASSERT_FALSE(expected.isEmpty()) << path.toStdString();
    const QList<QByteArray> a = actual.split('\n'), e = expected.split('\n');
    for (int i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i].toStdString(), e[i].toStdString()) << g.name << " line " << i + 1;
    // The loop stops at the shorter list, so lines added or lost at the end are caught here.
    EXPECT_EQ(a.size(), e.size());
}

INSTANTIATE_TEST_SUITE_P(Deals, ScreenGolden, ::testing::ValuesIn(goldens),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
