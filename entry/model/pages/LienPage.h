#pragma once

#include "core/data/TRegDataModule.h"
#include "entry/model/fields/ControlRegistry.h"
#include "platform/Clock.h"

#include <QDate>
#include <QObject>
#include <functional>

class DealSession;
class FieldModel;

// The Lien page of the entry form on a deal session: the lienholder code
// looked up in Lien.db (bound values) filling name and address, the name
// boxes listing the private lienholders as "name (code)", a private
// lienholder's typed name keeping no code, the lienholder selection dialog
// behind the "..." buttons, the lien-date warnings and the rules of
// LienValGroup. The session owns it.
class LienPage : public QObject {
    Q_OBJECT
public:
    LienPage(DealSession& session, TRegDataModule& dataModule);

    // Opens the lienholder selection dialog; the picked code or "" (the
    // entry window registers the dialog). Default: none, the buttons pick nothing.
    std::function<QString()> selectLienholder;
    // Whether lien dates are taken without the two warnings (setting FWFWS).
    std::function<bool()> lienDateChecksOff;
    std::function<QDate()> today = [] { return plat::clock().today(); };

    // The code between the first "(" and the next ")" of `text`, when
    // `text` is one of `items`; empty otherwise.
    static QString CodeOfLienItem(const QString& text, const QStringList& items);
    // The warning a lien date gets (storage "yyyymmdd"), or "".
    static QString LienDateWarning(const QString& date, const QDate& today);
    // The characters of the longest "name (code)" a name box lists: the
    // widths of the lienholder table's name and code with " (" and ")".
    static int LongestNameItem();

    // which: 1 or 2.
    bool LookupLienByCode(int which, const QString& codeBefore);
    void edLienIdExit(int which);
    void cbLienholderNameExit(int which, const QString& nameBefore);
    void btnLienDlgClick(int which);
    void deValidateLienDateExit(FieldId date);
    void fillNameList(int which);

private:
    struct Boxes {
        FieldId code, name, address, zip, city, state;
    };
    static Boxes boxes(int which);
    void emptyAddress(const Boxes& b);
    void recheckAll(const Boxes& b);
    void install();

    DealSession& session_;
    TRegDataModule& dm_;
    FieldModel& m_;
};
