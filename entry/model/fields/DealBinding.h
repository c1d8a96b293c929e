#pragma once

#include "entry/model/fields/ControlRegistry.h"

#include <QList>
#include <QString>
#include <span>

// The ten loaders of the entry form. Every one works on the deal row
// (Regt) except Regt2Loader (Regt2).
enum class LoaderId {
    RegTitleLoader,
    RegTitle60dayTempTagLoader,
    ldrRegTitle,
    ldrLessee,
    Regt2Loader,
    RegDuplicateTitleLoader,
    RegRenewalLoader,
    ldrAF,
    ldrSILoader,
    ldrAddCh,
    Count
};
constexpr int LoaderCount = int(LoaderId::Count);

// One loader item: the control, the deal field it edits and whether the item
// has item events (the value is moved by a page's handler, EntryHooks).
struct BindingRow {
    LoaderId loader;
    FieldId control;
    const char* field;
    bool events;
};

// The deal field binding of the entry form as constant data: which control
// edits which field in which loader, in each loader's item order. Many
// fields carry a meaning that differs from their name (VehicleClass holds
// the special-processing code, ExtraTax the use type ...); the rows are that
// meaning.
class DealBinding {
public:
    static std::span<const BindingRow> rows();
    static QList<BindingRow> rowsOf(LoaderId loader);
    static QString loaderName(LoaderId loader);
    // True for the loader on Regt2.
    static bool onRegt2(LoaderId loader) { return loader == LoaderId::Regt2Loader; }
    // The two title loaders, which also load and save the secondary loader and ldrLessee.
    static bool isTitleLoader(LoaderId loader) {
        return loader == LoaderId::RegTitleLoader || loader == LoaderId::RegTitle60dayTempTagLoader;
    }

    // The loaders of a deal type (PlateTagCode): LR duplicate title, AF admin
    // flags, SR/SW/ST/SS/D renewal, X/XI temporary tag with ldrRegTitle, SI
    // safety inspection, MA address change (both), any other the title loader
    // with ldrRegTitle. A type with no secondary loader answers LoaderId::Count.
    static LoaderId primaryLoaderFor(const QString& plateTagCode);
    static LoaderId secondaryLoaderFor(const QString& plateTagCode);

    // The width of the deal field a control edits through a plain loader
    // item (the narrowest when several loaders bind it): more typed into
    // the box would be cut when the deal is saved. 0 for a control without
    // such an item.
    static int fieldWidth(FieldId control);

    // The most characters the clerk may type into a box: what keeps its
    // text in the deal. That is the field of its plain loader item; for a
    // box whose text the form's own handlers move (an item's events, the
    // deal's snapshot) the width of what keeps it there; for a VIN its 17
    // characters, never more than its field. 0 for a box that takes no
    // typing of its own (a date, an amount, a list pick) or keeps nothing.
    static int boxWidth(FieldId control);
    // The boxes that take typed text but keep an item of their list: what
    // is kept is the picked item's code, never the typed text itself (the
    // correction-certificate kinds).
    static bool keepsListCode(FieldId control);
};
