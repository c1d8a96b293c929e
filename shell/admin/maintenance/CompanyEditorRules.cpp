/*
 * Holds the input rules of the maintenance editors apart from the widgets: which typed characters
 * are dropped, which company fields depend on others, and what a ZIP look-up fills in. Only the
 * rental lock is kept between calls; the rest works from its arguments alone.
 */
#include "shell/admin/maintenance/CompanyEditorRules.h"

namespace {
const QString kCommonDiscard = QStringLiteral("!\"$%'()*+,-./:;<=>?@[\\]^_`{|}~");
const QString kEmailDiscard = QStringLiteral(" !\"$%&'(),/:;<=>?\\{|}~");
const QString kLienNameDiscard = QStringLiteral("!\"$%()*+:;<=>?@[\\]^_`{|}~");
} // namespace

// Exceptions are tested before the common set, so the order matters: '-' in a Name box is dropped
// for Company but kept for Owner.
bool MaintKeyDiscarded(MaintEditorKind editor, MaintBox box, QChar ch) {
    switch (editor) {
    case MaintEditorKind::Company:
        if (box == MaintBox::Email) return kEmailDiscard.contains(ch);
        if (box == MaintBox::Money && ch == '.') return false;
        if ((box == MaintBox::Name || box == MaintBox::Address) && ch == '/') return false;
        return kCommonDiscard.contains(ch);
    case MaintEditorKind::Owner:
        if (box == MaintBox::Name && (ch == '-' || ch == '/')) return false;
        if ((box == MaintBox::Address || box == MaintBox::Continuation) && ch == '/') return false;
        return kCommonDiscard.contains(ch);
    case MaintEditorKind::Lienholder:
        if (box == MaintBox::Name) return kLienNameDiscard.contains(ch);
        if (box == MaintBox::Address && ch == '/') return false;
        return kCommonDiscard.contains(ch);
    case MaintEditorKind::Insurer: return kCommonDiscard.contains(ch);
    }
    return false;
}

void CompanyEditorRules::Apply(CompanyForm& form) {
    // The lock latches: emptying the MVA code later does not release it, only Reset() does.
    if (!form.mvaCode.isEmpty()) rentalLocked_ = true;
    if (rentalLocked_) form.rentalLicense.clear();
    if (!TitlingEnabled(form)) form.titlingCode.clear();
}

ZipFill FillFromZip(bool found, const QStringList& cities, const QString& county, const QString& state,
                    const QString& currentCity) {
    ZipFill f;
    f.found = found;
    f.state = state;
    // An unknown ZIP returns just the state, leaving cities, city and county empty.
    if (!found) return f;
    f.cities = cities;
    f.county = county;
    f.city = cities.contains(currentCity) ? currentCity : QString();
    if (f.city.isEmpty() && cities.size() == 1) f.city = cities.first();
    return f;
}
