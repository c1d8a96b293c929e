#pragma once

struct DealSnapshot;
class EntryHooks;
class FieldModel;

// What the units of a deal's pages work on: the form's fields, the shown
// deal's snapshot and the form's named hook points.
struct DealFields {
    FieldModel* model = nullptr;
    DealSnapshot* snapshot = nullptr;
    EntryHooks* hooks = nullptr;

    void bind(FieldModel& m, DealSnapshot& s, EntryHooks& h) {
        model = &m;
        snapshot = &s;
        hooks = &h;
    }
};
