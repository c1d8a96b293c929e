#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The boxes of the maintenance editors whose key filters differ.
enum class MaintBox { Other, Name, Address, Continuation, Email, Money };
// The editors, for their key filters.
enum class MaintEditorKind { Company, Owner, Lienholder, Insurer };

// True when the editor's form discards `ch` typed into `box`.
bool MaintKeyDiscarded(MaintEditorKind editor, MaintBox box, QChar ch);

// What the company editor shows and accepts, without a screen.
struct CompanyForm {
    QString name, qelCode, type; // type: the letter (D, N, S, L)
    QString mvaCode, rentalLicense, controlNumber, titlingCode;
    bool autoControl = false;
};

class CompanyEditorRules {
public:
    // Another company (not `ownId`) already has this QEL code.
    using CodeTaken = std::function<bool(const QString& code, int ownId)>;

    // The dependent-field rule: applied after a load and after every change.
    // A non-empty MVA code clears the rental license and disables it for as
    // long as the dialog is open; the control number follows auto-generation;
    // the titling code is only for a title service (else cleared).
    void Apply(CompanyForm& form);
    void Reset() { rentalLocked_ = false; }

    bool RentalEnabled() const { return !rentalLocked_; }
    static bool ControlNumberEnabled(const CompanyForm& f) { return f.autoControl; }
    static bool TitlingEnabled(const CompanyForm& f) { return f.type == "L"; }

    // Field checks (disabled fields count as valid).
    static bool NameValid(const CompanyForm& f) { return !f.name.trimmed().isEmpty(); }
    static bool TypeValid(const CompanyForm& f) { return !f.type.trimmed().isEmpty(); }
    static bool MvaValid(const CompanyForm& f) { return f.mvaCode.size() >= 5 && f.mvaCode.size() <= 10; }
    static bool ControlNumberValid(const CompanyForm& f) {
        return !f.autoControl || !f.controlNumber.trimmed().isEmpty();
    }
    static bool QelValid(const CompanyForm& f) { return !f.qelCode.trimmed().isEmpty(); }
    static bool AllValid(const CompanyForm& f) {
        return NameValid(f) && TypeValid(f) && MvaValid(f) && ControlNumberValid(f) && QelValid(f);
    }
    // The QEL code is another company's (not `ownId`'s): a save is refused
    // as "Company code already used", apart from the required fields.
    static bool CodeUsed(const CompanyForm& f, int ownId, const CodeTaken& taken) {
        return !f.qelCode.trimmed().isEmpty() && taken(f.qelCode, ownId);
    }

private:
    bool rentalLocked_ = false;
};

// What a ZIP look-up puts into the editor: the city list, the city (a text
// not in the list is emptied; an empty city with one candidate takes it), the
// state (for an unknown ZIP the state of its first two digits, as the look-up
// reports it) and the county.
struct ZipFill {
    bool found = false;
    QStringList cities;
    QString city, state, county;
};
ZipFill FillFromZip(bool found, const QStringList& cities, const QString& county, const QString& state,
                    const QString& currentCity);
