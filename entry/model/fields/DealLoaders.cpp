/*
 * Turns the constant binding rows into one TLoader per LoaderId and runs the ones a deal type
 * needs. The constructor stores each loader at the index of its id, and every later lookup relies
 * on that. Items are created once, while setRows can point the loaders at other rows at any time;
 * it must come before loadDeal or saveDeal, because event items read straight from the loader's
 * row.
 */
#include "entry/model/fields/DealLoaders.h"

#include "entry/model/fields/EntryHooks.h"
#include "entry/model/fields/FieldModel.h"

DealLoaders::DealLoaders(FieldModel& model, EntryHooks* hooks, QObject* parent)
    : QObject(parent), model_(model), hooks_(hooks) {
    for (int i = 0; i < LoaderCount; ++i) {
        auto* l = new TLoader(this);
        l->setObjectName(DealBinding::loaderName(LoaderId(i)));
        loaders_[size_t(i)] = l;
    }
    for (const BindingRow& r : DealBinding::rows()) {
        TLoader* l = loaders_[size_t(r.loader)];
        TLoaderControlItem* item = l->Add(model_.control(r.control), QString::fromLatin1(r.field));
        if (!r.events || !hooks_)
            continue;
        const LoaderId loaderId = r.loader;
        const FieldId fieldId = r.control;
        EntryHooks* hooks = hooks_;
        FieldModel* m = &model_;
        // The closure runs long after the constructor and holds plain pointers, so the hooks and
        // the model must outlive the loaders. A registered onLoad replaces the copy into the
        // control entirely.
        item->OnLoad = [hooks, m, loaderId, fieldId](TLoader* sender, EntryControl* control, const QString& field) {
            const QString value = sender->row()->fieldText(field);
            const EntryHooks::LoaderItemEvents* ev = hooks->loaderEvents(loaderId, fieldId);
            if (ev && ev->onLoad)
                ev->onLoad(*m, fieldId, value);
            else if (control)
                control->setDisplayValue(value);
        };
        // With neither a handler nor a control there is no value to take, so the item is skipped
        // and the stored field stays as it is.
        item->OnSaveEx = [hooks, loaderId, fieldId](TLoader* sender, EntryControl* control, QString& newValue,
                                                    bool& save) {
            const EntryHooks::LoaderItemEvents* ev = hooks->loaderEvents(loaderId, fieldId);
            if (ev && ev->onSaveEx)
                ev->onSaveEx(sender, control, newValue, save);
            else if (control)
                newValue = control->storageValue();
            else
                save = false;
        };
    }
}

void DealLoaders::setRows(LoaderRow* regt, LoaderRow* regt2) {
    for (int i = 0; i < LoaderCount; ++i)
        loaders_[size_t(i)]->setRow(DealBinding::onRegt2(LoaderId(i)) ? regt2 : regt);
}

void DealLoaders::loadDeal(const QString& code) {
    const LoaderId primary = DealBinding::primaryLoaderFor(code);
    loader(primary)->Load();
    if (DealBinding::isTitleLoader(primary)) {
        // Asked only for title loaders: other types may answer LoaderId::Count, which is 10, one
        // past the last index (9) of loaders_.
        loader(DealBinding::secondaryLoaderFor(code))->Load();
        loader(LoaderId::ldrLessee)->Load();
    }
    loader(LoaderId::Regt2Loader)->Load();
}

void DealLoaders::saveDeal(const QString& code) {
    const LoaderId primary = DealBinding::primaryLoaderFor(code);
    if (DealBinding::isTitleLoader(primary)) {
        loader(DealBinding::secondaryLoaderFor(code))->Save();
        loader(LoaderId::ldrLessee)->Save();
    }
    loader(primary)->Save();
    loader(LoaderId::Regt2Loader)->Save();
}
