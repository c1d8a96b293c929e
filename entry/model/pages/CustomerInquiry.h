#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

class DealSession;
class FieldModel;

// The host's answer to a customer inquiry as the archive holds it: the fields
// the entry form reads.
struct CustomerAnswer {
    QString status;         // "0" when the host answered
    QStringList conditions; // cond1 .. cond10
    QString ownLine1;       // the name, then 14 characters ending in the customer ID
    QString ownDL1;         // date of birth "yyyymmdd"; empty for a company
    QString ownLine2;       // street
    QString ownLine3;       // "CITY, ST ZIP"
    QString ownLine4;       // county
    QString ownLine7;       // FEIN
};

// What one exchange with the host gave.
struct CustomerInquiryResult {
    bool sessionOpened = false;
    bool answered = false; // an answer was archived for the deal
    QString reference;     // the reference it was archived under
    CustomerAnswer answer;
    QString message; // the inquiry's first message line when nothing was archived
};

// The customer inquiry behind the ".I." buttons of the Owner, Lessee and
// Address Change pages and the co-signer's ".I.": the customer ID typed in
// the party's box goes to the host as an inquiry under the deal's control
// number, and the host's answer fills that party's name, date of birth,
// address, county and FEIN; a customer with stops shows the yellow marker
// beside owner 1's ID. A refusal or "no record" answer is told to the clerk
// in a message box and changes no field. The session owns it.
class CustomerInquiry : public QObject {
    Q_OBJECT
public:
    enum class Party { Owner1, CoOwner, Lessee1, Lessee2, AddressChange, CoSigner };

    explicit CustomerInquiry(DealSession& session);

    // The requestor of a customer inquiry row.
    static constexpr const char* Requestor = "P";
    // The request's values beside the new-inquiry template, for customer `id`.
    static QList<std::pair<QString, QString>> RequestFields(const QString& id);

    // Sends the customer inquiry for `id` under the deal's `control` number
    // and reads back the archived answer. The entry window registers the
    // host's. Default: none, and the buttons tell the clerk so.
    std::function<CustomerInquiryResult(const QString& control, const QString& id)> exchange;
    // Shows the inquiry print-out of the archived answer (its reference).
    // Default: none, nothing is shown.
    std::function<void(const QString& control)> printAnswer;

    // The box whose customer ID the party's button asks for.
    static FieldId SourceOf(Party party);
    // The button of the party (the one that runs Inquire).
    static FieldId ButtonOf(Party party);

    // The ".I." button of `party`: an empty ID does nothing.
    void Inquire(Party party);
    // Asks the host about customer `id` under the shown deal's number: the
    // archived answer, whatever its status; none when no deal is shown or
    // nothing was archived. `failure` is then what the clerk is to be told
    // (empty when there is nothing to tell: no deal shown, or the host
    // session told the clerk itself).
    std::optional<CustomerInquiryResult> Ask(const QString& id, QString& failure);
    // Fills `party`'s fields from an answer the host gave ("0").
    void Fill(Party party, const CustomerAnswer& answer);

    // The name of `OwnLine1` (without its last 14 characters, trimmed).
    static QString NameOf(const QString& ownLine1);
    struct Place {
        QString city, state, zip;
    };
    // City, state and ZIP of "CITY, ST ZIP".
    static Place PlaceOf(const QString& ownLine3);
    // "STOPS" in the first condition, else in the others joined.
    static bool HasStops(const QStringList& conditions);

    // The yellow marker beside owner 1's ID; hidden again when owner 1's ID
    // changes.
    bool stopsShown() const { return stops_; }
    void setStopsShown(bool on);

    static constexpr const char* NoExchangeText =
        "The host cannot be asked from this window: customer inquiries are not available.";
    static constexpr const char* NoAnswerText =
        "The host sent no answer to the customer inquiry for %1. Check the connection to the host and "
        "press .I. again.";
    static constexpr const char* RefusedText = "The customer inquiry for %1 was not answered:\n%2\n\n"
                                               "Check the customer ID and press .I. again.";

signals:
    void stopsShownChanged(bool on);

private:
    void fillCity(FieldId city, const QString& name);
    void fillCounty(FieldId county, const QString& name);
    void recheck(const QList<FieldId>& ids);
    void valChange(FieldId id);

    DealSession& session_;
    FieldModel& m_;
    bool stops_ = false;
};
