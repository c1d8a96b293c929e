#pragma once

#include "core/forms/loader/LoaderRow.h"
#include "core/forms/loader/TLoader.h"
#include "entry/model/fields/DealBinding.h"

#include <QObject>
#include <array>

class EntryHooks;
class FieldModel;

// The ten loaders of the entry form over a field model, built from the
// binding rows (DealBinding). Items marked "events" move their value through
// the page's handlers registered in EntryHooks (looked up when the item
// runs), else by the plain copy.
//
// loadDeal/saveDeal run the loaders of a deal type in the form's order:
// load: primary, then for a title loader the secondary loader and ldrLessee,
// then Regt2Loader. save: for a title loader the secondary loader and
// ldrLessee first (they are saved from the primary's before-save), then the
// primary, then Regt2Loader; so where two controls write one field the
// primary's control wins when both changed.
class DealLoaders : public QObject {
    Q_OBJECT
public:
    DealLoaders(FieldModel& model, EntryHooks* hooks, QObject* parent = nullptr);

    TLoader* loader(LoaderId id) const { return loaders_[size_t(id)]; }
    // The rows the loaders work on (not owned): the deal row and its Regt2 row.
    void setRows(LoaderRow* regt, LoaderRow* regt2);

    void loadDeal(const QString& plateTagCode);
    void saveDeal(const QString& plateTagCode);

private:
    FieldModel& model_;
    EntryHooks* hooks_;
    std::array<TLoader*, LoaderCount> loaders_{};
};
