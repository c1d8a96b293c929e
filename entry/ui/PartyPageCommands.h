#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QBoxLayout;

class CustomerInquiry;
class CustomerLookup;
class FieldModel;
class LienPage;
class QWidget;
class RegEntryWindow;

// The commands of the Owner, Lessee and Lien pages' buttons and
// double-clicks in the entry window: the customer picks ("..." beside the
// owner's and the lessees' ID and name, a double-click in those boxes and in
// the co-signer's names) through the ID selection dialog, the lienholder
// buttons through the lienholder selection dialog, and the key filter of
// the previous title number, and the host customer inquiries of the ".I."
// buttons with the yellow stops marker beside owner 1's ID. Each button is
// enabled as the screen rules leave its control in the model.
class PartyPageCommands : public QObject {
    Q_OBJECT
public:
    static void Install(RegEntryWindow& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PartyPageCommands(RegEntryWindow& window, CustomerLookup& customers, CustomerInquiry& inquiry, LienPage& liens);
    void syncButtons();
    void addStopsMarker();
    // The lessee group onto the Owner page above the owner group, or back to
    // its place on the Lessee page; the tab order follows.
    void placeLesseeGroup(bool onOwnerPage);
    void chainTabOrder(EntryPage page, const QStringList& names);

    RegEntryWindow& window_;
    FieldModel& model_;
    CustomerLookup& customers_;
    CustomerInquiry& inquiry_;
    LienPage& liens_;
    QHash<QWidget*, int> buttons_; // button -> its field
    QHash<QWidget*, int> picks_;   // edit whose double-click picks -> its field
    QWidget* titleNumber_ = nullptr;
    // Where the lessee group stands on the Lessee page.
    QPointer<QBoxLayout> lesseeHome_;
    int lesseeHomeIndex_ = 0;
};
