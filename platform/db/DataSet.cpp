/*
 * Keeps a cursor over rows that the do...() methods supply: one current row in row_, its id in
 * curId_ and its position in curPos_. The id decides which row is current; the position is only a
 * hint, since rows can move or vanish between calls. Moves post a pending edit first, then load
 * the target row, notify the observers and fire the handlers. Editing works on row_ while
 * savedRow_ holds the values to return to; post() hands the row to doPost(), and a RecordChanged
 * conflict drops the edit and reads again. Calls that need rows throw while the dataset is closed.
 */
#include "platform/db/DataSet.h"

#include "platform/db/Database.h"
#include "platform/db/LocateKey.h"

namespace db {

QVariant fieldNatural(const FieldDef& def, const QVariant& v);
void checkRange(const FieldDef& def, const QVariant& v);

// Returns a reference into row_, good only until the next move, edit or close replaces the row.
// The index is not checked here, so it must come from a field of this dataset.
const QVariant& fieldCurrent(const DataSet& ds, int index)
{
    ds.requireActive();
    return ds.row_[size_t(index)];
}

DataSet::DataSet() = default;

DataSet::~DataSet()
{
    if (db_)
        db_->detach(this);
    // Walks a copy and asks the live list again before each call, so an observer may remove itself
    // or another one from within its callback: none is skipped, and a removed one is not called.
    const QList<DataSetObserver*> obs = observers_;
    for (DataSetObserver* o : obs)
        if (observers_.contains(o))
            o->dataSetChanged(*this, DataSetChange::Destroyed, -1);
}

// ---- database ---------------------------------------------------------------

void DataSet::setDatabaseName(const QString& aliasOrFolder)
{
    // Closed first, because the fields and the current row belong to the old database. db_ is
    // cleared so that database() resolves the new name on its next call.
    close();
    dbName_ = aliasOrFolder;
    db_ = nullptr;
}

QString DataSet::databaseName() const
{
    // The name as it was given wins, even after it was resolved; the database's own name is told
    // only when it was set as an object.
    if (!dbName_.isEmpty())
        return dbName_;
    return db_ ? db_->name() : QString();
}

void DataSet::setDatabase(Database& database)
{
    close();
    db_ = &database;
    dbName_.clear();
}

Database& DataSet::database() const
{
    // A name is resolved on first use and the result kept in db_, so setting a name does not fail
    // for an unknown database; the first call that needs it does. A name of blanks counts as none.
    if (!db_) {
        if (dbName_.trimmed().isEmpty())
            throw Error(QStringLiteral("No database set for %1.").arg(const_cast<DataSet*>(this)->displayName()),
                        ErrorCode::NotFound);
        const_cast<DataSet*>(this)->db_ = &Database::resolve(dbName_);
    }
    return *db_;
}

bool DataSet::hasDatabase() const { return db_ || !dbName_.trimmed().isEmpty(); }

// ---- open / close -------------------------------------------------------------

void DataSet::buildFields(const QList<FieldDef>& defs)
{
    // Rebuilds the fields and everything sized or keyed by them: the two name indexes (exact and
    // lower-case), the row and the changed flags. attrs_ outlives a close, so a read-only mark set
    // earlier, even before the first open, is applied again here.
    fields_.clear();
    fieldIndex_.clear();
    fieldIndexExact_.clear();
    for (int i = 0; i < defs.size(); ++i) {
        fields_.push_back(std::make_unique<Field>(this, i, defs[i]));
        const QString key = defs[i].name.toLower();
        fieldIndex_.insert(key, i);
        fieldIndexExact_.insert(defs[i].name, i);
        const auto a = attrs_.constFind(key);
        fields_.back()->readOnly_ = a != attrs_.constEnd() && a->readOnly;
    }
    row_.assign(fields_.size(), QVariant());
    savedRow_.clear();
    forgetEdits();
}

// Does nothing when already open. The fields must be built before the first load, since
// loadEmpty() sizes the row by them, and state_ must be Browse before it, since closeSilently()
// ignores an inactive dataset and a failed load could then not be undone. After such a failure no
// Opened or Closed is sent.
void DataSet::open()
{
    if (active())
        return;
    fire(beforeOpen);
    Database& d = database();
    const QList<FieldDef> defs = doOpen();
    buildFields(defs);
    state_ = DataSetState::Browse;
    d.attach(this);
    curId_ = -1;
    curPos_ = -1;
    modified_ = false;
    cacheRecNo_ = 0;
    try {
        // loadPos() clears both end flags, so bof_ is set after it. With no rows loadEmpty() sets
        // both flags, and a loop that runs until eof_ ends at once.
        if (loadPos(0))
            bof_ = true;
        else
            loadEmpty();
    } catch (...) {
        closeSilently();
        throw;
    }
    notify(DataSetChange::Opened);
    fire(afterOpen);
    fire(afterScroll);
}

void DataSet::closeSilently()
{
    if (!active())
        return;
    // A failure of doClose() is swallowed so the rest is still released, and so open() can rethrow
    // the error that made it close.
    try {
        doClose();
    } catch (...) {
    }
    state_ = DataSetState::Inactive;
    if (db_)
        db_->detach(this);
    fields_.clear();
    fieldIndex_.clear();
    fieldIndexExact_.clear();
    row_.clear();
    savedRow_.clear();
    changed_.clear();
    curId_ = -1;
    curPos_ = -1;
    eof_ = bof_ = true;
    modified_ = false;
    cacheRecNo_ = 0;
}

// An edit not yet posted is dropped with the row, not stored, unless a beforeClose handler posts
// it. Observers hear Closed when the fields are already gone.
void DataSet::close()
{
    if (!active())
        return;
    fire(beforeClose);
    closeSilently();
    notify(DataSetChange::Closed);
    fire(afterClose);
}

// ---- helpers ------------------------------------------------------------------

void DataSet::requireActive() const
{
    if (state_ == DataSetState::Inactive)
        throw Error(QStringLiteral("Cannot perform this operation on a closed dataset"), ErrorCode::Closed);
}

// Leaves no edit pending: an open one is posted, and when that throws the caller's move does not
// take place.
void DataSet::requireBrowse()
{
    requireActive();
    checkBrowseMode();
}

// syncFresh_ is raised for the doStale() call alone. A stale answer also drops the row that
// valueAt() keeps.
void DataSet::sync(bool fresh)
{
    syncFresh_ = fresh;
    const bool stale = doStale();
    syncFresh_ = false;
    if (stale)
        cacheRecNo_ = 0;
}

// Fetches into locals first, so a position that does not exist leaves the current row, its id and
// the end flags as they were. next() and prior() rely on this to stay on the last or first row.
// Callers set eof_ or bof_ after the call, because a success clears both.
bool DataSet::loadPos(int pos)
{
    if (pos < 0)
        return false;
    std::vector<QVariant> r;
    qint64 id = -1;
    if (!doFetch(pos, r, id))
        return false;
    row_ = std::move(r);
    curId_ = id;
    curPos_ = pos;
    eof_ = bof_ = false;
    return true;
}

void DataSet::loadEmpty()
{
    row_.assign(fields_.size(), QVariant());
    curId_ = -1;
    curPos_ = -1;
    eof_ = bof_ = true;
}

// Finds where the current row stands now, starting from the last known position. -1 means there is
// no current row. When the row is gone, `ghost` is set and the result is the position of the row
// that followed it, which may be doCount() when none did. Callers must tell the two cases apart,
// or they skip a row.
int DataSet::currentPos(bool* ghost)
{
    if (ghost)
        *ghost = false;
    if (curId_ < 0)
        return -1;
    const int p = doPositionOf(curId_, curPos_);
    if (p >= 0) {
        curPos_ = p;
        return p;
    }
    if (ghost)
        *ghost = true;
    return doSuccessorOf(curId_, curPos_);
}

// Without better knowledge, the successor of a gone row has moved up into its old place. The
// result may equal doCount(): gone from position 4 of 5 rows, 4 remain and the answer is 4, past
// the end.
int DataSet::doSuccessorOf(qint64, int hint)
{
    return std::clamp(hint < 0 ? 0 : hint, 0, doCount());
}

void DataSet::notify(DataSetChange change, int fieldIndex)
{
    // These three changes leave the stored rows as they are, so the row cached by valueAt() stays
    // good; after any other it must be fetched again.
    if (change != DataSetChange::Scrolled && change != DataSetChange::StateChanged
        && change != DataSetChange::FieldChanged)
        cacheRecNo_ = 0;
    const QList<DataSetObserver*> obs = observers_;
    for (DataSetObserver* o : obs)
        if (observers_.contains(o))
            o->dataSetChanged(*this, change, fieldIndex);
}

// Unlike first(), this neither posts a pending edit nor fires beforeScroll, and it tells observers
// that the rows themselves changed, not only the position.
void DataSet::resetToFirst()
{
    if (!active())
        return;
    cacheRecNo_ = 0;
    if (loadPos(0))
        bof_ = true;
    else
        loadEmpty();
    notify(DataSetChange::RowsChanged);
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

// ---- navigation ---------------------------------------------------------------

void DataSet::first()
{
    requireBrowse();
    fire(beforeScroll);
    sync(true);
    if (loadPos(0))
        bof_ = true;
    else
        loadEmpty();
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

// Counts only after the fresh sync, so rows that doStale() took note of are included. eof_ is set
// though a row is loaded: the cursor stands on the last row, not behind it.
void DataSet::last()
{
    requireBrowse();
    fire(beforeScroll);
    sync(true);
    const int n = doCount();
    if (n > 0 && loadPos(n - 1))
        eof_ = true;
    else
        loadEmpty();
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

void DataSet::next()
{
    requireBrowse();
    if (eof_)
        return;
    fire(beforeScroll);
    sync();
    bool ghost = false;
    const int pos = currentPos(&ghost);
    if (pos < 0) {
        // For a ghost `pos` already is the following row. With A, B, C at 0 to 2 and B deleted
        // while current, currentPos() gives 1, now C; loading pos + 1 would skip it. When a row
        // that still exists has no successor, the failed load keeps it current and only eof_ is
        // set.
        loadEmpty();
    } else if (!loadPos(ghost ? pos : pos + 1)) {
        if (ghost) { // the current row is gone and nothing follows it
            const int n = doCount();
            if (n == 0 || !loadPos(n - 1))
                loadEmpty();
        }
        eof_ = true;
    }
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

void DataSet::prior()
{
    requireBrowse();
    if (bof_)
        return;
    fire(beforeScroll);
    sync();
    bool ghost = false;
    const int pos = currentPos(&ghost);
    if (pos < 0) {
        // Here pos - 1 is right for a ghost too, since the row before the gone one kept its place.
        // A gone first row has nothing before it, so the new first row is loaded and bof_ set.
        loadEmpty();
    } else if (!loadPos(pos - 1)) {
        if (ghost && !loadPos(0))
            loadEmpty();
        bof_ = true;
    }
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
}

// Moves by up to `distance` rows and returns how far it got, negative when going back. It stops at
// the ends: from position 7 of 10 rows, moveBy(5) aims at 12, loads 9, sets eof_ and returns 2;
// from position 2, moveBy(-5) loads 0, sets bof_ and returns -2.
int DataSet::moveBy(int distance)
{
    requireBrowse();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return 0;
    fire(beforeScroll);
    sync();
    bool ghost = false;
    const int pos = currentPos(&ghost);
    int moved = 0;
    if (pos < 0) {
        loadEmpty();
    } else {
        const int n = doCount();
        // The step onto a ghost's successor counts as the first one forward: successor at 5 and
        // distance 1 give 5 - 1 + 1 = 5. Going back needs no correction.
        int target = (ghost && distance > 0 ? pos - 1 : pos) + distance;
        if (target >= n) {
            target = n - 1;
            moved = target - pos;
            if (!loadPos(target))
                loadEmpty();
            eof_ = true;
        } else if (target < 0) {
            moved = -pos;
            if (!loadPos(0))
                loadEmpty();
            bof_ = true;
        } else {
            moved = distance;
            loadPos(target);
        }
    }
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
    return moved;
}

int DataSet::recordCount()
{
    requireActive();
    sync(true);
    return doCount();
}

bool DataSet::isEmpty() { return recordCount() == 0; }

// Counts from 1; 0 stands for no numbered row: a new record not yet posted, an empty dataset, or a
// current row that is gone. It posts nothing, so it can be asked during an edit.
int DataSet::recNo()
{
    requireActive();
    if (state_ == DataSetState::Insert)
        return 0;
    sync();
    bool ghost = false;
    const int p = currentPos(&ghost);
    return p < 0 || ghost ? 0 : p + 1;
}

// A number outside 1 to the count returns false before beforeScroll fires and keeps the current
// row, but a pending edit has been posted by then.
bool DataSet::setRecNo(int recNo)
{
    requireBrowse();
    sync(true);
    if (recNo < 1 || recNo > doCount())
        return false;
    fire(beforeScroll);
    if (!loadPos(recNo - 1))
        return false;
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
    return true;
}

// Moves to a row that matches all the given values. When none does, the current row stays and no
// scroll is told, though a pending edit was posted first. No fields, or a count of values that
// differs from that of the fields, throws.
bool DataSet::locate(const QString& fields, const QVariant& values, LocateOptions options)
{
    requireBrowse(); // the search reads the table itself: no need to sync the order
    LocateKey key = LocateKey::given(fields, values);
    if (key.fields.isEmpty())
        throw Error(QStringLiteral("No fields given to locate."), ErrorCode::NotFound);
    if (key.values.size() != key.fields.size())
        throw Error(QStringLiteral("Locate needs one value per field."), ErrorCode::General);
    key.resolve(*this, options.toInt() != 0);
    std::vector<QVariant> r;
    qint64 id = -1;
    if (!doLocate(key.fields, key.values, options, r, id))
        return false;
    fire(beforeScroll);
    row_ = std::move(r);
    curId_ = id;
    // The search yields an id but no position; -1 leaves it to currentPos() to find when it is
    // next needed.
    curPos_ = -1;
    eof_ = bof_ = false;
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
    return true;
}

// Searches like locate() but leaves the cursor, the state and a pending edit alone. One result
// field gives its plain value, several give a list in the order named, and no match gives an
// invalid QVariant. The found row is indexed by field number, so doLocate() must fill in every
// field.
QVariant DataSet::lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    requireActive();
    LocateKey key = LocateKey::given(keyFields, keyValues);
    if (key.fields.isEmpty() || key.values.size() != key.fields.size())
        throw Error(QStringLiteral("Lookup needs one value per field."), ErrorCode::General);
    key.resolve(*this, false);
    const QStringList res = LocateKey::fieldList(resultFields);
    std::vector<QVariant> r;
    qint64 id = -1;
    if (!doLocate(key.fields, key.values, {}, r, id))
        return QVariant();
    if (res.size() == 1)
        return r[size_t(fieldByName(res[0]).index())];
    QVariantList out;
    for (const QString& n : res)
        out << r[size_t(fieldByName(n).index())];
    return out;
}

// Holds the row's id, not its position, so it still leads to the same row after others were
// inserted or deleted before it. A new record has no id yet and gives an empty bookmark.
Bookmark DataSet::bookmark() const
{
    if (state_ == DataSetState::Inactive || state_ == DataSetState::Insert)
        return {};
    return Bookmark{curId_};
}

bool DataSet::gotoBookmark(const Bookmark& bm)
{
    requireBrowse();
    if (!bm.isValid())
        return false;
    std::vector<QVariant> r;
    if (!doFetchId(bm.value, r))
        return false;
    fire(beforeScroll);
    row_ = std::move(r);
    curId_ = bm.value;
    curPos_ = -1;
    eof_ = bof_ = false;
    notify(DataSetChange::Scrolled);
    fire(afterScroll);
    return true;
}

void DataSet::refresh()
{
    requireBrowse();
    fire(beforeRefresh);
    doRefresh();
    cacheRecNo_ = 0;
    std::vector<QVariant> r;
    // The row is kept only when it can be read by its id and also still has a position among the
    // rows shown. Otherwise the cursor takes the row now at the old position, or the last one:
    // from position 9 with 6 rows left it goes to 5.
    if (curId_ >= 0 && doFetchId(curId_, r) && doPositionOf(curId_, curPos_) >= 0) {
        row_ = std::move(r);
        curPos_ = -1;
    } else {
        const int n = doCount();
        const int p = std::clamp(curPos_ < 0 ? 0 : curPos_, 0, std::max(0, n - 1));
        if (!loadPos(p))
            loadEmpty();
    }
    notify(DataSetChange::RowsChanged);
    notify(DataSetChange::Scrolled);
    fire(afterRefresh);
}

// ---- editing --------------------------------------------------------------------

bool DataSet::canModify() const { return active() && !readOnly_ && doCanModify(); }

// A pending edit is posted before the dataset is locked. If that post throws, the dataset stays
// writable and the edit open.
void DataSet::setReadOnly(bool readOnly)
{
    if (readOnly && active())
        checkBrowseMode();
    readOnly_ = readOnly;
}

void DataSet::setFieldDisplay(const QString& name, const QString& label, int width, bool visible, bool readOnly)
{
    // Kept under the trimmed lower-case name, whether or not such a field exists now. On an open
    // dataset the read-only mark also takes effect at once; otherwise buildFields() applies it.
    FieldAttrs& a = attrs_[name.trimmed().toLower()];
    a.label = label;
    a.width = width;
    a.visible = visible;
    a.readOnly = readOnly;
    if (Field* f = findField(name))
        f->readOnly_ = readOnly;
}

void DataSet::edit()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        return;
    if (curId_ < 0) { // an empty dataset: editing means a new record
        if (doCount() == 0 || eof_) {
            insert();
            return;
        }
    }
    if (!canModify())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"), ErrorCode::State);
    fire(beforeEdit);
    // The row is read anew, so the edit starts from what is stored now and not from what was
    // loaded perhaps long ago. That copy becomes savedRow_, which cancel() restores and
    // storedRowChanged() compares with. If the row is gone, the cursor is moved on before
    // RecordChanged is thrown.
    std::vector<QVariant> fresh;
    if (!doFetchId(curId_, fresh)) {
        reReadAfterConflict();
        throw RecordChanged(true);
    }
    row_ = std::move(fresh);
    savedRow_ = row_;
    forgetEdits();
    modified_ = false;
    state_ = DataSetState::Edit;
    notify(DataSetChange::StateChanged);
    fire(afterEdit);
}

// Sets the current row aside in savedRow_ and the saved position fields, where cancel() finds it,
// and starts an empty one. insert() and append() both come here: the place of the new row is known
// only after doPost().
void DataSet::beginInsert()
{
    requireActive();
    checkBrowseMode();
    if (!canModify())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"), ErrorCode::State);
    fire(beforeInsert);
    fire(beforeScroll);
    savedRow_.swap(row_);
    savedId_ = curId_;
    savedPos_ = curPos_;
    savedEof_ = eof_;
    savedBof_ = bof_;
    row_.assign(fields_.size(), QVariant());
    forgetEdits();
    doInitRecord(row_);
    // Values preset by doInitRecord() are flagged as changed, so that doPost() sees them as given
    // and not as left empty.
    for (size_t i = 0; i < row_.size(); ++i)
        if (row_[i].isValid())
            changed_[i] = true;
    state_ = DataSetState::Insert;
    curId_ = -1;
    modified_ = false;
    eof_ = bof_ = false;
    notify(DataSetChange::StateChanged);
    notify(DataSetChange::Scrolled);
    // While this is set, setFieldValue() does not raise modified_: defaults filled in by
    // onNewRecord do not count as the user's changes.
    inNewRecord_ = true;
    try {
        fire(onNewRecord);
    } catch (...) {
        inNewRecord_ = false;
        // A handler that throws takes the new record back: the row from before returns with its
        // id, position and end flags, and observers are told again, since they already saw the
        // insert state.
        row_ = savedRow_;
        curId_ = savedId_;
        curPos_ = savedPos_;
        eof_ = savedEof_;
        bof_ = savedBof_;
        state_ = DataSetState::Browse;
        notify(DataSetChange::StateChanged);
        notify(DataSetChange::Scrolled);
        throw;
    }
    inNewRecord_ = false;
    fire(afterInsert);
    fire(afterScroll);
}

void DataSet::insert() { beginInsert(); }
void DataSet::append() { beginInsert(); }

// Stores the pending edit, or does nothing without one. A missing required value, or a failure of
// doPost() other than a conflict, throws with the state and the typed values kept, so they can be
// corrected and posted again. A RecordChanged conflict ends the edit and loads the stored row
// instead.
void DataSet::post()
{
    requireActive();
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    fire(beforePost);
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return; // a handler posted or cancelled already
    const bool inserting = state_ == DataSetState::Insert;
    checkRequired(inserting);
    // doPost() takes `pos` and `known` by reference and may change them. An edited row that goes
    // from position 3 to 7 differs from `before`, so RowsChanged is sent as well.
    int pos = inserting ? -1 : curPos_;
    bool known = true;
    qint64 id = -1;
    try {
        id = doPost(inserting, inserting ? -1 : curId_, row_, changed_, pos, known);
    } catch (const RecordChanged&) {
        reReadAfterConflict();
        throw;
    }
    const int before = curPos_;
    curId_ = id;
    curPos_ = pos; // a hint only when !known: the position is searched for again
    state_ = DataSetState::Browse;
    modified_ = false;
    forgetEdits();
    savedRow_.clear();
    eof_ = bof_ = false;
    notify(DataSetChange::RecordPosted);
    notify(DataSetChange::StateChanged);
    // A new row, and an edited one that moved (its order changed, or it left
    // the rows a filter shows): the rows are not where they were.
    if (inserting || !known || pos != before)
        notify(DataSetChange::RowsChanged);
    fire(afterPost);
}

// Notes the value that was on show for a field, to be compared with the stored one along with
// savedRow_. It counts only in the Edit state and must follow edit(), which forgets earlier ones.
// An unknown field throws in any state.
void DataSet::expectStored(const QString& fieldName, const QVariant& shown)
{
    const Field& f = fieldByName(fieldName);
    if (state_ == DataSetState::Edit)
        expected_.insert(f.index(), shown);
}

// True when the stored row differs from the one read at edit() or from a value noted by
// expectStored(). The second test finds a change made before edit() read the row, which savedRow_
// already contains. Without a saved row of the same size only the noted values are compared.
bool DataSet::storedRowChanged(const std::vector<QVariant>& stored) const
{
    if (savedRow_.size() == stored.size() && savedRow_ != stored)
        return true;
    for (auto it = expected_.cbegin(); it != expected_.cend(); ++it)
        if (size_t(it.key()) < stored.size() && stored[size_t(it.key())] != it.value())
            return true;
    return false;
}

void DataSet::forgetEdits()
{
    changed_.assign(fields_.size(), false);
    expected_.clear();
}

void DataSet::checkRequired(bool inserting) const
{
    for (size_t i = 0; i < fields_.size(); ++i) {
        const FieldDef& d = fields_[i]->def();
        // AutoInc fields may be empty here even when they are required.
        if (!d.required || d.type == FieldType::AutoInc)
            continue;
        // An edit that leaves an old empty value untouched is not refused for it.
        if (!inserting && !changed_[i])
            continue;
        const QVariant& v = row_[i];
        if (!v.isValid() || v.isNull())
            throw Error(QStringLiteral("Field '%1' must have a value.").arg(d.name), ErrorCode::Required);
    }
}

// Ends a failed edit() or post() on a row that exists. The state is Browse before observers are
// told, so none of them sees an edit that is already lost.
void DataSet::reReadAfterConflict()
{
    // Back to the values as read (the successor of a gone row is found by
    // them, not by what the user typed).
    if (state_ == DataSetState::Edit && savedRow_.size() == row_.size())
        row_ = savedRow_;
    state_ = DataSetState::Browse;
    modified_ = false;
    forgetEdits();
    savedRow_.clear();
    notify(DataSetChange::StateChanged);
    doRefresh();
    cacheRecNo_ = 0;
    std::vector<QVariant> r;
    if (curId_ >= 0 && doFetchId(curId_, r)) {
        row_ = std::move(r);
        curPos_ = -1;
    } else {
        // The row is gone: stand on the row that followed it.
        const int n = doCount();
        // curId_, curPos_ and row_ still describe the gone row here, which is what doSuccessorOf()
        // goes by; loading another row earlier would lose its place.
        const int p = curId_ >= 0 ? doSuccessorOf(curId_, curPos_) : 0;
        if (n == 0) {
            loadEmpty();
        } else if (p >= 0 && p < n && loadPos(p)) {
            eof_ = false;
        } else {
            if (!loadPos(n - 1))
                loadEmpty();
            eof_ = true;
        }
    }
    notify(DataSetChange::RowsChanged);
    notify(DataSetChange::Scrolled);
}

void DataSet::cancel()
{
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        return;
    fire(beforeCancel);
    const bool wasInsert = state_ == DataSetState::Insert;
    row_ = savedRow_;
    // An edit left the id and position alone, so its values are enough. An insert replaced them
    // all, and a saved row that does not fit the fields falls back to the empty state.
    if (wasInsert) {
        curId_ = savedId_;
        curPos_ = savedPos_;
        eof_ = savedEof_;
        bof_ = savedBof_;
        if (row_.size() != fields_.size())
            loadEmpty();
    }
    state_ = DataSetState::Browse;
    modified_ = false;
    forgetEdits();
    notify(DataSetChange::StateChanged);
    notify(DataSetChange::Scrolled);
    fire(afterCancel);
    if (wasInsert)
        fire(afterScroll);
}

void DataSet::deleteRecord()
{
    requireActive();
    // A new record is not stored yet, so deleting it means cancelling it; no delete handlers fire.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (curId_ < 0)
        throw Error(QStringLiteral("Cannot perform this operation on an empty dataset"), ErrorCode::State);
    if (!canModify())
        throw Error(QStringLiteral("Cannot modify a read-only dataset"), ErrorCode::State);
    fire(beforeDelete);
    // The stored values come back before the row's position is looked up, since typed ones could
    // point to another place in the order. The state is tested only here because a beforeDelete
    // handler may have changed it.
    if (state_ == DataSetState::Edit) {
        row_ = savedRow_;
        state_ = DataSetState::Browse;
        modified_ = false;
        notify(DataSetChange::StateChanged);
    }
    if (curId_ < 0)
        return; // the handler moved to nothing
    fire(beforeScroll);
    sync();
    bool ghost = false;
    const int pos = currentPos(&ghost);
    doDelete(curId_, ghost ? -1 : pos);
    cacheRecNo_ = 0;
    const int n = doCount();
    if (n == 0) {
        loadEmpty();
    } else if (pos >= 0 && pos < n && loadPos(pos)) {
        eof_ = false;
    } else {
        if (!loadPos(n - 1))
            loadEmpty();
        eof_ = true;
    }
    notify(DataSetChange::RowsChanged);
    notify(DataSetChange::Scrolled);
    fire(afterDelete);
    fire(afterScroll);
}

void DataSet::checkBrowseMode()
{
    requireActive();
    if (state_ == DataSetState::Edit || state_ == DataSetState::Insert)
        post();
}

// The default for datasets that cannot be written: a kind of dataset that stores rows overrides
// this and doDelete().
qint64 DataSet::doPost(bool, qint64, std::vector<QVariant>&, const std::vector<bool>&, int&, bool&)
{
    throw Error(QStringLiteral("Cannot modify a read-only dataset"), ErrorCode::State);
}

void DataSet::doDelete(qint64, int)
{
    throw Error(QStringLiteral("Cannot modify a read-only dataset"), ErrorCode::State);
}

// Writes one value into the current row, starting an edit if none is open; on an empty dataset
// edit() begins a new record instead. The value is checked before row_ is touched, so a refused
// one leaves the old value, but the edit just begun stays open. The index must be a valid one.
void DataSet::setFieldValue(int index, const QVariant& v)
{
    requireActive();
    Field& f = *fields_[size_t(index)];
    if (f.readOnly())
        throw Error(QStringLiteral("Field '%1' cannot be modified").arg(f.name()), ErrorCode::State);
    if (state_ == DataSetState::Browse)
        edit();
    // Asked again after edit(), because a handler it fired may have posted or cancelled.
    if (state_ != DataSetState::Edit && state_ != DataSetState::Insert)
        throw Error(QStringLiteral("Dataset not in edit or insert mode"), ErrorCode::State);
    QVariant val = v;
    if (f.type() == FieldType::Alpha && f.size() > 0 && val.typeId() == QMetaType::QString) {
        const QString s = val.toString();
        // Too long a text is refused under strictWidth_ and otherwise cut without notice: 14
        // characters in a field of size 10 keep the first 10. Only strings are measured; other
        // types pass as they are.
        if (s.size() > f.size()) {
            if (strictWidth_)
                throw Error(QStringLiteral("Field '%1' holds at most %2 characters.").arg(f.name()).arg(f.size()),
                            ErrorCode::TooLong);
            val = QVariant(s.left(f.size()));
        }
    }
    checkRange(f.def(), val);
    row_[size_t(index)] = val;
    changed_[size_t(index)] = true;
    if (!inNewRecord_)
        modified_ = true;
    notify(DataSetChange::FieldChanged, index);
}

// ---- fields -----------------------------------------------------------------------

Field* DataSet::findField(const QString& name) const
{
    // Names mostly come as defined: found without making a lower-case copy.
    const auto exact = fieldIndexExact_.constFind(name);
    if (exact != fieldIndexExact_.constEnd())
        return fields_[size_t(exact.value())].get();
    // Second try for names in other case or with blanks around them. A closed dataset has no
    // fields, so every name gives null.
    const auto it = fieldIndex_.constFind(name.trimmed().toLower());
    return it == fieldIndex_.constEnd() ? nullptr : fields_[size_t(it.value())].get();
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    // On a closed dataset the error tells that it is closed, not that the field is missing.
    if (!active())
        requireActive();
    throw Error(QStringLiteral("Field '%1' not found").arg(name), ErrorCode::NotFound);
}

Field& DataSet::field(int index) const
{
    if (index < 0 || index >= int(fields_.size()))
        throw Error(QStringLiteral("Field index out of range"), ErrorCode::NotFound);
    return *fields_[size_t(index)];
}

// The pointers stay owned by the dataset and end with its close; reopening makes new fields.
QList<Field*> DataSet::fields() const
{
    QList<Field*> out;
    for (const auto& f : fields_)
        out << f.get();
    return out;
}

QStringList DataSet::fieldNames() const
{
    QStringList out;
    for (const auto& f : fields_)
        out << f->name();
    return out;
}

// Reads a field of any row, counted from 1, without moving the cursor. The last row fetched is
// kept, so asking for its fields one after another costs one fetch. The row being edited shows its
// unposted values. A row that cannot be fetched gives an invalid QVariant.
QVariant DataSet::valueAt(int recNo, int fieldIndex)
{
    requireActive();
    if (fieldIndex < 0 || fieldIndex >= int(fields_.size()))
        return QVariant();
    if (state_ == DataSetState::Edit && curPos_ >= 0 && recNo == curPos_ + 1)
        return row_[size_t(fieldIndex)];
    if (cacheRecNo_ != recNo) {
        qint64 id = -1;
        if (!doFetch(recNo - 1, cacheRow_, id)) {
            // The failed fetch may have written to cacheRow_, so it no longer counts as any row.
            cacheRecNo_ = 0;
            return QVariant();
        }
        cacheRecNo_ = recNo;
    }
    return cacheRow_[size_t(fieldIndex)];
}

// ---- observers ---------------------------------------------------------------------

void DataSet::addObserver(DataSetObserver* o)
{
    // Null and repeated observers are ignored, so each is told once per change. Only the pointer
    // is kept: an observer must be removed before it is destroyed.
    if (o && !observers_.contains(o))
        observers_.append(o);
}

void DataSet::removeObserver(DataSetObserver* o) { observers_.removeAll(o); }

} // namespace db
