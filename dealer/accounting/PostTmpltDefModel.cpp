/*
 * Keeps the editor's box texts in step with one row of the element table. Load copies the row into
 * texts_, the screen changes texts_, and a box's exit rule compares its text with the stored field
 * and writes a difference through PostDefinitionField, which posts the row at once. Each
 * successful post or deletion sets definitionChanged_, and Ok, AddEnter or Close turns that into a
 * single version stamp. EnableControls works out from texts_ which boxes are open and which are
 * missing, so it has to run after a text changes and before Complete is asked.
 */
#include "dealer/accounting/PostTmpltDefModel.h"

#include "dealer/accounting/TdmdAI.h"
#include "platform/UiServices.h"
#include "platform/db/Database.h"

namespace {

const QString kQualifier = QStringLiteral("Qualifier");
const QString kAmount = QStringLiteral("Amount");
const QString kDate = QStringLiteral("Date");
const QString kAllRequired = QStringLiteral("All required fields must be entered.");

// The table field behind each box (the template use is the ElementType code).
const char* const kFields[] = {"ElementType", "DisplayDescription", "RecSourceID", "RecFieldNo", "StartPos",
                               "EndPos",      "DataConversion",     "ConstantText", "Characteristics"};

QVariant nullWhenEmpty(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

} // namespace

PostTmpltDefModel::PostTmpltDefModel(TdmdAI& module) : ai_(module) {}

// Close may still post a row and stamp the version through ai_, so the module must outlive this
// model.
PostTmpltDefModel::~PostTmpltDefModel()
{
    Close();
}

QString PostTmpltDefModel::BoxName(Box b)
{
    static const char* const names[] = {"cbDefTmpltUse",    "dbeDefDisplayDesc", "dbcDefRecSrc",
                                        "dbeDefFieldNo",    "dbcDefStartPos",    "dbcDefEndPos",
                                        "dbcDefDataFormat", "dbeDefOutputValue", "dbeDefCharacteristics"};
    return QString::fromLatin1(names[b]);
}

// Needs exactly one dot with at least one character before it, no leading zero and digits
// everywhere else: "12.3" passes, while "12", ".5", "0.5" and "1.2.3" fail.
bool PostTmpltDefModel::FieldNumberValid(const QString& fieldNo)
{
    const int dot = fieldNo.indexOf('.');
    if (dot <= 0 || fieldNo.startsWith('0')) return false;
    for (int i = 0; i < fieldNo.size(); ++i)
        if (i != dot && !fieldNo[i].isDigit()) return false;
    return true;
}

// Keeps the digits only, puts a dot before the last two and moves a leading or trailing minus to
// the front: "1,234.50-" gives "123450", then "-1234.50". A text with neither digits nor such a
// minus gives an empty result. The qMax keeps the insert position from going negative on a single
// digit.
QString PostTmpltDefModel::AmountOutputText(const QString& text)
{
    const QString sign = (text.startsWith('-') || text.endsWith('-')) ? QStringLiteral("-") : QString();
    QString digits;
    for (const QChar c : text)
        if (c >= '0' && c <= '9') digits += c;
    if (!digits.isEmpty()) digits.insert(qMax(0, digits.size() - 2), '.');
    return sign + digits;
}

QStringList PostTmpltDefModel::DataFormats(const QString& templateUse)
{
    if (templateUse == kDate)
        return {"",         "mmddyy",   "mmddyyyy", "yymmdd",     "yyyymmdd",
                "mm/dd/yy", "mm-dd-yy", "mm/dd/yyyy", "mm-dd-yyyy"};
    if (templateUse == kAmount) return {"", "*100", "/100"};
    return {};
}

QStringList PostTmpltDefModel::StartPositions()
{
    QStringList list{QString()};
    for (int i = 1; i <= 90; ++i) list << QString::number(i);
    return list;
}

// An end that is empty or lies before the start is raised to the start: start "5" with stored end
// "3" selects "5" and offers "5" to "90", while a stored "12" stays selected. With no start, or
// with the start box disabled, both the list and the selection come back empty.
PostTmpltDefModel::EndChoice PostTmpltDefModel::EndPositions(const QString& start, const QString& storedEnd,
                                                            bool startEnabled)
{
    EndChoice c;
    const int n = start.toInt();
    QString end = storedEnd;
    if (!start.isEmpty() && (end.isEmpty() || end.toInt() < n)) end = QString::number(n);
    if (start.isEmpty()) end.clear();
    if (startEnabled && !start.isEmpty() && n >= 1) {
        for (int i = n; i <= 90; ++i) c.items << QString::number(i);
        c.selected = end;
    }
    return c;
}

QStringList PostTmpltDefModel::TemplateUses()
{
    QStringList texts;
    for (const QString& code : TdmdAI::ElementTypeCodes()) texts << TdmdAI::ElementTypeText(code);
    return texts;
}

QString PostTmpltDefModel::RefusedCharacters(const QString& text)
{
    for (const QChar c : text)
        if (c == '@' || c == '^' || c == '\r' || c == '\n')
            return QStringLiteral("The characters \"@\" and \"^\" and line breaks cannot be entered: the "
                                  "transfer of the templates to the host uses them as separators.");
    return {};
}

void PostTmpltDefModel::Open()
{
    ai_.CreateMissingTable(TdmdAI::Tbl::Def);
    table_.setDatabase(db::Database::dbCompany());
    table_.setTableName(TdmdAI::TableName(TdmdAI::Tbl::Def));
    table_.open();
    table_.setIndexName(QStringLiteral("DisplayDescriptionIndex"));
    table_.first();
    Load();
}

void PostTmpltDefModel::Close()
{
    // Returning here lets the destructor call Close again after an explicit one.
    if (!table_.active()) return;
    // A row still being inserted is dropped, whereas a begun edit is posted, which may set
    // definitionChanged_ for the stamp below.
    if (table_.state() == db::DataSetState::Insert) table_.cancel();
    else if (table_.state() == db::DataSetState::Edit) postRow();
    // However the editor is closed, posted changes get their version stamp,
    // or the next posting would not send them to the host.
    Ok();
    table_.close();
}

QString PostTmpltDefModel::field(const QString& name) const
{
    // A row being inserted is read without asking isEmpty, so a new element's fields can be read
    // even when the table has no stored rows.
    if (!table_.active() || (table_.state() != db::DataSetState::Insert && const_cast<db::Table&>(table_).isEmpty()))
        return {};
    return table_[name].asString();
}

void PostTmpltDefModel::Load()
{
    // kFields follows the order of the Box enum, so a box's number finds its column. A new box
    // needs its entry at the same place there and in BoxName.
    for (int b = 0; b < BoxCount; ++b) texts_[b] = field(QString::fromLatin1(kFields[b]));
    // The column holds a code but the box shows its text. The rules compare the text, for example
    // with "Amount", so the translation must come before EnableControls.
    texts_[TemplateUse] = TdmdAI::ElementTypeText(texts_[TemplateUse]);
    EnableControls();
}

bool PostTmpltDefModel::IsProtected() const
{
    // A new row, an empty table and a closed one count as unprotected, which leaves the template
    // use box open for a first entry.
    if (!table_.active() || table_.state() == db::DataSetState::Insert || const_cast<db::Table&>(table_).isEmpty())
        return false;
    return table_["Protected"].asBoolean();
}

void PostTmpltDefModel::LeaveRow()
{
    if (Inserting() && table_["SeqNo"].isNull()) table_.cancel();
}

QString PostTmpltDefModel::Version() const
{
    return db::Database::dbCompany().scalar("select Version from AIPostTmpltDef where SeqNo = 1").toString();
}

QString PostTmpltDefModel::HostVersion() const
{
    return db::Database::dbCompany().scalar("select HostVersion from AIPostTmpltDef where SeqNo = 1").toString();
}

bool PostTmpltDefModel::Inserting() const
{
    return table_.active() && table_.state() == db::DataSetState::Insert;
}

bool PostTmpltDefModel::setText(Box b, const QString& value)
{
    if ((b == DisplayDesc || b == OutputValue || b == Characteristics) && !RefusedCharacters(value).isEmpty())
        return false;
    texts_[b] = value;
    return true;
}

// The boxes open in a chain: the template use opens the description, both together open the record
// source, the source opens the field number, and that opens the positions. The output value is
// open only while no source is chosen. On a protected row all boxes are disabled, so none is
// marked and the row counts as complete.
PostTmpltDefModel::States PostTmpltDefModel::EnableControls()
{
    const bool p = IsProtected();
    const QString& use = texts_[TemplateUse];
    const bool filled = !use.isEmpty() && !texts_[DisplayDesc].isEmpty();
    States s{};
    s[TemplateUse].enabled = !p;
    s[DisplayDesc].enabled = !use.isEmpty() && !p;
    s[RecSource].enabled = filled && !p;
    s[FieldNo].enabled = !texts_[RecSource].isEmpty() && !p;
    s[StartPos].enabled = s[EndPos].enabled = !texts_[FieldNo].isEmpty() && !p;
    s[DataFormat].enabled = filled && !p && (use == kAmount || use == kDate);
    s[OutputValue].enabled = texts_[RecSource].isEmpty() && s[RecSource].enabled && !p;
    s[Characteristics].enabled = filled && !p;

    missingControl_.clear();
    // A disabled box is never marked. Each mark overwrites the name before it, so the last missing
    // box is the one reported: field number "12" with start "5" and no end marks both boxes and
    // leaves "dbcDefEndPos".
    auto mark = [&](Box b, bool missing) {
        if (!s[b].enabled || !missing) return;
        s[b].required = true;
        missingControl_ = BoxName(b);
    };
    // "Qualifier" counts as no choice, so an unprotected row with that use stays incomplete.
    mark(TemplateUse, use.isEmpty() || use == kQualifier);
    mark(DisplayDesc, texts_[DisplayDesc].isEmpty());
    mark(FieldNo, texts_[FieldNo].isEmpty() || !FieldNumberValid(texts_[FieldNo]));
    mark(EndPos, texts_[EndPos].isEmpty() && !texts_[StartPos].isEmpty());
    // Without a record source the element needs a fixed output value in its place.
    mark(OutputValue, texts_[OutputValue].isEmpty() && !s[FieldNo].enabled);
    states_ = s;
    return s;
}

void PostTmpltDefModel::fail(const QString& text)
{
    plat::ui().showMessage(text, plat::MsgIcon::Error);
}

bool PostTmpltDefModel::postRow()
{
    try {
        // A new row gets its number only now, just before the post; until then its null SeqNo
        // tells LeaveRow that nothing was written.
        if (table_["SeqNo"].isNull()) table_["SeqNo"].setAsInteger(ai_.NextSeqNo());
        table_.post();
        // Set only after the post succeeded, so a refused write alone causes no version stamp.
        definitionChanged_ = true;
        lastError_.clear();
        return true;
    } catch (const db::Error& e) {
        lastError_ = e.message();
        // The pending change has to be dropped before Load, which then puts the row's own values
        // back into the boxes in place of the refused text.
        if (table_.state() != db::DataSetState::Browse) table_.cancel();
        fail(e.message());
        Load();
        return false;
    }
}

// Writes one field and posts the whole row immediately, so a rule that changes several fields
// posts several times. False means that the row is protected or the write was refused; after a
// refusal the boxes have been reloaded.
bool PostTmpltDefModel::PostDefinitionField(const QString& name, const QVariant& value)
{
    if (IsProtected()) return false;
    try {
        // A row begun by Add is already in insert state and takes the value directly. Only a
        // browsing table has to be put into edit, or given its first row when it is empty.
        if (table_.state() == db::DataSetState::Browse) {
            if (table_.isEmpty()) table_.append();
            else table_.edit();
        }
        table_[name].setValue(value);
    } catch (const db::Error& e) {
        lastError_ = e.message();
        if (table_.state() != db::DataSetState::Browse) table_.cancel();
        fail(e.message());
        Load();
        return false;
    }
    return postRow();
}

namespace {
// On a new row no text counts as the same, so leaving a box writes its field even when it is
// empty. The inserting test comes first and spares the field read.
bool sameText(const db::Table& t, const QString& name, const QString& text, bool inserting)
{
    return !inserting && t[name].asString() == text;
}
} // namespace

void PostTmpltDefModel::storeTemplateUse()
{
    // TemplateUses is built from ElementTypeCodes in the same order, so the text's index also
    // finds its code. A text outside the list writes nothing.
    const int i = TemplateUses().indexOf(texts_[TemplateUse]);
    if (i < 0) return;
    const QString code = TdmdAI::ElementTypeCodes()[i];
    if (Inserting() || field("ElementType") != code) PostDefinitionField("ElementType", code);
    const QString use = texts_[TemplateUse];
    // A format must fit the new use: going from Date with "mmddyy" to Amount makes DataFormatEnter
    // clear it, since Amount offers only "*100" and "/100". Other uses have no formats, so a
    // stored one is removed.
    if (use == kAmount || use == kDate) {
        DataFormatEnter();
    } else if (!field("DataConversion").isEmpty()) {
        texts_[DataFormat].clear();
        PostDefinitionField("DataConversion", QVariant());
    }
}

bool PostTmpltDefModel::TemplateUseExit()
{
    if (IsProtected()) return true;
    // An emptied box writes nothing; the stored use stays in the row.
    if (texts_[TemplateUse].isEmpty()) return true;
    if (texts_[TemplateUse] == kQualifier) {
        fail(QStringLiteral("Additional Qualifier Template Uses cannot be entered."));
        texts_[TemplateUse] = TdmdAI::ElementTypeText(field("ElementType"));
        EnableControls();
        return false;
    }
    storeTemplateUse();
    EnableControls();
    return true;
}

void PostTmpltDefModel::postChangedText(const QString& column, Box box)
{
    if (!IsProtected() && !sameText(table_, column, texts_[box], Inserting()))
        PostDefinitionField(column, nullWhenEmpty(texts_[box]));
}

void PostTmpltDefModel::DisplayDescExit()
{
    // The description is posted first because DefaultOutputValue builds on it. If that post is
    // refused, the default starts from the reloaded description.
    postChangedText("DisplayDescription", DisplayDesc);
    DefaultOutputValue();
    EnableControls();
}

// Fills in a value only when both the output value and the record source are empty, so it replaces
// no entered text. For Amount, "Fee 1250" becomes "12.50"; other uses take the description as it
// is, cut to 30 characters.
void PostTmpltDefModel::DefaultOutputValue()
{
    if (IsProtected() || !texts_[OutputValue].isEmpty() || !texts_[RecSource].isEmpty()) return;
    const QString& desc = texts_[DisplayDesc];
    const QString value = texts_[TemplateUse] == kAmount ? AmountOutputText(desc) : desc;
    if (value.isEmpty()) return;
    texts_[OutputValue] = value.left(30);
    PostDefinitionField("ConstantText", texts_[OutputValue]);
    EnableControls();
}

void PostTmpltDefModel::OutputValueExit()
{
    postChangedText("ConstantText", OutputValue);
    EnableControls();
}

// EnableControls is not called here or in DataFormatExit because no box's state depends on these
// two texts.
void PostTmpltDefModel::CharacteristicsExit()
{
    postChangedText("Characteristics", Characteristics);
}

// A record source and a fixed output value exclude each other. Choosing a source clears the output
// value; clearing the source also clears the field number and both positions, which are disabled
// without it.
void PostTmpltDefModel::RecSourceExit()
{
    if (IsProtected()) return;
    if (!texts_[RecSource].isEmpty()) {
        if (Inserting() || field("RecSourceID") != texts_[RecSource])
            PostDefinitionField("RecSourceID", texts_[RecSource].toInt());
        if (!field("ConstantText").isEmpty()) {
            texts_[OutputValue].clear();
            PostDefinitionField("ConstantText", QVariant());
        }
        // The box may hold text that was never stored, so it is emptied even when the column
        // already was.
        texts_[OutputValue].clear();
    } else {
        for (Box b : {RecSource, FieldNo, StartPos, EndPos}) {
            texts_[b].clear();
            if (!field(QString::fromLatin1(kFields[b])).isEmpty())
                PostDefinitionField(QString::fromLatin1(kFields[b]), QVariant());
        }
    }
    EnableControls();
}

void PostTmpltDefModel::FieldNoExit()
{
    if (IsProtected()) return;
    if (!sameText(table_, "RecFieldNo", texts_[FieldNo], Inserting()))
        PostDefinitionField("RecFieldNo", nullWhenEmpty(texts_[FieldNo]));
    // The positions are disabled without a field number, so their texts and stored values go with
    // it.
    if (texts_[FieldNo].isEmpty()) {
        for (Box b : {StartPos, EndPos}) {
            texts_[b].clear();
            if (!field(QString::fromLatin1(kFields[b])).isEmpty())
                PostDefinitionField(QString::fromLatin1(kFields[b]), QVariant());
        }
    }
    EnableControls();
}

PostTmpltDefModel::EndChoice PostTmpltDefModel::StartPosExit()
{
    if (IsProtected()) return {};
    if (!sameText(table_, "StartPos", texts_[StartPos], Inserting()))
        PostDefinitionField("StartPos", nullWhenEmpty(texts_[StartPos]));
    // FillEndPositions
    EnableControls();
    // The stored end is used here, not the box's text, and the enabled flag comes from the
    // EnableControls call just above.
    const EndChoice c = EndPositions(texts_[StartPos], field("EndPos"), states_[StartPos].enabled);
    texts_[EndPos] = c.selected;
    if (field("EndPos") != c.selected) PostDefinitionField("EndPos", nullWhenEmpty(c.selected));
    // The end may have been filled in since the first call. With start "5" and no end, that call
    // marked the end box as missing; now it holds "5" and the mark has to go.
    EnableControls();
    return c;
}

void PostTmpltDefModel::EndPosExit()
{
    postChangedText("EndPos", EndPos);
    EnableControls();
}

// Entering the box can already write: a stored format that the current use does not offer is set
// to null. Otherwise the box is reset to the stored format.
QStringList PostTmpltDefModel::DataFormatEnter()
{
    const QStringList list = DataFormats(texts_[TemplateUse]);
    const QString stored = field("DataConversion");
    if (!stored.isEmpty() && !list.contains(stored)) {
        texts_[DataFormat].clear();
        PostDefinitionField("DataConversion", QVariant());
    } else {
        texts_[DataFormat] = stored;
    }
    return list;
}

void PostTmpltDefModel::DataFormatExit()
{
    postChangedText("DataConversion", DataFormat);
}

bool PostTmpltDefModel::AddEnter()
{
    // Complete only reports what the last EnableControls found, so the states are refreshed before
    // asking, as in Add and CloseQuery.
    EnableControls();
    if (!Complete()) {
        fail(kAllRequired);
        return false;
    }
    if (definitionChanged_) {
        ai_.StampVersion(TdmdAI::Tbl::Def);
        definitionChanged_ = false;
    }
    return true;
}

bool PostTmpltDefModel::Add()
{
    EnableControls();
    if (!Complete()) {
        fail(kAllRequired);
        return false;
    }
    table_.append();
    Load();
    return true;
}

bool PostTmpltDefModel::Delete()
{
    missingControl_.clear();
    if (Inserting()) {
        // A new element not yet written: dropping it deletes nothing.
        table_.cancel();
        Load();
        return false;
    }
    if (table_.isEmpty()) return false;
    const int seqNo = table_["SeqNo"].asInteger();
    // The bookmark brings the cursor back after the in-use check, so the tests and the deletion
    // below apply to the row the clerk chose.
    const db::Bookmark here = table_.bookmark();
    const bool inUse = ai_.ElementInUse(seqNo);
    table_.gotoBookmark(here);
    if (inUse) {
        fail(QStringLiteral("Definition is currently in use and cannot be deleted."));
        return false;
    }
    // Row 1 holds the Version and HostVersion that the editor reads.
    if (seqNo == 1) {
        fail(QStringLiteral("The version control entry cannot be deleted."));
        return false;
    }
    if (IsProtected()) return false;
    if (plat::ui().ask(QStringLiteral("Delete selected Definition item?"), plat::MsgIcon::Confirmation,
                       plat::BtnYes | plat::BtnNo, plat::BtnNo) != plat::BtnYes)
        return false;
    try {
        table_.deleteRecord();
    } catch (const db::Error& e) {
        fail(e.message());
        Load();
        return false;
    }
    // A deletion is a change too and waits for the same version stamp as a posted field.
    definitionChanged_ = true;
    Load();
    return true;
}

void PostTmpltDefModel::Ok()
{
    if (definitionChanged_) {
        ai_.StampVersion(TdmdAI::Tbl::Def);
        // Clearing the flag keeps the Close that follows from stamping the same changes twice.
        definitionChanged_ = false;
    }
}

bool PostTmpltDefModel::CloseQuery()
{
    EnableControls();
    if (Complete()) return true;
    fail(kAllRequired);
    return false;
}
