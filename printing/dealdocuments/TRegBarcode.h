#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

struct zint_symbol;

// The PDF417 symbol of the 2011 registration certificate, drawn by zint.
//
// The certificate creates one barcode object when its run starts, draws the
// AAMVA text of every row through it and frees it when the run is over (the
// destructor frees it on every other path). Drawing reports failure with the
// encoder's reason, so the certificate can print without the picture.
//
// Symbol settings, fixed here for every certificate:
// - error correction level 5: the AAMVA card standard asks for at least
//   level 3 and recommends 5, so a scratched certificate still reads;
// - 13 data columns: a registration text of about 370 bytes gives about
//   29 rows; at the 0.010 inch module of the form that is 2.9 by 0.9 inch,
//   inside the 3.0 by 1.2 inch box at the top of the certificate;
// - binary input: the text's bytes are encoded as they are (the control
//   characters of the AAMVA header included).
class TRegBarcode {
public:
    static constexpr int EccLevel = 5;
    static constexpr int Columns = 13;

    TRegBarcode() = default;
    ~TRegBarcode() { Free(); }
    TRegBarcode(const TRegBarcode&) = delete;
    TRegBarcode& operator=(const TRegBarcode&) = delete;

    // Makes the barcode object (freeing one made before); false when the
    // encoder cannot make one or its library is missing (Draw then says so).
    bool Create();
    bool valid() const { return symbol_ != nullptr; }
    // Encodes `data` into `modules` (1-bit, one pixel a module, black the
    // dark modules). False with `error` set when there is no object or the
    // text cannot be encoded (too long for a PDF417 symbol); `modules` is
    // then null.
    bool Draw(const QByteArray& data, QImage& modules, QString& error);
    // Frees the object; nothing when there is none.
    void Free();

private:
    zint_symbol* symbol_ = nullptr;
    QString missing_; // why the barcode library could not be loaded
};
