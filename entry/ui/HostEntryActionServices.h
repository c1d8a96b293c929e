#pragma once

#include "entry/model/actions/EntryActionServices.h"

class QWidget;

// The entry form's actions over the host layer: the inventory and report
// seams, THost, the state forms, "New Transaction" and the two back-out
// dialogs, shown over `owner`.
class HostEntryActionServices : public EntryActionServices {
public:
    explicit HostEntryActionServices(QWidget* owner) : owner_(owner) {}

    void setItemStatus(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                       const QString& reasonCode, const QString& controlId, const QDateTime& when) override;
    void setItemStatusQuiet(QChar newStat, int& detailId, const QString& serial, const QString& tagCode,
                            const QString& reasonCode, const QString& controlId, const QDateTime& when) override;
    void releaseDealItems(int plateId, int stickerId, int unstickerId, int otherId,
                          const QString& controlId) override;
    bool transmit(QStringList& controls) override;
    void printDeal(const QString& control, int kind, int output) override;
    bool stateFormsInstalled() const override;
    void printForms(const QString& companyTable, const QString& regTable, int remaining,
                    const QString& control) override;
    NewDeal newRegistration() override;
    BackoutChoice registrationBackout(bool showDisposition, bool preCutover) override;
    bool salvageCertificateBackout() override;

    // The report query of a print: the deal by a bound control number.
    static const char* const DealQuery;

private:
    QWidget* owner_;
};
