#pragma once

#include "printing/hub/TPrintoutForm.h"
#include "printing/dealdocuments/TempTagRules.h"

#include <QImage>
#include <QStringList>

// The temporary tags and in-transit tags (report kinds 27-30): one form,
// shaped by its variant, one deal a page on landscape letter stock. The upper
// part is the cardboard tag (vehicle line, the state's letters, the plate,
// the expiry white on a black bar and the tag line); under the cut line the
// certificate that stays with the vehicle (vehicle and owner box, the dealer
// box of the 60-day tags, the insurance certification and the signature
// boxes).
//
// A run loads the colour table ("VehColor.txt" in the TBLS folder; missing,
// the run fails) and the make table at its start and frees them after
// printing and after preview. A value wider than its place is clipped at its
// edge.
class TqrpTempTag : public TPrintoutForm {
public:
    TqrpTempTag(TdmReport& hub, const TempTagRules::TagVariant& variant);

    const TempTagRules::TagVariant& variant() const { return variant_; }
    // The run's tables (empty outside a run).
    const QStringList& colorTable() const { return colors_; }
    const QStringList& makeTable() const { return makes_; }
    bool lease() const { return lease_; }

    // The picture of the state and the card: a site's own picture of this
    // name in the data root's "FormPictures" folder, else a drawn sample.
    // `missing` tells whether the sample was used.
    static QImage FormPicture(const QString& fileName, bool* missing = nullptr);

private:
    // Places the elements of the form's band.
    class Elements;

    QString field(const char* name) const;
    TempTagRules::OwnerColumns ownerColumns() const;
    static QString dealerName();
    QString expiryText() const;
    // The make as the variant prints it; the body code of a motorcycle.
    QString makeText() const;
    QString motorcycleBody() const;

    // The page from the top: the tag, the cut line, the certificate's boxes.
    void build();
    void addTag(const Elements& e, const QImage& statePicture);
    void addCutLine(const Elements& e, double cut, const QImage& statePicture);
    void addVehicleAndOwnerBox(const Elements& e, double top);
    void addDealerAndInsuranceBox(const Elements& e, double top);
    void addSignatures(const Elements& e, double sig);

    const TempTagRules::TagVariant& variant_;
    QStringList colors_;
    QStringList makes_;
    bool lease_ = false;
    bool samplePicture_ = true; // no site picture: logged once a run
};

// Kind 27: the 60-day temporary tag of an automobile.
class Tqrp60dayTempTagAuto : public TqrpTempTag {
public:
    explicit Tqrp60dayTempTagAuto(TdmReport& hub);
};
// Kind 28: the 60-day temporary tag of a motorcycle.
class Tqrp60dayTempTagMC : public TqrpTempTag {
public:
    explicit Tqrp60dayTempTagMC(TdmReport& hub);
};
// Kind 29: the 14-day in-transit tag of an automobile.
class TqrpInTransitAuto : public TqrpTempTag {
public:
    explicit TqrpInTransitAuto(TdmReport& hub);
};
// Kind 30: the 14-day in-transit tag of a motorcycle.
class TqrpInTransitMC : public TqrpTempTag {
public:
    explicit TqrpInTransitMC(TdmReport& hub);
};
