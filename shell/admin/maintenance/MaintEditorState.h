#pragma once

#include <QString>
#include <functional>

// The common state of the maintenance editors (company, owner, lienholder,
// insurer): whether the form holds unsaved changes, whether it edits a record
// that does not exist yet, and which toolbar buttons that allows.
class MaintEditorState {
public:
    struct Buttons {
        bool newRecord = true;
        bool save = false;
        bool cancel = false;
        bool remove = true;
        bool exit = true;
        bool operator==(const Buttons&) const = default;
    };

    // A record was loaded into the form (or loaded again on Cancel).
    void Loaded() { modified_ = false; newMode_ = false; }
    // The user changed a field; changes made by loading do not count.
    void Changed() { if (!loading_) modified_ = true; }
    // A New: the form is empty for a new record; `markModified` for the
    // editors whose New counts as a change (company, owner, insurer).
    void StartNew(bool markModified) { newMode_ = true; modified_ = markModified; }
    // A save wrote the record.
    void Saved() { modified_ = false; newMode_ = false; }
    // While loading, field changes are not counted.
    void SetLoading(bool loading) { loading_ = loading; }
    bool Loading() const { return loading_; }

    bool Modified() const { return modified_; }
    bool NewMode() const { return newMode_; }
    // Closing the editor while modified saves first.
    bool SaveOnClose() const { return modified_; }

    // The toolbar: while modified New and Delete are off, Cancel on, and Save
    // on exactly when every field is valid; while not modified Delete follows
    // `deleteAllowed` (the table has rows / is not inserting).
    Buttons ButtonsFor(bool allValid, bool deleteAllowed) const;

private:
    bool modified_ = false;
    bool newMode_ = false;
    bool loading_ = false;
};

// The lien code rules of the lienholder editor: the code of the lienholder
// being edited (remembered), and the new-lienholder mode.
class LienCodeRules {
public:
    enum class Leave {
        TooShort,      // "Lien code should not be less than 5", focus back
        Unchanged,     // the remembered code: nothing to do
        NewCode,       // unknown code: it becomes the remembered one
        LoadExisting,  // load the lienholder of that code
        AskCancel,     // ask CancelQuestion() first; Yes: load, No: restore
    };
    enum class SaveCheck { TooShort, Duplicate, Ok };

    static constexpr int MinLength = 5;
    using Exists = std::function<bool(const QString& code)>;

    // A row was loaded: its code is remembered; an empty code means a new lienholder.
    void Loaded(const QString& code);
    // New: nothing remembered, new-lienholder mode.
    void StartNew();
    // The code box is left with `typed`; `exists` searches every lienholder.
    Leave LeaveCode(const QString& typed, const Exists& exists, bool modified);
    // The question asked before loading another lienholder over changes.
    QString CancelQuestion() const;
    // The answer to the question: Yes loads the other lienholder.
    // After a load (LoadExisting or a Yes): that code is remembered.
    void LoadedExisting(const QString& code);
    // The check at save: short codes, and a whole-number code other than 0
    // already used by another lienholder.
    SaveCheck CheckSave(const QString& code, const Exists& exists) const;
    void Saved(const QString& code);

    const QString& Remembered() const { return remembered_; }
    bool NewLienholder() const { return newMode_; }

private:
    QString remembered_;
    bool newMode_ = false;
};
