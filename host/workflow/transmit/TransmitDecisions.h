#pragma once

#include <QList>
#include <QString>

// The clerk's decisions during a transmit: commit or abandon a preliminary
// reply, which address and which name the state keeps when the host's record
// differs from what was entered, and what to do with open administrative
// flags. The transmit and the reply handling ask them only through this
// interface. The program's answer is the modal dialogs (WidgetTransmitDecisions,
// the default); tests register ScriptedTransmitDecisions.
//
// Every decision reads the deal it is asked about as stored, found by its key
// through a cursor of its own (the entered values: never the windows' deal
// cursor, which the dialog's events may move), and the current reply row of
// the registration data module's RegtComm (the DMV record), and writes only
// into the reply row.
class TransmitDecisions {
public:
    virtual ~TransmitDecisions() = default;

    // The commit dialog for the accepted preliminary reply of `control`. With
    // `feeEstimateOnly` it only shows the fees ("Fee Estimation") and the
    // answer is always abandon. True: commit.
    virtual bool CommitPreliminary(const QString& control, bool feeEstimateOnly) = 0;
    // The address decision for the deal `control`: with the entered address
    // chosen, the reply row takes the deal's address and OwnCheck "A";
    // otherwise OwnCheck is cleared.
    virtual void DecideAddress(const QString& control) = 0;
    // The name decision for the owner (`owner` 0) or co-owner (1) of `control`.
    virtual void DecideName(const QString& control, int owner) = 0;
    // The administrative-flags dialog: 0 nothing (or cancelled), 1 clear the
    // flags only, 2 clear them and process the flagged deal; for 1 and 2
    // `controlNumber` is the number entered for the new admin-flags deal.
    virtual int AdminFees(const QString& feeCents, const QString& flagCount, QString& controlNumber) = 0;
};

// The registered decisions (the dialogs when none is registered).
TransmitDecisions& transmitDecisions();
// Registers `decisions` (not owned); nullptr restores the dialogs.
void setTransmitDecisions(TransmitDecisions* decisions);

// Answers from queues and records each question; writes the reply row exactly
// as the dialogs do for the answer given. Unqueued answers: commit false,
// address "DMV", name "DMV", admin fees 0.
class ScriptedTransmitDecisions : public TransmitDecisions {
public:
    struct NameAnswer {
        bool useEntered = false;
        int reason = -1; // 0 Correction, 1 Divorce, 2 Married, 3 Add Name; -1 none
    };
    struct AdminAnswer {
        int choice = 0;
        QString control;
    };

    bool CommitPreliminary(const QString& control, bool feeEstimateOnly) override;
    void DecideAddress(const QString& control) override;
    void DecideName(const QString& control, int owner) override;
    int AdminFees(const QString& feeCents, const QString& flagCount, QString& controlNumber) override;

    QList<bool> commits;
    QList<bool> addressUseEntered;
    QList<NameAnswer> names;
    QList<AdminAnswer> admin;

    // What was asked, in order: "commit A1", "fee A1", "address A1",
    // "name A1 0", "admin 2 1500".
    QList<QString> asked;
};
