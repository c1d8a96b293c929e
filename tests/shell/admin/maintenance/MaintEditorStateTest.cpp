// The editors' common state, the lien code rules and the company editor's
// field rules, without a screen.

#include "shell/admin/maintenance/CompanyEditorRules.h"
#include "shell/admin/maintenance/MaintEditorState.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

namespace {

using B = MaintEditorState::Buttons;

// The company, owner and insurer editors mark New as a change; the lienholder
// editor's New leaves the form unmodified until something is typed.
struct EditorCase {
    // Becomes the suffix of the generated test name, so it must be unique among the cases and hold
    // only letters, digits or underscores.
    const char* name;
    bool newMarksModified;
};

class MaintEditorStateTest : public ::testing::TestWithParam<EditorCase> {};

// Runs once per editor case on a single state object. Each step starts from what the previous one
// left behind, so the blocks can't be reordered.
TEST_P(MaintEditorStateTest, ButtonsFollowTheEditLifecycle) {
    MaintEditorState s;
    s.SetLoading(true);
    s.Changed(); // loading does not count
    s.SetLoading(false);
    s.Loaded();
    EXPECT_FALSE(s.Modified());
    // Buttons is filled by position with plain true and false values, so reordering its members
    // would change what these rows mean without a compile error.
    EXPECT_EQ(s.ButtonsFor(true, true), (B{true, false, false, true, true}));
    EXPECT_EQ(s.ButtonsFor(true, false).remove, false);

    s.Changed();
    EXPECT_TRUE(s.SaveOnClose());
    // With unsaved changes the first argument decides the second value: false here, true in the
    // next line. The third value is on in both.
    EXPECT_EQ(s.ButtonsFor(false, true), (B{false, false, true, false, true}));
    EXPECT_EQ(s.ButtonsFor(true, true), (B{false, true, true, false, true}));

    s.Saved();
    EXPECT_FALSE(s.SaveOnClose());
    EXPECT_EQ(s.ButtonsFor(true, true), (B{true, false, false, true, true}));

    // Only the lienholder case passes false, which gives new mode without a modification. The two
    // flags are therefore separate, and neither can be derived from the other.
    s.StartNew(GetParam().newMarksModified);
    EXPECT_TRUE(s.NewMode());
    EXPECT_EQ(s.Modified(), GetParam().newMarksModified);
    // Needed for the lienholder case, which is still unmodified here; in the other cases the state
    // is already modified.
    s.Changed();
    EXPECT_TRUE(s.ButtonsFor(true, true).save);
    s.Loaded(); // Cancel loads again
    EXPECT_FALSE(s.Modified());
    EXPECT_FALSE(s.NewMode());
}

// The last argument names each case after its editor, so a failure reads as
// ButtonsFollowTheEditLifecycle/Owner instead of a bare index.
INSTANTIATE_TEST_SUITE_P(Editors, MaintEditorStateTest,
                         ::testing::Values(EditorCase{"Company", true}, EditorCase{"Owner", true},
                                           EditorCase{"Lienholder", false}, EditorCase{"Insurer", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LienCodeRulesTest, LeavingTheCodeBox) {
    const QStringList existing{"12345", "PRIV1", "NOTPR"};
    const auto exists = [&](const QString& c) { return existing.contains(c); };
    LienCodeRules r;
    r.Loaded("PRIV1");
    EXPECT_FALSE(r.NewLienholder());
    // Five characters with the blanks but three without them, so the surrounding blanks don't
    // count toward the length.
    EXPECT_EQ(r.LeaveCode(" 123 ", exists, false), LienCodeRules::Leave::TooShort);
    // Unchanged although the code exists and there are unsaved changes: being the remembered code
    // outweighs both.
    EXPECT_EQ(r.LeaveCode("PRIV1", exists, true), LienCodeRules::Leave::Unchanged);
    // Another existing lienholder (private or not) over unsaved changes: ask.
    EXPECT_EQ(r.LeaveCode("NOTPR", exists, true), LienCodeRules::Leave::AskCancel);
    EXPECT_EQ(r.CancelQuestion(), "Cancel changes to Lien Code PRIV1 ?");
    EXPECT_EQ(r.Remembered(), "PRIV1"); // No keeps the code
    EXPECT_EQ(r.LeaveCode("NOTPR", exists, false), LienCodeRules::Leave::LoadExisting);
    r.LoadedExisting("NOTPR");
    EXPECT_EQ(r.Remembered(), "NOTPR");
    // An unknown code raises no question even over unsaved changes, and it is remembered at once,
    // without a further call.
    EXPECT_EQ(r.LeaveCode("77777", exists, true), LienCodeRules::Leave::NewCode);
    EXPECT_EQ(r.Remembered(), "77777");

    // In new-lienholder mode an existing code loads without asking.
    r.StartNew();
    EXPECT_TRUE(r.NewLienholder());
    // The same flag led to AskCancel for NOTPR above; here new mode makes the difference.
    EXPECT_EQ(r.LeaveCode("12345", exists, true), LienCodeRules::Leave::LoadExisting);
}

TEST(LienCodeRulesTest, SaveChecks) {
    // ABCDE is known here on purpose, so its Ok below can't come from the code being free.
    const auto exists = [](const QString& c) { return c == "12345" || c == "ABCDE"; };
    LienCodeRules r;
    r.StartNew();
    EXPECT_EQ(r.CheckSave("1234", exists), LienCodeRules::SaveCheck::TooShort);
    EXPECT_EQ(r.CheckSave("12345", exists), LienCodeRules::SaveCheck::Duplicate);
    // A code that is not a number is not checked at save.
    EXPECT_EQ(r.CheckSave("ABCDE", exists), LienCodeRules::SaveCheck::Ok);
    EXPECT_EQ(r.CheckSave("00000", exists), LienCodeRules::SaveCheck::Ok);
    // Saving ends new mode and makes 12345 the lienholder's own code, so the check that gave
    // Duplicate above now gives Ok.
    r.Saved("12345");
    EXPECT_FALSE(r.NewLienholder());
    EXPECT_EQ(r.CheckSave("12345", exists), LienCodeRules::SaveCheck::Ok); // its own code
}

TEST(CompanyEditorRulesTest, DependentFields) {
    CompanyEditorRules rules;
    CompanyForm f;
    f.type = "D";
    f.rentalLicense = "R123";
    f.titlingCode = "T1";
    // Apply edits the form in place: for type D it keeps the rental license and empties the
    // titling code.
    rules.Apply(f);
    EXPECT_TRUE(rules.RentalEnabled());
    EXPECT_EQ(f.rentalLicense, "R123");
    EXPECT_TRUE(f.titlingCode.isEmpty());
    EXPECT_FALSE(CompanyEditorRules::TitlingEnabled(f));
    f.type = "L";
    f.titlingCode = "T1";
    f.mvaCode = "12345";
    rules.Apply(f);
    // Asked of the object, since it reflects the earlier Apply calls; the titling and control
    // number checks are static and look only at the form passed in.
    EXPECT_FALSE(rules.RentalEnabled());
    EXPECT_TRUE(f.rentalLicense.isEmpty());
    EXPECT_EQ(f.titlingCode, "T1");
    f.mvaCode.clear(); // nothing enables it again while the dialog is open
    rules.Apply(f);
    EXPECT_FALSE(rules.RentalEnabled());
    EXPECT_FALSE(CompanyEditorRules::ControlNumberEnabled(f));
    f.autoControl = true;
    EXPECT_TRUE(CompanyEditorRules::ControlNumberEnabled(f));
}

TEST(CompanyEditorRulesTest, FieldChecks) {
    // Company 1 owns QEL00001, so the code counts as taken for every other id, including the 0
    // used below.
    const auto taken = [](const QString& code, int ownId) { return code == "QEL00001" && ownId != 1; };
    // Filled by position. The three empty strings are accepted while autoControl is off.
    CompanyForm f{"FIRST", "QEL00002", "D", "12345", "", "", "", false};
    EXPECT_TRUE(CompanyEditorRules::AllValid(f));
    EXPECT_FALSE(CompanyEditorRules::CodeUsed(f, 0, taken));
    // The lengths 4, 5, 10 and 11 sit on both sides of the limits: 5 to 10 characters pass, and an
    // empty code fails.
    for (const auto& [mva, ok] : std::vector<std::pair<QString, bool>>{
             {"1234", false}, {"12345", true}, {"1234567890", true}, {"12345678901", false}, {"", false}}) {
        f.mvaCode = mva;
        EXPECT_EQ(CompanyEditorRules::MvaValid(f), ok) << mva.toStdString();
    }
    // The loop leaves the code empty, so a valid one is put back before the whole form is checked
    // again.
    f.mvaCode = "12345";
    // A code another company has is no missing field: it is refused on its own.
    f.qelCode = "QEL00001";
    EXPECT_TRUE(CompanyEditorRules::AllValid(f));
    EXPECT_TRUE(CompanyEditorRules::CodeUsed(f, 0, taken));  // a duplicate code
    EXPECT_FALSE(CompanyEditorRules::CodeUsed(f, 1, taken)); // its own code
    // A lone blank counts as a missing code, not as a duplicate.
    f.qelCode = " ";
    EXPECT_FALSE(CompanyEditorRules::AllValid(f));
    EXPECT_FALSE(CompanyEditorRules::CodeUsed(f, 0, taken));
    f.qelCode = "QEL00001";
    // The same form passed with autoControl off; switching it on makes the control number
    // required.
    f.autoControl = true;
    EXPECT_FALSE(CompanyEditorRules::AllValid(f));
    f.controlNumber = "A0000001";
    EXPECT_TRUE(CompanyEditorRules::AllValid(f));
}

TEST(CompanyEditorRulesTest, ZipFill) {
    // A single listed city is filled in, and it wins over the differing name in the third
    // argument.
    ZipFill z = FillFromZip(true, {"BALTIMORE"}, "BALTIMORE CITY", "MD", "");
    EXPECT_EQ(z.city, "BALTIMORE");
    EXPECT_EQ(z.state, "MD");
    // With several cities none is picked: the last argument survives only if it is in the list, so
    // ELSEWHERE is emptied and TOWSON below is kept.
    z = FillFromZip(true, {"TOWSON", "RODGERS FORGE"}, "BALTIMORE", "MD", "ELSEWHERE");
    EXPECT_TRUE(z.city.isEmpty());
    z = FillFromZip(true, {"TOWSON", "RODGERS FORGE"}, "BALTIMORE", "MD", "TOWSON");
    EXPECT_EQ(z.city, "TOWSON");
    // An unknown zip still yields the state, but the city already entered is not carried over.
    z = FillFromZip(false, {}, "", "MD", "TOWSON"); // state of the first two digits
    EXPECT_FALSE(z.found);
    EXPECT_TRUE(z.cities.isEmpty());
    EXPECT_TRUE(z.city.isEmpty());
    EXPECT_EQ(z.state, "MD");
}

TEST(MaintKeyFilterTest, PerEditorAndBox) {
    using E = MaintEditorKind;
    using X = MaintBox;
    struct Row {
        E editor;
        X box;
        QChar ch;
        // True means the key is dropped, false that it reaches the box.
        bool discarded;
    };
    // The same character can differ by box and by editor: '/' passes in a company name but not in
    // an insurer name, and '-' passes in an owner name but not in an owner address.
    const Row rows[] = {
        {E::Company, X::Other, '@', true},    {E::Company, X::Other, '-', true},
        {E::Company, X::Name, '/', false},    {E::Company, X::Address, '/', false},
        {E::Company, X::Other, '/', true},    {E::Company, X::Money, '.', false},
        {E::Company, X::Money, ',', true},    {E::Company, X::Email, '@', false},
        {E::Company, X::Email, '.', false},   {E::Company, X::Email, ' ', true},
        {E::Company, X::Email, '&', true},    {E::Company, X::Other, 'A', false},
        {E::Owner, X::Name, '-', false},      {E::Owner, X::Name, '/', false},
        {E::Owner, X::Address, '-', true},    {E::Owner, X::Continuation, '/', false},
        {E::Owner, X::Other, '\'', true},     {E::Lienholder, X::Name, '\'', false},
        {E::Lienholder, X::Name, '&', false}, {E::Lienholder, X::Name, '@', true},
        {E::Lienholder, X::Address, '/', false}, {E::Lienholder, X::Other, '/', true},
        {E::Insurer, X::Name, '/', true},     {E::Insurer, X::Other, '~', true},
    };
    // EXPECT_EQ doesn't stop the loop, so one run reports every wrong row; the streamed editor,
    // box and character identify it.
    for (const Row& r : rows)
        EXPECT_EQ(MaintKeyDiscarded(r.editor, r.box, r.ch), r.discarded)
            << int(r.editor) << " " << int(r.box) << " " << QString(r.ch).toStdString();
}

} // namespace
