/*
 * Implements ADODB.Recordset over an engine table: Open parses the source into a table and
 * optional filter and builds an OpenState holding the engine, table, keyed cursor, window of rows
 * read ahead, pending edit and GetChunk stream. Moves run through the cursor and fill the window,
 * so field reads mostly use values already fetched. Edits collect in the pending edit until a
 * move, Update or Delete stores or drops them. Field access for Fields objects is checked against
 * a generation that each Open and Close advances, and most calls first run a deferred MoveFirst.
 */
#include <climits>
#include <cstring>

#include "afx/ado/ado_objects_p.h"
#include "afx/ado/row_window_p.h"
#include "afx/ado/source_text_p.h"
#include "afx/ole/bstr_p.h"
#include "afx/ole/variant_p.h"
#include "afx/win32/codepage.h"

const CLSID CLSID_Recordset = {0x40E4E77D, 0x38DC, 0x41E8, {0x9E, 0x15, 0x1B, 0x49, 0x2B, 0xCC, 0xBC, 0xC9}};
const IID IID__Recordset = {0x6157D9F4, 0xA95A, 0x438C, {0x93, 0x7C, 0x4A, 0xE7, 0x66, 0x2E, 0x8A, 0x29}};

namespace afx::internal {

namespace {

// Registers the class and its ProgID when the module's statics initialise.
[[maybe_unused]] const bool g_registered = [] {
    RegisterComClass(CLSID_Recordset, "ADODB.Recordset", &CreateComObject<RecordsetObject>);
    return true;
}();

// The key a new row has until Update gives it one.
constexpr long long kNewRowKey = LLONG_MIN;

// An optional argument left out arrives as VT_ERROR with DISP_E_PARAMNOTFOUND, the COM convention.
bool IsMissing(const VARIANT& v)
{
    return v.vt == VT_ERROR && v.scode == DISP_E_PARAMNOTFOUND;
}

// VT_EMPTY counts as omitted too.
bool IsOmitted(const VARIANT& v)
{
    return IsMissing(v) || v.vt == VT_EMPTY;
}

// The bytes GetChunk streams from a value.
std::optional<SqlBlob> StreamBytes(const SqlValueView& value)
{
    // NULL gives nullopt, which GetChunk returns as a Null variant; a number raises
    // adErrDataConversion.
    if (const std::span<const BYTE>* bytes = std::get_if<std::span<const BYTE>>(&value))
        return SqlBlob(bytes->begin(), bytes->end());
    if (const std::string_view* text = std::get_if<std::string_view>(&value))
        return SqlBlob(text->begin(), text->end());
    if (std::holds_alternative<SqlNull>(value))
        return std::nullopt;
    AdoFail(adErrDataConversion);
}

// Bytes for binary data and text, 4 for an integer within 32 bits and 8 beyond, 8 for a real, 0
// for NULL. E.g. -5 gives 4 and 3000000000 gives 8.
long ActualSizeOf(const SqlValueView& value)
{
    if (const std::span<const BYTE>* bytes = std::get_if<std::span<const BYTE>>(&value))
        return static_cast<long>(bytes->size());
    if (const std::string_view* text = std::get_if<std::string_view>(&value))
        return static_cast<long>(text->size());
    if (const long long* i = std::get_if<long long>(&value))
        return (*i >= INT32_MIN && *i <= INT32_MAX) ? 4 : 8;
    if (std::holds_alternative<double>(value))
        return 8;
    return 0;
}

} // namespace

// Members initialise in declaration order: shape refers into table, cursor is built on table and
// window on engine, so reordering them would bind these to objects not yet made.
struct RecordsetObject::OpenState {
    OpenState(std::shared_ptr<Engine> openEngine, std::unique_ptr<Table> openTable, std::optional<Condition> filter,
              bool readOnly)
        : engine(std::move(openEngine)),
          table(std::move(openTable)),
          shape(table->Shape()),
          cursor(*table, std::move(filter)),
          window(*engine),
          readOnlyLock(readOnly),
          asked(shape.columns.size(), false)
    {
    }

