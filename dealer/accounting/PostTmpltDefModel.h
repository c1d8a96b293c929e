#pragma once

#include "platform/db/Table.h"

#include <QString>
#include <QStringList>
#include <array>

class TdmdAI;

// The rules of the posting template definition editor, without a screen.
//
// The model mirrors the editor's entry boxes (`text`/`setText`), works on the
// element table `AIPostTmpltDef` of the active company through one db::Table
// cursor, and decides which boxes are enabled and which required ones are
// still empty (yellow). The form binds its widgets to it: a box's change calls
// setText and then EnableControls, leaving a box calls the box's exit rule.
//
// Every write goes through the table layer: a row another station changed
// meanwhile is refused and re-read (the message says so), a sequence number
// another station took first ends in the key violation message with nothing
// written. The editor is modal and one at a time, so its state lives here.
class PostTmpltDefModel {
public:
    enum Box { TemplateUse, DisplayDesc, RecSource, FieldNo, StartPos, EndPos, DataFormat, OutputValue,
               Characteristics, BoxCount };

    struct BoxState {
        bool enabled = false;
        bool required = false; // enabled and missing: painted yellow, label bold
    };
    using States = std::array<BoxState, BoxCount>;

    explicit PostTmpltDefModel(TdmdAI& module);
    ~PostTmpltDefModel();

    // The component name a box is known by (MissingControl).
    static QString BoxName(Box b);

    // ---- pure rules ------------------------------------------------------------
    static bool FieldNumberValid(const QString& fieldNo);
    static QString AmountOutputText(const QString& text);
    // The data formats offered for a template use (display text).
    static QStringList DataFormats(const QString& templateUse);
    // "" and "1".."90".
    static QStringList StartPositions();
    // The end list and the end selected after a start position is chosen.
    struct EndChoice {
        QStringList items;
        QString selected;
    };
    static EndChoice EndPositions(const QString& start, const QString& storedEnd, bool startEnabled);
    // The 17 template-use texts in table order.
    static QStringList TemplateUses();
    // Characters the host transfer format cannot carry; empty when the text is
    // fine, else the reason to show.
    static QString RefusedCharacters(const QString& text);

    // ---- table and boxes --------------------------------------------------------
    // Opens the element table in DisplayDescriptionIndex order on its first row.
    void Open();
    void Close();
    db::Table& table() { return table_; }
    // Re-reads the boxes from the current row (after a move in the grid).
    void Load();
    bool IsProtected() const;
    // Before the cursor moves to another row: a new row nothing was written
    // to yet is dropped (it has no SeqNo to be posted with).
    void LeaveRow();
    // Version and HostVersion of the version-control row (SeqNo 1).
    QString Version() const;
    QString HostVersion() const;
    bool Inserting() const;

    QString text(Box b) const { return texts_[b]; }
    // A box's text changed on the screen (nothing is written). Text boxes
    // refuse the characters of RefusedCharacters: false, text unchanged.
    bool setText(Box b, const QString& value);

    // Enabling and marking; fills MissingControl.
    States EnableControls();
    const States& states() const { return states_; }
    QString MissingControl() const { return missingControl_; }
    bool Complete() const { return missingControl_.isEmpty(); }
    bool DefinitionChanged() const { return definitionChanged_; }
    // The last write was refused (conflict or key violation) and re-read.
    QString lastError() const { return lastError_; }

    // ---- the boxes' exit rules ----------------------------------------------------
    // cbDefTmpltUseExit; false when "Qualifier" was refused (the box shows the
    // stored use again).
    bool TemplateUseExit();
    void DisplayDescExit();
    void OutputValueEnter() { DefaultOutputValue(); }
    void OutputValueExit();
    void CharacteristicsExit();
    void RecSourceExit();
    void FieldNoExit();
    // The end positions to offer once the start position was left.
    EndChoice StartPosExit();
    void EndPosExit();
    // The list to offer on entering the data format box.
    QStringList DataFormatEnter();
    void DataFormatExit();

    // DefaultOutputValue: a fixed output value from the display description.
    void DefaultOutputValue();
    // Writes one field of the current row and posts (a new row gets NextSeqNo).
    bool PostDefinitionField(const QString& field, const QVariant& value);

    // ---- buttons -------------------------------------------------------------
    // Entering Add: false (error shown) when the element is incomplete; else a
    // pending change is stamped.
    bool AddEnter();
    // Add: a new row (nothing written until its first box is left).
    bool Add();
    // Delete under the rules (in use, version row, protected, confirmation).
    // True when a row was deleted.
    bool Delete();
    // OK: stamps a pending change.
    void Ok();
    // Whether the editor may close (error shown when not).
    bool CloseQuery();

private:
    bool postRow();
    void storeTemplateUse();
    // On leaving a box: its text goes to the definition's column when it
    // differs from the stored value (empty text as null); not when protected.
    void postChangedText(const QString& column, Box box);
    void fail(const QString& text);
    QString field(const QString& name) const;

    TdmdAI& ai_;
    db::Table table_;
    std::array<QString, BoxCount> texts_;
    States states_{};
    QString missingControl_;
    bool definitionChanged_ = false;
    QString lastError_;
};
