/*
 * Stores the pages' handlers by field, or by loader and field, and runs them when the model
 * signals an event. Lookups happen at the time of the call, so pages may register after attach.
 * Where nothing is registered, lists fall back to the registry's items and events pass silently.
 */
#include "entry/model/fields/EntryHooks.h"

#include "entry/model/fields/FieldModel.h"

EntryHooks::EntryHooks(QObject* parent) : QObject(parent) {
    // The Admin Flags tag-type box is filled from the shared tag-type list
    // once the plate page supplies it.
    setListBuilder(FieldId::mcbAFTagType, [this](FieldModel& model, FieldId id) {
        if (tagTypeList)
            model.setItems(id, tagTypeList());
    });
}

void EntryHooks::buildList(FieldModel& model, FieldId id) const {
    const auto it = builders_.constFind(int(id));
    if (it != builders_.cend() && *it) {
        (*it)(model, id);
        return;
    }
    model.setItems(id, ControlRegistry::def(id).items);
}

void EntryHooks::setLoaderEvents(LoaderId loader, FieldId id, LoaderItemEvents events) {
    // Packs both ids into one int, unique while field ids stay below FieldCount: loader 2 with
    // field 5 gives 2 * FieldCount + 5.
    loaderEvents_[int(loader) * FieldCount + int(id)] = std::move(events);
}

// The pointer leads into the hash, so use it at once; a later setLoaderEvents may invalidate it.
const EntryHooks::LoaderItemEvents* EntryHooks::loaderEvents(LoaderId loader, FieldId id) const {
    const auto it = loaderEvents_.constFind(int(loader) * FieldCount + int(id));
    return it == loaderEvents_.cend() ? nullptr : &*it;
}

void EntryHooks::run(const HandlerMap& map, FieldModel& model, FieldId id) {
    const auto it = map.constFind(int(id));
    if (it == map.cend())
        return;
    const QList<FieldHandler> handlers = *it; // a handler may register more
    for (const FieldHandler& h : handlers)
        if (h)
            h(model, id);
}

// Call once per model, since a second call would run every handler twice per event.
void EntryHooks::attach(FieldModel& model) {
    FieldModel* m = &model;
    connect(m, &FieldModel::fieldExited, this, [this, m](FieldId id) { runExit(*m, id); });
    connect(m, &FieldModel::fieldEntered, this, [this, m](FieldId id) { runEnter(*m, id); });
    connect(m, &FieldModel::changeEvent, this, [this, m](FieldId id, ChangeOrigin) { runChange(*m, id); });
    connect(m, &FieldModel::listOpening, this, [this, m](FieldId id) { run(dropDown_, *m, id); });
}