    std::shared_ptr<Engine> engine;
    std::unique_ptr<Table> table;
    // A reference into table's shape, valid while table lives.
    const TableShape& shape;
    KeyedCursor cursor;
    ChunkStream chunks;
    RowWindow window;
    PendingEdit edit;
    bool readOnlyLock;
    // The columns whose stored values were asked for since the recordset
    // opened. A walk forward reads ahead the values of these only (of every
    // column until one is asked for): a list fill reads two or three
    // columns a row, and each column a row costs the engine work. Another
    // column is read on demand; once asked for, it is read ahead too.
    std::vector<bool> asked;
    // Whether asked holds any true entry.
    bool anyAsked = false;

    void Asked(int column)
    {
        auto at = asked.begin() + column;
        if (*at)
            return;
        *at = true;
        anyAsked = true;
        // The rows read ahead lack it: read them again with it.
        window.ForgetAhead();
    }
    // An empty vector stands for every column.
    std::vector<bool> ColumnsToReadAhead() const { return anyAsked ? asked : std::vector<bool>(); }

    // The cursor moved to row (nothing: to no row) with a query that read
    // it: its values become the current ones, and the rows read ahead of
    // the old position no longer follow.
    void KeepRowMovedTo(std::optional<RowValues> row)
    {
        window.ForgetAhead();
        window.SetCurrent(std::move(row));
    }
    // Completes a postponed MoveFirst and keeps the row it found; otherwise does nothing.
    void RunDeferredMoveFirst()
    {
        if (cursor.HasDeferredMoveFirst())
            KeepRowMovedTo(cursor.RunDeferredMoveFirst());
    }
    // The current row's values: those its move read, unless a write on the
    // connection made them doubtful, in which case the row is read again.
    // Raises adErrNoCurrentRecord when the row is gone.
    const RowValues& CurrentRow()
    {
        long long key = cursor.Key();
        if (const RowValues* row = window.Current(key))
            return *row;
        // The window has nothing for this key: read the row alone, and keep it current so the next
        // field read finds it.
        std::optional<RowValues> row = table->Row(key);
        if (!row)
            AdoFail(adErrNoCurrentRecord);
        window.SetCurrent(std::move(row));
        return *window.Current(key);
    }
    void RequireRow() const
    {
        if (!cursor.OnRow())
            AdoFail(adErrNoCurrentRecord);
    }
    void RequireWritable() const
    {
        // A read-only connection is reported before the recordset's own lock.
        if (engine->IsReadOnly())
            FailReadOnly();
        if (readOnlyLock)
            AdoFail(adErrFeatureNotAvailable, "Current Recordset does not support updating. This may be a "
                                              "limitation of the provider, or of the selected locktype.");
    }
};

RecordsetObject::RecordsetObject() = default;

// Leaves the connection's list of recordsets so the connection keeps no pointer to this object.
RecordsetObject::~RecordsetObject()
{
    CloseQuietly();
}

// Checks only that the recordset is open, leaving a deferred MoveFirst pending; Close, EditMode
// and Find use it.
RecordsetObject::OpenState& RecordsetObject::OpenedKeepingDeferredMove() const
{
    if (!m_state)
        AdoFail(adErrObjectClosed);
    return *m_state;
}

// A deferred MoveFirst runs here, before the caller looks at the cursor.
RecordsetObject::OpenState& RecordsetObject::Opened() const
{
    OpenState& state = OpenedKeepingDeferredMove();
    state.RunDeferredMoveFirst();
    return state;
}

// A Fields or Field object passes the generation it was made with; one from a closed or earlier
// opening fails as closed even when the recordset is open again.
RecordsetObject::OpenState& RecordsetObject::Opened(unsigned generation) const
{
    if (!m_state || generation != m_generation)
        AdoFail(adErrObjectClosed);
    m_state->RunDeferredMoveFirst();
    return *m_state;
}

HRESULT RecordsetObject::Open(const _variant_t& Source, const _variant_t& ActiveConnection, CursorTypeEnum,
                              LockTypeEnum LockType, long Options)
{
    return Call([&] {
        if (m_state)
            AdoFail(adErrObjectOpen);
        if (Source.vt != VT_BSTR)
            AdoFail(adErrInvalidArgument, "The recordset source must be a text.");

        _com_ptr_t<ConnectionObject> connection;
        // An open Connection object is shared through its implementation interface; anything else
        // is refused.
        if (ActiveConnection.vt == VT_DISPATCH || ActiveConnection.vt == VT_UNKNOWN) {
            IUnknown* unknown = ActiveConnection.punkVal;
            ConnectionObject* object = nullptr;
            if (!unknown || FAILED(unknown->QueryInterface(IID_ConnectionImplementation, reinterpret_cast<void**>(&object))) ||
                !object)
                AdoFail(adErrInvalidConnection);
            connection.Attach(object);
        } else if (ActiveConnection.vt == VT_BSTR) {
            // A connection string makes a connection of the recordset's own, kept alive by
            // m_connection until Close.
            ConnectionObject* own = new ConnectionObject();
            connection.Attach(own);
            own->OpenText(afx::internal::BstrView(ActiveConnection.bstrVal));
        } else {
            AdoFail(adErrInvalidConnection);
        }
        std::shared_ptr<Engine> engine = connection->OpenEngine();

        std::string text = AfxWideToMultiByte(afx::internal::BstrView(Source.bstrVal), CP_UTF8);
        std::optional<SourceQuery> query;
        // With adCmdTable or adCmdTableDirect the source is only a table name; otherwise it is
        // first parsed as a SELECT.
        bool asTable = Options != adCmdUnspecified && (Options & (adCmdTable | adCmdTableDirect)) != 0;
        if (!asTable)
            query = ParseSourceQuery(text);
        // A bare table name is accepted when the options say table, nothing or adCmdUnknown.
        if (!query && (asTable || Options == adCmdUnspecified || (Options & adCmdUnknown))) {
            if (std::optional<std::string> table = ParseTableName(text))
                query = SourceQuery{*table, std::nullopt};
        }
        if (!query)
            AdoFail(DB_E_ERRORSINCOMMAND,
                    "The recordset source '" + text + "' is not understood: it must be SELECT * FROM <table>, "
                                                      "optionally with WHERE <column> <operator> <value>.");

        std::unique_ptr<Table> table = engine->OpenTable(query->table);
        std::optional<Condition> filter;
        if (query->filter)
            filter = MakeCondition(table->Shape(), *query->filter);
        // Only adLockReadOnly locks; the cursor type is ignored.
        auto state = std::make_unique<OpenState>(engine, std::move(table), std::move(filter), LockType == adLockReadOnly);
        // The first row is read now, so EOF and BOF are right straight after Open.
        state->KeepRowMovedTo(state->cursor.MoveFirst());

        m_state = std::move(state);
        // Fields objects of an earlier opening now fail as closed.
        ++m_generation;
        m_connection = connection;
        m_connection->AddRecordset(this);
        return S_OK;
    });
}

HRESULT RecordsetObject::Close()
{
    return Call([&] {
        // Fails with adErrObjectClosed when already closed, without running a deferred MoveFirst.
        OpenedKeepingDeferredMove();
        CloseQuietly();
        return S_OK;
    });
}

// Also run by the destructor; when already closed it only advances the generation.
void RecordsetObject::CloseQuietly() noexcept
{
    if (m_connection)
        m_connection->RemoveRecordset(this);
    m_state.reset();
    // Fields and Field objects of this opening now fail as closed.
    ++m_generation;
    m_connection = nullptr;
}

long RecordsetObject::GetState()
{
    return m_state ? adStateOpen : adStateClosed;
}

VARIANT_BOOL RecordsetObject::GetadoEOF()
{
    return Call([&] {
        OpenState& state = Opened();
        // During AddNew neither EOF nor BOF holds, even on an empty table, as the new row is
        // current.
        bool eof = state.edit.mode != adEditAdd && state.cursor.Eof();
        return eof ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

VARIANT_BOOL RecordsetObject::GetBOF()
{
    return Call([&] {
        OpenState& state = Opened();
        bool bof = state.edit.mode != adEditAdd && state.cursor.Bof();
        return bof ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

EditModeEnum RecordsetObject::GetEditMode()
{
    return Call([&] { return OpenedKeepingDeferredMove().edit.mode; });
}

void RecordsetObject::StorePendingEdit(OpenState& state)
{
    // Moving away from an edited row stores the edit first.
    if (state.edit.mode != adEditNone)
        StoreEdit(state);
    // Any GetChunk stream ends with the move.
    state.chunks.Reset();
}

HRESULT RecordsetObject::MoveFirst()
{
    return Call([&] {
        OpenState& state = Opened();
        StorePendingEdit(state);
        // Found when needed: a Find that follows at once starts from the
        // start by itself.
        state.window.Forget();
        // Only marks the move; the next call that needs the cursor runs it, while Find searches
        // from the start itself.
        state.cursor.DeferMoveFirst();
        return S_OK;
    });
}

HRESULT RecordsetObject::MoveNext()
{
    return Call([&] {
        OpenState& state = Opened();
        StorePendingEdit(state);
        KeyedCursor& cursor = state.cursor;
        // Before the first row or past the last, the window's next row does not apply and the
        // cursor queries.
        if (!cursor.Bof() && !cursor.Eof()) {
            // A row already read ahead: the cursor lands on it without a query.
            if (std::optional<RowValues> next = state.window.TakeNext(cursor.Key())) {
                cursor.LandOn(next->key);
                state.window.SetCurrent(std::move(next));
                return S_OK;
            }
        }
        // A walk forward reads the rows ahead in the same query.
        const long long count = state.window.RowsToReadAhead();
        const std::vector<bool> columns = state.ColumnsToReadAhead();
        std::vector<RowValues> rows = cursor.MoveNextReadingAhead(count, columns);
        if (rows.empty()) {
            state.KeepRowMovedTo(std::nullopt);
            return S_OK;
        }
        // There may be more: the database may read them while the walk
        // goes through these.
        const bool more = static_cast<long long>(rows.size()) == count;
        const long long last = rows.back().key;
        // The first row becomes the current one where it is, rather than
        // moving the thousands after it one place up.
        RowValues current = std::move(rows.front());
        // The current row stays at index 0 of the batch; the next row to hand out is at index 1.
        state.window.SetAhead(current.key, std::move(rows), 1);
        state.window.SetCurrent(std::move(current));
        if (more && count > 1) {
            state.window.AheadAskedForNow();
            // Sends the query for the rows after last without waiting for them.
            cursor.RowsAfterSoon(last, state.window.RowsToReadAfterThese(), columns);
        }
        return S_OK;
    });
}

HRESULT RecordsetObject::MovePrevious()
{
    return Call([&] {
        OpenState& state = Opened();
        StorePendingEdit(state);
        state.KeepRowMovedTo(state.cursor.MovePrevious());
        return S_OK;
    });
}

HRESULT RecordsetObject::MoveLast()
{
    return Call([&] {
        OpenState& state = Opened();
        StorePendingEdit(state);
        state.KeepRowMovedTo(state.cursor.MoveLast());
        return S_OK;
    });
}

HRESULT RecordsetObject::Find(_bstr_t Criteria, long SkipRecords, SearchDirectionEnum SearchDirection,
                              const _variant_t& Start)
{
    return Call([&] {
        // A MoveFirst just before is left for the search to do.
        OpenState& state = OpenedKeepingDeferredMove();
        if (!IsOmitted(Start))
            AdoFail(adErrFeatureNotAvailable, "Find from a bookmark is not supported; omit the start.");
        // Bad arguments are refused before anything moves or is stored.
        if (SkipRecords < 0 || (SearchDirection != adSearchForward && SearchDirection != adSearchBackward))
            AdoFail(adErrInvalidArgument);
        std::string text = Utf8FromBstr(Criteria);
        std::optional<Comparison> comparison = ParseComparison(text);
        if (!comparison)
            AdoFail(adErrInvalidArgument, "The criterion '" + text + "' is not understood: it must be "
                                                                     "<column> <operator> <value>.");
        // The criterion is checked before the pending edit is stored, so a bad one leaves the edit
        // in place.
        Condition criterion = MakeCondition(state.shape, *comparison);
        StorePendingEdit(state);
        state.KeepRowMovedTo(state.cursor.Find(criterion, SkipRecords, SearchDirection == adSearchForward));
        return S_OK;
    });
}

FieldsPtr RecordsetObject::GetFields()
{
    return Call([&] {
        Opened();
        // The object keeps the recordset and the current generation, and fails once the recordset
        // closes or reopens.
        return FieldsPtr(new FieldsObject(this, m_generation), false);
    });
}

HRESULT RecordsetObject::AddNew(const _variant_t& FieldList, const _variant_t& Values)
{
    return Call([&] {
        OpenState& state = Opened();
        if (!IsOmitted(FieldList) || !IsOmitted(Values))
            AdoFail(adErrFeatureNotAvailable, "AddNew with a field list is not supported; set the fields instead.");
        // Checked before a pending edit is stored, so a refused AddNew leaves that edit pending.
        state.RequireWritable();
        StorePendingEdit(state);
        state.edit = PendingEdit{};
        state.edit.mode = adEditAdd;
        // Saved so CancelUpdate or Delete can return the cursor here.
        state.edit.before = state.cursor.Save();
        return S_OK;
    });
}

HRESULT RecordsetObject::Update(const _variant_t& FieldList, const _variant_t& Values)
{
    return Call([&] {
        OpenState& state = Opened();
        if (!IsOmitted(FieldList) || !IsOmitted(Values))
            AdoFail(adErrFeatureNotAvailable, "Update with a field list is not supported; set the fields instead.");
        // Update with nothing pending does nothing.
        if (state.edit.mode != adEditNone)
            StoreEdit(state);
        return S_OK;
    });
}

void RecordsetObject::StoreEdit(OpenState& state)
{
    state.chunks.Reset();
    PendingEdit& edit = state.edit;
    if (edit.mode == adEditAdd) {
        // The cursor lands on the inserted row's key, making it the current row.
        state.cursor.LandOn(state.table->Insert(edit.values));
    } else if (edit.mode == adEditInProgress && !edit.values.empty()) {
        if (state.table->Update(state.cursor.Key(), edit.values) == 0)
            AdoFail(E_FAIL, "The record cannot be found for updating; another connection may have deleted it.");
    }
    // Reached only when storing succeeded; a failure leaves the edit pending.
    edit = PendingEdit{};
}

HRESULT RecordsetObject::CancelUpdate()
{
    return Call([&] {
        OpenState& state = Opened();
        // Returns to the position AddNew saved; an edit of a stored row just drops its values.
        if (state.edit.mode == adEditAdd)
            state.cursor.Restore(state.edit.before);
        state.edit = PendingEdit{};
        state.chunks.Reset();
        return S_OK;
    });
}

HRESULT RecordsetObject::Delete(AffectEnum AffectRecords)
{
    return Call([&] {
        OpenState& state = Opened();
        if (AffectRecords != adAffectCurrent)
            AdoFail(adErrFeatureNotAvailable, "Only the current record can be deleted.");
        state.RequireWritable();
        state.chunks.Reset();
        if (state.edit.mode == adEditAdd) {
            // The new row was never stored: deleting it abandons it.
            state.cursor.Restore(state.edit.before);
            state.edit = PendingEdit{};
            return S_OK;
        }
        state.RequireRow();
        // The edit is dropped before the delete runs, so a failing delete also discards it.
        state.edit = PendingEdit{};
        // A delete of 0 rows means the row was already gone.
        if (state.table->Delete(state.cursor.Key()) == 0)
            AdoFail(E_FAIL, "The record cannot be found for deleting; another connection may have deleted it.");
        state.cursor.MarkDeleted();
        return S_OK;
    });
}

// Column access for Fields and Field.

const TableShape& RecordsetObject::Shape(unsigned generation) const
{
    return Opened(generation).shape;
}

// A row being added has no key yet, so kNewRowKey stands for it.
long long RecordsetObject::EditKey(const OpenState& state) const
{
    return state.edit.mode == adEditAdd ? kNewRowKey : state.cursor.Key();
}

// Looks in order at a pending value, NULL for an unset field of a new row, the key from the
// cursor, the current row's stored value, and last a value read from the database; scratch holds
// that last one so the returned view stays valid for the caller.
SqlValueView RecordsetObject::ShownValue(unsigned generation, int column, SqlValue& scratch)
{
    OpenState& state = Opened(generation);
    // Reading a field ends any GetChunk stream, so a GetChunk after it starts from the first byte
    // again.
    state.chunks.Reset();
    auto pending = state.edit.values.find(column);
    if (pending != state.edit.values.end())
        return ViewOf(pending->second);
    if (state.edit.mode == adEditAdd)
        return SqlNull{};
    state.RequireRow();
    // The key column holds the row's key, which the cursor already has:
    // asking the database would cost a read transaction for nothing.
    if (state.shape.columns[static_cast<size_t>(column)].isRowKey)
        return state.cursor.Key();
    // Marks the column for read-ahead, which drops rows already read ahead without it.
    state.Asked(column);
    const StoredColumn& stored = state.CurrentRow().Column(static_cast<size_t>(column));
    if (stored.value)
        return *stored.value;
    // Left in the database when the row was read (binary data).
    std::optional<SqlValue> value = state.table->Value(state.cursor.Key(), column);
    if (!value)
        AdoFail(adErrNoCurrentRecord);
    scratch = std::move(*value);
    return ViewOf(scratch);
}

_variant_t RecordsetObject::ColumnValue(unsigned generation, int column)
{
    SqlValue scratch;
    return VariantFromSql(ShownValue(generation, column, scratch));
}

// Only text converts; any other kind, NULL included, gives an empty text and FALSE.
BOOL RecordsetObject::ColumnText(unsigned generation, int column, CString& text)
{
    SqlValue scratch;
    const SqlValueView value = ShownValue(generation, column, scratch);
    const std::string_view* utf8 = std::get_if<std::string_view>(&value);
    if (!utf8) {
        text.Empty();
        return FALSE;
    }
    AnsiFromUtf8(*utf8, text);
    return TRUE;
}

PendingEdit& RecordsetObject::BeginEdit(OpenState& state, int column)
{
    // The writable check comes first, so a read-only recordset fails even on the key column.
    state.RequireWritable();
    // A new row may be given its key (a copy keeps its rows' keys); a
    // stored row keeps the one it has.
    if (state.shape.columns[static_cast<size_t>(column)].isRowKey && state.edit.mode != adEditAdd)
        AdoFail(DB_E_ERRORSOCCURRED, "The column " + Quoted(state.shape.columns[static_cast<size_t>(column)].name) +
                                         " holds the row's key, which the database assigns; it cannot be written.");
    // The first field set on a stored row starts an edit and needs a current row; during AddNew
    // the edit already exists.
    if (state.edit.mode == adEditNone) {
        state.RequireRow();
        state.edit = PendingEdit{};
        state.edit.mode = adEditInProgress;
    }
    state.chunks.Reset();
    return state.edit;
}

void RecordsetObject::PutColumnValue(unsigned generation, int column, const _variant_t& value)
{
    OpenState& state = Opened(generation);
    // Converted before the edit begins, so a value that cannot convert leaves the edit mode
    // unchanged.
    SqlValue converted = SqlFromVariant(value);
    PendingEdit& edit = BeginEdit(state, column);
    edit.values[column] = std::move(converted);
    // A whole value ends a run of AppendChunk calls: a later AppendChunk replaces it.
    edit.chunked.erase(column);
}

void RecordsetObject::AppendColumnChunk(unsigned generation, int column, const _variant_t& data)
{
    OpenState& state = Opened(generation);
    SqlValue piece = SqlFromVariant(data);
    if (!std::holds_alternative<SqlBlob>(piece) && !std::holds_alternative<SqlNull>(piece))
        AdoFail(adErrDataConversion, "AppendChunk takes an array of bytes.");
    PendingEdit& edit = BeginEdit(state, column);
    // Null sets the field to NULL and ends the run of pieces.
    if (std::holds_alternative<SqlNull>(piece)) {
        edit.values[column] = SqlNull{};
        edit.chunked.erase(column);
        return;
    }
    // The first piece of an edit replaces the stored data; the others add to it.
    if (edit.chunked.insert(column).second) {
        edit.values[column] = std::move(piece);
    } else {
        // Pieces of 3 and then 2 bytes leave a 5-byte value pending.
        SqlBlob& bytes = std::get<SqlBlob>(edit.values[column]);
        const SqlBlob& more = std::get<SqlBlob>(piece);
        bytes.insert(bytes.end(), more.begin(), more.end());
    }
}

// Looks in order at a pending value, 0 for an unset field of a new row, the current row's value, a
// blob size read with the row, and only then the server.
long RecordsetObject::ColumnActualSize(unsigned generation, int column)
{
    OpenState& state = Opened(generation);
    auto pending = state.edit.values.find(column);
    if (pending != state.edit.values.end())
        return ActualSizeOf(ViewOf(pending->second));
    if (state.edit.mode == adEditAdd)
        return 0;
    state.RequireRow();
    state.Asked(column);
    const StoredColumn& stored = state.CurrentRow().Column(static_cast<size_t>(column));
    if (stored.value)
        return ActualSizeOf(*stored.value);
    // Binary data too big to come with the row still came with its size.
    if (stored.type == SqlType::Blob)
        return static_cast<long>(stored.blobSize);
    std::optional<long long> size = state.table->ActualSize(state.cursor.Key(), column);
    if (!size)
        AdoFail(adErrNoCurrentRecord);
    return static_cast<long>(*size);
}

_variant_t RecordsetObject::ColumnChunk(unsigned generation, int column, long length)
{
    OpenState& state = Opened(generation);
    if (length < 0)
        AdoFail(adErrInvalidArgument);
    const _variant_t null = afx::internal::NullVariant();
    // The stream is tied to a column and a row key, so a GetChunk on another field or row starts
    // over.
    long long key = EditKey(state);
    // Calls on the same field continue where the last stopped while the stream stays on that
    // column and row.
    if (!state.chunks.IsOn(column, key)) {
        auto pending = state.edit.values.find(column);
        if (pending != state.edit.values.end()) {
            std::optional<SqlBlob> bytes = StreamBytes(ViewOf(pending->second));
            if (!bytes) {
                state.chunks.Reset();
                return null;
            }
            // A pending value streams from its bytes in memory.
            state.chunks.BeginPending(std::move(*bytes), column, key);
        } else if (state.edit.mode == adEditAdd) {
            state.chunks.Reset();
            return null;
        } else {
            state.RequireRow();
            state.Asked(column);
            const StoredColumn& stored = state.CurrentRow().Column(static_cast<size_t>(column));
            if (stored.value) {
                if (stored.type == SqlType::Integer || stored.type == SqlType::Real)
                    AdoFail(adErrDataConversion, "GetChunk reads binary data or text only.");
                // Read with the row: streamed from memory.
                std::optional<SqlBlob> bytes = StreamBytes(*stored.value);
                if (!bytes) {
                    state.chunks.Reset();
                    return null;
                }
                state.chunks.BeginPending(std::move(*bytes), column, key);
            } else {
                // Reset before opening, so a failing open leaves no stream on the old field.
                state.chunks.Reset();
                // length sizes the first piece fetched with the opening, so a first GetChunk of
                // that size takes one round trip.
                ValueOpening opening = state.table->OpenValue(key, column, length);
                if (opening.kind == ValueOpening::Kind::Null)
                    return null;
                if (opening.kind == ValueOpening::Kind::NotStreamable)
                    AdoFail(adErrDataConversion, "GetChunk reads binary data or text only.");
                state.chunks.BeginStored(std::move(opening.reader), column, key);
            }
        }
    }
    SqlBlob bytes;
    // When Read gives false, GetChunk returns Null.
    if (!state.chunks.Read(length, bytes))
        return null;
    return VariantFromSql(std::span<const BYTE>(bytes));
}

} // namespace afx::internal
