/*
 * Tests recordsets over a resource table, once for each engine that Engines() lists, plus tests
 * that only an SQLite file can run. Each test fills the table through Raw(), opens a recordset
 * with OpenRecordset, moves with Seek, MoveFirst or Find, and reads through Value, GetChunk and
 * GetText. Each result is checked against Raw()'s view of the stored rows. EngineEvents records
 * the statements and stream opens the engine makes within its scope, and Take hands over those
 * gathered so far. OpensAStream, SelectsTheContent and BytesReadByProcess use these records to
 * prove that a walk never fetches the CONTENT bytes. The row table from RowCases serves both the
 * read test and the write test, so both cover the same mix of NULL, empty, binary, non-ASCII and
 * one-MiB values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "afx/ado/ado.h"
#include "afx/ado/ado_trace.h"
#include "afx/win32/codepage.h"
#include "tests/afx/ado/ado_test_support.h"

using namespace adotest;

namespace {

// One MiB, 1048576 bytes. Read in 100000-byte chunks it makes 10 full pieces and one of 48576, so
// ReadInChunks makes 12 calls. Written in 1 MiB chunks, 20 of them make the 20 MiB test value.
constexpr long kMiB = 1 << 20;

// One row to insert or write. Each std::nullopt stands for NULL in that column, while type is
// always given. An empty string or empty Bytes stands for an empty, non-NULL value.
struct RowCase {
    const char* label;
    std::optional<std::string> name;
    long long type;
    std::optional<std::string> keyword;
    std::optional<Bytes> content;
};

// The six row shapes shared by the read and write tests. They are all-NULL columns, binary content
// that holds zero bytes, text outside ASCII that needs surrogate pairs in UTF-16, empty values
// next to NULL ones, a one-MiB content, and single quotes that would break naive SQL quoting.
std::vector<RowCase> RowCases()
{
    return {
        {"all nullable columns null", std::nullopt, 1, std::nullopt, std::nullopt},
        {"plain text, small content", "logo", 2, "company icon", Bytes{0x00, 0x01, 0xFF, 0x00}},
        {"non-ASCII text", "Gr\u00FC\u00DFe \u4F60\u597D \U0001F389", 3, "caf\u00E9 na\u00EFve \u00C5ngstr\u00F6m",
         Bytes{'G', 'I', 'F'}},
        {"empty texts and empty content", "", 4, "", Bytes{}},
        {"one MiB of content", "big", 5, "large", Pattern(kMiB, 7)},
        {"text with a quote", "it's", 6, "a 'quoted' word", std::nullopt},
    };
}

// Converts UTF-8 to UTF-16 so the expected text can be compared with a BSTR's code units.
std::u16string Wide(const std::string& utf8)
{
    return AfxMultiByteToWide(utf8, CP_UTF8);
}

// Reads a field's stored data the way the module does: in pieces until
// GetChunk has no more.
Bytes ReadInChunks(const FieldPtr& field, long piece, int* calls)
{
    // Every chunk is appended in order, so the result is the whole value when no chunk is lost or
    // repeated.
    Bytes all;
    *calls = 0;
    // The loop stops only on VT_NULL, the field's sign that nothing is left. A NULL value
    // therefore yields zero bytes after one call.
    for (;;) {
        _variant_t chunk = field->GetChunk(piece);
        ++*calls;
        if (chunk.vt == VT_NULL)
            break;
        // Any chunk other than NULL must be a byte array. BytesOf below relies on that.
        EXPECT_EQ(chunk.vt, VT_ARRAY | VT_UI1);
        Bytes bytes = BytesOf(chunk);
        // A field may give less than asked but never more. The last piece of a value is usually
        // shorter, for example 48576 of 100000.
        EXPECT_LE(static_cast<long>(bytes.size()), piece);
        // An empty chunk before the end would look like progress without any bytes. The end is
        // marked only by VT_NULL.
        EXPECT_FALSE(bytes.empty());
        all.insert(all.end(), bytes.begin(), bytes.end());
        // Caps a field that never answers NULL, so the test fails by comparison instead of looping
        // forever.
        if (*calls > 1000)
            break;
    }
    return all;
}

// std::nullopt expects VT_NULL. Otherwise the BSTR must hold exactly the UTF-16 of the expected
// text, and Utf8Of must turn it back into the same UTF-8.
void ExpectText(const _variant_t& value, const std::optional<std::string>& expected, const char* what)
{
    if (!expected) {
        EXPECT_EQ(value.vt, VT_NULL) << what;
        return;
    }
    ASSERT_EQ(value.vt, VT_BSTR) << what;
    // SysStringLen takes the BSTR's stored length instead of stopping at a zero, so a text cut
    // short or padded would not match.
    EXPECT_EQ(std::u16string(value.bstrVal, SysStringLen(value.bstrVal)), Wide(*expected)) << what;
    EXPECT_EQ(Utf8Of(value), *expected) << what;
}

// GetText gives what GetValue gives when that is text, converted to the
// ANSI code page as its BSTR converts, up to its first zero byte; nothing
// for any other value. The string it fills starts with text of its own,
// which must not stay.
void ExpectTextAsValueGives(const FieldPtr& field, const char* what)
{
    // GetValue gives the reference result that GetText must agree with.
    const _variant_t value = field->GetValue();
    // The string is filled beforehand, so a GetText that returns without clearing or overwriting
    // it is caught.
    CString text("left over from an earlier row");
    const BOOL isText = field->GetText(text);
    // For NULL, numbers and bytes, GetText must return FALSE and leave the string empty.
    if (value.vt != VT_BSTR) {
        EXPECT_FALSE(isText) << what;
        EXPECT_TRUE(text.IsEmpty()) << what;
        return;
    }
    EXPECT_TRUE(isText) << what;
    // The BSTR is converted to 8-bit text the same way the field's own conversion is expected to
    // work.
    const std::string converted =
        AfxWideToMultiByte(std::u16string_view(value.bstrVal, SysStringLen(value.bstrVal)));
    // GetText stops at the first zero byte. If there is no zero, find gives npos and substr keeps
    // the whole converted text.
    EXPECT_EQ(std::string(text.GetString(), static_cast<size_t>(text.GetLength())),
              converted.substr(0, converted.find('\0')))
        << what;
}

// A trace event that opens a stored value through the engine's own handle
// to stream it (SQLite's incremental reading).
bool OpensAStream(const std::string& event)
{
    // rfind with position 0 tests only whether the event starts with "blob ".
    return event.rfind("blob ", 0) == 0;
}

// Whether a statement selects the CONTENT value itself: its kind and size
// (typeof, length, octet_length) do not count, as they read no bytes of it.
bool SelectsTheContent(std::string statement)
{
    // Lowercased, so an engine that spells the quoted column name in another case still matches.
    statement = Lower(statement);
    // Preparing a statement reads no row data, and only SELECT statements can fetch the value, so
    // all other events count as not selecting it.
    if (statement.rfind("prepare ", 0) == 0 || statement.rfind("select", 0) != 0)
        return false;
    // Every occurrence of the three size and kind expressions is removed first. Whatever "content"
    // is left then means the value itself is selected.
    for (const std::string header : {"typeof(\"content\")", "octet_length(\"content\")", "length(\"content\")"}) {
        for (size_t at; (at = statement.find(header)) != std::string::npos;)
            statement.erase(at, header.size());
    }
    // Only the select list before " from " counts, so a table or condition that names content does
    // not. With no " from ", find gives npos and the whole statement is searched.
    size_t from = statement.find(" from ");
    return statement.substr(0, from).find("content") != std::string::npos;
}

// The bytes the process has read from files so far, when the system says.
std::optional<long long> BytesReadByProcess()
{
    // On systems without this file the stream fails at once and the function returns nullopt.
    // Callers then skip their test.
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    // The file holds key and value pairs. Reading stops at rchar, the count of bytes the process
    // has read.
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return std::nullopt;
}

// Fixture for tests that run once per engine. EngineTest supplies Raw(), Own() and db().
class RecordsetTest : public EngineTest {};

// Instantiates each TEST_P of RecordsetTest once per engine in Engines(), naming each run with
// EngineName.
INSTANTIATE_TEST_SUITE_P(Engines, RecordsetTest, ::testing::ValuesIn(Engines()), EngineName);

// What only an SQLite file has: rowids, keys that are not the rowid, the
// engine's catalog.
class SqliteRecordsetTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each SQLite-only test starts from a new
    // database.
    ResourceDatabase db;
};

// Inserts every RowCase and then reads each one back by its ID, checking type, text, size, pieces,
// whole value and GetText.
TEST_P(RecordsetTest, EveryKindOfRowReadsBackAsTypedValues)
{
    // ids[i] keeps the key the database gave cases[i], so each row can be found again whatever
    // numbering the engine uses.
    std::vector<RowCase> cases = RowCases();
    std::vector<long long> ids;
    {
        RawRows& raw = Raw();
        for (const RowCase& c : cases)
            ids.push_back(raw.Insert({0, c.name, c.type, c.keyword, c.content}));
    }
    _RecordsetPtr rs = OpenRecordset(Own());
    for (size_t i = 0; i < cases.size(); ++i) {
        const RowCase& c = cases[i];
        SCOPED_TRACE(c.label);
        // Seek moves by ID, so rows are checked in case order without depending on the walk order.
        ASSERT_TRUE(Seek(rs, static_cast<long>(ids[i])));
        _variant_t id = Value(rs, 0);
        ASSERT_EQ(id.vt, VT_I4);
        EXPECT_EQ(id.lVal, ids[i]);
        ExpectText(Value(rs, 1), c.name, "NAME");
        _variant_t type = Value(rs, 2);
        ASSERT_EQ(type.vt, VT_I4);
        EXPECT_EQ(type.lVal, c.type);
        ExpectText(Value(rs, 3), c.keyword, "KEYWORD");

        FieldPtr content = rs->GetFields()->GetItem(4L);
        // A NULL content reports size 0, the same as an empty one. The two are told apart only by
        // GetValue below.
        long size = content->GetActualSize();
        EXPECT_EQ(size, c.content ? static_cast<long>(c.content->size()) : 0);
        int calls = 0;
        Bytes streamed = ReadInChunks(content, 100000, &calls);
        EXPECT_EQ(streamed, c.content.value_or(Bytes{}));
        // One MiB in 100000-byte chunks is 11 pieces, so the twelfth call is the one that returns
        // NULL.
        if (c.content && c.content->size() == static_cast<size_t>(kMiB)) {
            EXPECT_EQ(calls, 12); // 11 pieces, then no more
        }
        // The whole value at once, as the module reads it.
        _variant_t whole = content->GetValue();
        // A NULL content gives VT_NULL as a whole but zero bytes through ReadInChunks, which is
        // why the two checks differ.
        if (!c.content)
            EXPECT_EQ(whole.vt, VT_NULL);
        else
            EXPECT_EQ(BytesOf(whole), *c.content);

        // Every column is checked, so the non-text ID, TYPE and CONTENT columns prove GetText
        // returns FALSE for them.
        for (long column = 0; column < 5; ++column)
            ExpectTextAsValueGives(rs->GetFields()->GetItem(column), ("column " + std::to_string(column)).c_str());
    }
}

// GetText must also follow values that are not yet stored, as GetValue shows them during an edit
// or on a new row.
TEST_P(RecordsetTest, GetTextReadsAnEditsTextsAsGetValueDoes)
{
    const long long id = Raw().Insert({0, std::string("name"), 2, std::string("keyword"), std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    FieldsPtr fields = rs->GetFields();
    // An edit's values, before they are stored, and a new row's.
    ASSERT_TRUE(Seek(rs, static_cast<long>(id)));
    fields->GetItem(1L)->PutValue(_variant_t("edited \u00E9"));
    // An empty variant is put into KEYWORD. Whatever GetValue then reports, GetText must agree
    // with it.
    fields->GetItem(3L)->PutValue(_variant_t());
    ExpectTextAsValueGives(fields->GetItem(1L), "an edited name");
    ExpectTextAsValueGives(fields->GetItem(3L), "a keyword edited to NULL");
    rs->CancelUpdate();
    rs->AddNew();
    // A new row before any value is put into it. Its NAME is not text, so GetText must return
    // FALSE and clear the string.
    ExpectTextAsValueGives(fields->GetItem(1L), "a new row's name");
    fields->GetItem(1L)->PutValue(_variant_t("new"));
    CString text;
    EXPECT_TRUE(fields->GetItem(1L)->GetText(text));
    EXPECT_EQ(text, "new");
    rs->CancelUpdate();

    // Past the last row there is no value to read.
    rs->MoveLast();
    rs->MoveNext();
    EXPECT_THROW(fields->GetItem(1L)->GetText(text), _com_error);
}

// Adds each RowCase through a recordset and reads the stored row back through Raw(), so NULL
// against empty and binary content are checked at the database itself.
TEST_P(RecordsetTest, EveryKindOfRowIsStoredAsWritten)
{
    _RecordsetPtr rs = OpenRecordset(Own());
    RawRows& raw = Raw();
    for (const RowCase& c : RowCases()) {
        SCOPED_TRACE(c.label);
        rs->AddNew();
        FieldsPtr fields = rs->GetFields();
        // Text goes in as 8-bit text in the ANSI code page, as the module has it.
        if (c.name)
            fields->GetItem(1L)->PutValue(_variant_t(c.name->c_str()));
        // TYPE is always written, as every case gives one.
        fields->GetItem(2L)->PutValue(_variant_t(static_cast<long>(c.type)));
        if (c.keyword)
            fields->GetItem(3L)->PutValue(_variant_t(c.keyword->c_str()));
        if (c.content) {
            const Bytes& bytes = *c.content;
            // Writes content in 300000-byte pieces. One MiB then goes in as three full pieces and
            // one of 148576 bytes, which tests that AppendChunk joins them.
            size_t piece = 300000;
            // The loop below runs no times for empty content. One empty chunk is appended so the
            // stored value is empty and not NULL.
            if (bytes.empty())
                fields->GetItem(4L)->AppendChunk(Chunk(bytes));
            for (size_t at = 0; at < bytes.size(); at += piece) {
                Bytes part(bytes.begin() + static_cast<long>(at),
                           bytes.begin() + static_cast<long>(std::min(bytes.size(), at + piece)));
                fields->GetItem(4L)->AppendChunk(Chunk(part));
            }
        }
        // Update stores the new row and makes it current, so Value(rs, 0) then gives its new key.
        rs->Update();
        _variant_t id = Value(rs, 0);
        ASSERT_EQ(id.vt, VT_I4);

        // Reads the row by the key just given, so each column's NULL or empty state is compared as
        // stored.
        std::optional<RawRow> row = raw.Read(id.lVal);
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->name, c.name);
        EXPECT_EQ(row->type, c.type);
        EXPECT_EQ(row->keyword, c.keyword);
        EXPECT_EQ(row->content, c.content);
        // And back through the recordset as the same 8-bit text.
        if (c.name) {
            // _bstr_t converts the BSTR back to 8-bit text, which must match what was put in.
            EXPECT_EQ(std::string(static_cast<const char*>(_bstr_t(Value(rs, 1)))), *c.name);
        }
    }
}

// Two rows already exist, so three added rows must get IDs 3, 4 and 5 in turn, and the table ends
// with 5 rows.
TEST_P(RecordsetTest, UpdateOfANewRowAssignsTheNextIdAndKeepsTheRowCurrent)
{
    {
        RawRows& raw = Raw();
        raw.Insert({0, "a", 1, std::nullopt, std::nullopt});
        raw.Insert({0, "b", 1, std::nullopt, std::nullopt});
    }
    _RecordsetPtr rs = OpenRecordset(Own());
    long previous = 0;
    for (int i = 0; i < 3; ++i) {
        rs->AddNew();
        EXPECT_EQ(rs->GetEditMode(), adEditAdd);
        // A new row has no ID until the database gives it one.
        EXPECT_EQ(Value(rs, 0).vt, VT_NULL);
        rs->GetFields()->GetItem(1L)->PutValue("new");
        rs->Update();
        // After Update the edit is over and the cursor stays on the row just stored, neither at
        // EOF nor at BOF.
        EXPECT_EQ(rs->GetEditMode(), adEditNone);
        EXPECT_FALSE(AtEof(rs));
        EXPECT_EQ(rs->GetBOF(), VARIANT_FALSE);
        long id = Value(rs, 0);
        EXPECT_EQ(id, 3 + i);
        EXPECT_GT(id, previous);
        previous = id;
        EXPECT_EQ(Utf8Of(Value(rs, 1)), "new");
    }
    EXPECT_EQ(Raw().Count(), 5);
}

// A NAME never put in stays NULL. Putting "" into it on an existing row stores empty text, not
// NULL.
TEST_P(RecordsetTest, AnEmptyNameStaysNullOnAddAndBecomesEmptyTextOnModify)
{
    _RecordsetPtr rs = OpenRecordset(Own());
    rs->AddNew();
    rs->GetFields()->GetItem(2L)->PutValue(2L);
    // One empty chunk gives CONTENT an empty value, so only NAME is left without one.
    rs->GetFields()->GetItem(4L)->AppendChunk(Chunk({}));
    rs->Update();
    long id = Value(rs, 0);
    EXPECT_EQ(Raw().Read(id)->name, std::nullopt);

    ASSERT_TRUE(Seek(rs, id));
    rs->GetFields()->GetItem(1L)->PutValue("");
    rs->Update();
    EXPECT_EQ(Raw().Read(id)->name, std::string());
}

// Changes every column of one row. The first AppendChunk of an edit starts the content over, and
// the later chunks of that edit are added after it.
TEST_P(RecordsetTest, ModifyWritesValuesAndTheFirstChunkOfEachEditReplacesTheContent)
{
    long long id = Raw().Insert({0, "old", 2, "old words", Pattern(5000, 1)});
    _RecordsetPtr rs = OpenRecordset(Own());
    ASSERT_TRUE(Seek(rs, static_cast<long>(id)));
    FieldsPtr fields = rs->GetFields();
    fields->GetItem(1L)->PutValue("renamed");
    fields->GetItem(2L)->PutValue(5L);
    fields->GetItem(3L)->PutValue("new words");
    // 700 plus 300 bytes, so the pending content reports 1000 before anything is stored, in place
    // of the stored 5000.
    Bytes first = Pattern(700, 2), second = Pattern(300, 3);
    fields->GetItem(4L)->AppendChunk(Chunk(first));
    fields->GetItem(4L)->AppendChunk(Chunk(second));
    EXPECT_EQ(rs->GetEditMode(), adEditInProgress);
    // Nothing is stored before Update.
    EXPECT_EQ(Raw().Read(id)->name, "old");
    // The edit shows in the fields meanwhile.
    EXPECT_EQ(Utf8Of(fields->GetItem(1L)->GetValue()), "renamed");
    EXPECT_EQ(fields->GetItem(4L)->GetActualSize(), 1000);
    rs->Update();

    // The two chunks joined in order make what Update must store.
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    std::optional<RawRow> row = Raw().Read(id);
    EXPECT_EQ(row->name, "renamed");
    EXPECT_EQ(row->type, 5);
    EXPECT_EQ(row->keyword, "new words");
    EXPECT_EQ(row->content, joined);

    // A new edit starts the content over.
    Bytes third = Pattern(10, 4);
    fields->GetItem(4L)->AppendChunk(Chunk(third));
    rs->Update();
    EXPECT_EQ(Raw().Read(id)->content, third);
}

// Delete takes effect without Update. The cursor stays on the gap the row left until it moves.
TEST_P(RecordsetTest, DeleteRemovesTheRowAtOnceAndTheCursorMovesOnFromIt)
{
    std::vector<long long> ids;
    {
        RawRows& raw = Raw();
        for (int i = 0; i < 3; ++i)
            ids.push_back(raw.Insert({0, "row" + std::to_string(i), 1, std::nullopt, std::nullopt}));
    }
    _RecordsetPtr rs = OpenRecordset(Own());
    ASSERT_TRUE(Seek(rs, static_cast<long>(ids[1])));
    rs->Delete(adAffectCurrent);
    EXPECT_FALSE(Raw().Read(ids[1]).has_value());
    // With nothing pending, Update after Delete must not throw and must not bring the row back.
    rs->Update(); // nothing pending: does nothing
    // Reading the deleted row fails with adErrNoCurrentRecord, and the description mentions the
    // deletion.
    try {
        Value(rs, 1);
        ADD_FAILURE() << "a deleted row has no values";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrNoCurrentRecord));
        EXPECT_NE(DescriptionOf(e).find("deleted"), std::string::npos);
    }
    // MoveNext from the gap goes to the row after it, ids[2].
    rs->MoveNext();
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), ids[2]);
    EXPECT_FALSE(Seek(rs, static_cast<long>(ids[1])));
    EXPECT_EQ(Raw().Count(), 2);
}

// Checks CancelUpdate after AddNew, after an edit of an existing row, and with nothing pending.
TEST_P(RecordsetTest, CancelUpdateAbandonsTheEdit)
{
    long long id = Raw().Insert({0, "kept", 2, "kw", Bytes{1, 2, 3}});
    _RecordsetPtr rs = OpenRecordset(Own());

    // A new row: nothing stored, and the row before it is current again.
    rs->AddNew();
    rs->GetFields()->GetItem(1L)->PutValue("never");
    rs->GetFields()->GetItem(4L)->AppendChunk(Chunk(Bytes{9}));
    rs->CancelUpdate();
    EXPECT_EQ(rs->GetEditMode(), adEditNone);
    EXPECT_EQ(Raw().Count(), 1);
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), id);

    // An edit of a row: the stored values stay.
    rs->GetFields()->GetItem(1L)->PutValue("changed");
    rs->GetFields()->GetItem(4L)->AppendChunk(Chunk(Bytes{7, 7}));
    rs->CancelUpdate();
    EXPECT_EQ(Utf8Of(Value(rs, 1)), "kept");
    EXPECT_EQ(BytesOf(Value(rs, 4)), (Bytes{1, 2, 3}));
    std::optional<RawRow> row = Raw().Read(id);
    EXPECT_EQ(row->name, "kept");
    EXPECT_EQ(row->content, (Bytes{1, 2, 3}));

    // With nothing pending it does nothing.
    EXPECT_NO_THROW(rs->CancelUpdate());
}

// No Update is called. MoveNext itself must store the pending edit of the first row.
TEST_P(RecordsetTest, MovingAwayFromAnEditStoresIt)
{
    long long first = Raw().Insert({0, "one", 1, std::nullopt, std::nullopt});
    Raw().Insert({0, "two", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    rs->GetFields()->GetItem(1L)->PutValue("uno");
    rs->MoveNext();
    EXPECT_EQ(Raw().Read(first)->name, "uno");
}

// The criteria use literal IDs 1 to 4, so they assume the fresh table numbers the four rows from
// 1.
TEST_P(RecordsetTest, FindSeeksFromTheCurrentRowAndEndsAtEofWhenNothingMatches)
{
    std::vector<long long> ids;
    {
        RawRows& raw = Raw();
        ids.push_back(raw.Insert({0, "Alpha", 2, "first", std::nullopt}));
        ids.push_back(raw.Insert({0, "beta", 3, "second", std::nullopt}));
        ids.push_back(raw.Insert({0, "Gamma", 2, "third", std::nullopt}));
        ids.push_back(raw.Insert({0, "delta", 4, "fourth", std::nullopt}));
    }
    _RecordsetPtr rs = OpenRecordset(Own());

    // One Find call. skip counts rows passed over from the start row before matching begins.
    struct FindCase {
        const char* criterion;
        long skip;
        std::optional<long long> from; // current row before the search; nullopt = first row
        std::optional<long long> found; // nullopt = EOF
    };
    const FindCase cases[] = {
        {"ID=2", 0, std::nullopt, ids[1]},
        {"ID = 4", 0, std::nullopt, ids[3]},
        {"[ID]=3", 0, ids[2], ids[2]},       // the current row counts
        {"ID=1", 0, ids[1], std::nullopt},   // rows before the current one do not
        {"ID=99", 0, std::nullopt, std::nullopt},
        {"ID=-5", 0, std::nullopt, std::nullopt},
        {"TYPE=2", 0, ids[1], ids[2]},
        {"TYPE=2", 1, std::nullopt, ids[2]}, // skips the first row itself
        {"TYPE>2", 0, std::nullopt, ids[1]},
        {"TYPE<>2", 0, ids[2], ids[3]},
        {"TYPE>=4", 0, std::nullopt, ids[3]},
        {"NAME='gamma'", 0, std::nullopt, ids[2]}, // text compares case-blind
        {"KEYWORD = 'fourth'", 0, std::nullopt, ids[3]},
        {"NAME='nobody'", 0, std::nullopt, std::nullopt},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.criterion);
        // Each case sets its own start row, so it does not depend on where the case before left
        // the cursor.
        if (c.from)
            ASSERT_TRUE(Seek(rs, static_cast<long>(*c.from)));
        else
            rs->MoveFirst();
        // A forward Find that matches nothing leaves the cursor at EOF, which the found ==
        // std::nullopt cases check.
        rs->Find(c.criterion, c.skip, adSearchForward);
        if (c.found) {
            ASSERT_FALSE(AtEof(rs));
            EXPECT_EQ(static_cast<long>(Value(rs, 0)), *c.found);
        } else {
            EXPECT_TRUE(AtEof(rs));
        }
    }

    // Backward from the last row.
    rs->MoveLast();
    rs->Find("TYPE=2", 0, adSearchBackward);
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), ids[2]);
    rs->Find("ID=99", 0, adSearchBackward);
    EXPECT_EQ(rs->GetBOF(), VARIANT_TRUE);
}

// Each criterion is broken in a different way: no operator, a doubled one, a value that is not a
// number, an unknown column, two conditions, an unclosed quote, and nothing at all.
TEST_P(RecordsetTest, AFindCriterionItCannotUseIsAnInvalidArgument)
{
    Raw().Insert({0, "a", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    // Every bad criterion must fail with adErrInvalidArgument and a description that is not empty.
    for (const char* criterion : {"ID", "ID==", "ID=abc", "NOSUCH=1", "ID=1 AND TYPE=2", "NAME='open", ""}) {
        SCOPED_TRACE(criterion);
        try {
            rs->Find(criterion, 0, adSearchForward);
            ADD_FAILURE() << "accepted";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrInvalidArgument));
            EXPECT_FALSE(DescriptionOf(e).empty());
        }
    }
    // The cursor did not move.
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), 1);
}

// Opens a recordset limited by a WHERE clause and walks it. It must give only TYPE 2 rows in key
// order, with EOF, BOF and MovePrevious behaving at the edges.
TEST_P(RecordsetTest, AFilteredSourceWalksItsRowsInKeyOrder)
{
    std::vector<long long> typeTwo;
    {
        RawRows& raw = Raw();
        // With types {2, 3, 2, 2, 5, 2}, typeTwo gets the keys of the first, third, fourth and
        // sixth rows, in that order.
        const int types[] = {2, 3, 2, 2, 5, 2};
        for (int t : types) {
            long long id = raw.Insert({0, "r", t, std::nullopt, std::nullopt});
            if (t == 2)
                typeTwo.push_back(id);
        }
    }
    _RecordsetPtr rs = OpenRecordset(Own(), "SELECT * FROM RESTABLE WHERE [TYPE]=2");
    EXPECT_EQ(rs->GetBOF(), VARIANT_FALSE);
    std::vector<long long> walked;
    rs->MoveFirst();
    while (!AtEof(rs)) {
        walked.push_back(static_cast<long>(Value(rs, 0)));
        EXPECT_EQ(static_cast<long>(Value(rs, 2)), 2);
        rs->MoveNext();
    }
    EXPECT_EQ(walked, typeTwo);
    // Reaching EOF by walking forward does not also set BOF.
    EXPECT_EQ(rs->GetBOF(), VARIANT_FALSE);
    // A MoveNext at EOF fails instead of staying put.
    try {
        rs->MoveNext();
        ADD_FAILURE() << "moved past the end";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrNoCurrentRecord));
    }
    // MovePrevious from EOF comes back to the last matching row.
    rs->MovePrevious();
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), typeTwo.back());

    // A Find outside the filter finds nothing.
    rs->MoveFirst();
    // The filter also limits Find, so TYPE 3, which exists in the table, is not found.
    rs->Find("TYPE=3", 0, adSearchForward);
    EXPECT_TRUE(AtEof(rs));

    // The source is accepted in lowercase. A filter that matches nothing sets both EOF and BOF,
    // and MoveFirst there does not throw.
    _RecordsetPtr none = OpenRecordset(Own(), "select * from restable where TYPE = 7");
    EXPECT_TRUE(AtEof(none));
    EXPECT_EQ(none->GetBOF(), VARIANT_TRUE);
    EXPECT_NO_THROW(none->MoveFirst());
    EXPECT_TRUE(AtEof(none));
}

// reader is opened once on its own Connection, and its walk must show rows added, renamed and
// deleted through writer without being opened again.
TEST_P(RecordsetTest, AnotherConnectionsCommitsShowWithoutReopening)
{
    long long existing = Raw().Insert({0, "before", 2, std::nullopt, std::nullopt});
    _ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    // The second argument true makes _variant_t AddRef the connection, so the variant holds its
    // own reference.
    _RecordsetPtr reader = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
    ASSERT_FALSE(AtEof(reader));

    _RecordsetPtr writer = OpenRecordset(Own());
    writer->AddNew();
    writer->GetFields()->GetItem(1L)->PutValue("added elsewhere");
    writer->Update();
    long added = Value(writer, 0);

    ASSERT_TRUE(Seek(reader, added));
    EXPECT_EQ(Utf8Of(Value(reader, 1)), "added elsewhere");

    // A change made after the cursor came to a row shows once the cursor
    // comes to the row again.
    ASSERT_TRUE(Seek(reader, static_cast<long>(existing)));
    ASSERT_TRUE(Seek(writer, static_cast<long>(existing)));
    writer->GetFields()->GetItem(1L)->PutValue("renamed elsewhere");
    writer->Update();
    ASSERT_TRUE(Seek(reader, static_cast<long>(existing)));
    EXPECT_EQ(Utf8Of(Value(reader, 1)), "renamed elsewhere");
    // The table holds existing and then added, so MoveLast and then MovePrevious land on existing.
    // The rename must show there too.
    reader->MoveLast();
    reader->MovePrevious();
    EXPECT_EQ(static_cast<long>(Value(reader, 0)), static_cast<long>(existing));
    EXPECT_EQ(Utf8Of(Value(reader, 1)), "renamed elsewhere");

    // And a row deleted elsewhere is gone from the walk.
    writer->Delete(adAffectCurrent);
    std::vector<long> walked;
    for (reader->MoveFirst(); !AtEof(reader); reader->MoveNext())
        walked.push_back(Value(reader, 0));
    EXPECT_EQ(walked, std::vector<long>{added});
}

// Five rows of one MiB each. A walk reading ID, NAME and KEYWORD must neither open a stream on the
// content nor select it.
TEST_P(RecordsetTest, AWalkOverIdNameAndKeywordNeverReadsTheContent)
{
    {
        RawRows& raw = Raw();
        for (int i = 0; i < 5; ++i)
            raw.Insert({0, "n" + std::to_string(i), 2, "k", Pattern(kMiB, static_cast<unsigned>(i))});
    }
    _RecordsetPtr rs = OpenRecordset(Own(), "SELECT * FROM RESTABLE WHERE [TYPE]=2");
    int rows = 0;
    long size = 0;
    _variant_t chunk;
    std::vector<std::string> walk, events;
    {
        // The events recorded while the walk runs are taken apart from those recorded while the
        // content is read.
        EngineEvents engine;
        for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext()) {
            Value(rs, 0);
            Value(rs, 1);
            Value(rs, 3);
            ++rows;
        }
        walk = engine.Take();
        rs->MoveFirst();
        // The size query is not counted by SelectsTheContent. GetChunk of the whole size and
        // GetValue are the two reads expected below.
        size = rs->GetFields()->GetItem(4L)->GetActualSize();
        chunk = rs->GetFields()->GetItem(4L)->GetChunk(size);
        Value(rs, 4);
        events = engine.Take();
    }

    EXPECT_EQ(rows, 5);
    EXPECT_FALSE(walk.empty());
    // The walk may ask for the content's kind and size, never its bytes.
    for (const std::string& event : walk) {
        EXPECT_FALSE(OpensAStream(event)) << event;
        EXPECT_FALSE(SelectsTheContent(event)) << event;
    }
    // Reading the content does show, so the walk's silence means something.
    EXPECT_EQ(size, kMiB);
    EXPECT_EQ(BytesOf(chunk), Pattern(kMiB, 0));
    int streams = 0;
    int selections = 0;
    for (const std::string& event : events) {
        streams += OpensAStream(event);
        selections += SelectsTheContent(event);
    }
    // GetChunk and GetValue: each streams or selects the content once.
    EXPECT_EQ(streams + selections, 2);
}

// A 1000-byte content read in 400-byte pieces. Reading another field resets GetChunk to the start
// of the value.
TEST_P(RecordsetTest, GetChunkStartsOverWhenAnotherFieldIsRead)
{
    Bytes content = Pattern(1000, 9);
    Raw().Insert({0, "x", 1, std::nullopt, content});
    _RecordsetPtr rs = OpenRecordset(Own());
    FieldPtr field = rs->GetFields()->GetItem("content");
    EXPECT_EQ(BytesOf(field->GetChunk(400)), Bytes(content.begin(), content.begin() + 400));
    EXPECT_EQ(BytesOf(field->GetChunk(400)), Bytes(content.begin() + 400, content.begin() + 800));
    // Reading NAME between chunks restarts the stream, so the next chunk is the first 400 bytes
    // again.
    Value(rs, 1);
    EXPECT_EQ(BytesOf(field->GetChunk(400)), Bytes(content.begin(), content.begin() + 400));
    // A request beyond the end gives what is left, then nothing.
    EXPECT_EQ(BytesOf(field->GetChunk(100000)), Bytes(content.begin() + 400, content.end()));
    EXPECT_EQ(field->GetChunk(100000).vt, VT_NULL);
}

// Fields are found by a long or short index, or by a name in any case. An index out of 0..4 or an
// unknown name fails with adErrItemNotFound.
TEST_P(RecordsetTest, FieldsAreFoundByPositionOrByName)
{
    Raw().Insert({0, "named", 3, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    FieldsPtr fields = rs->GetFields();
    EXPECT_EQ(fields->GetCount(), 5);
    EXPECT_EQ(Utf8Of(fields->GetItem("name")->GetValue()), "named");
    EXPECT_EQ(Utf8Of(fields->GetItem(_variant_t(short(1)))->GetValue()), "named");
    EXPECT_EQ(Lower(static_cast<const char*>(fields->GetItem(2L)->GetName())), "type");
    for (const _variant_t& bad : {_variant_t(5L), _variant_t(-1L), _variant_t("NOSUCH")}) {
        try {
            fields->GetItem(bad);
            ADD_FAILURE() << "found a field that is not there";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrItemNotFound));
        }
    }
}

// On an existing row the key cannot be changed. The refused PutValue must not start an edit
// either.
TEST_P(RecordsetTest, TheKeyColumnIsTheDatabasesToAssign)
{
    Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    EXPECT_THROW(rs->GetFields()->GetItem(0L)->PutValue(42L), _com_error);
    EXPECT_EQ(rs->GetEditMode(), adEditNone);
}

// The key comes from the cursor's own position, while other columns are fetched again after a
// write.
TEST_P(RecordsetTest, TheKeyColumnIsReadFromTheCursorWithoutAskingTheDatabase)
{
    long long id = Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs = OpenRecordset(Own());
    // After a write the values read with the row are read again when asked
    // for; the key never is.
    rs->GetFields()->GetItem(1L)->PutValue("y");
    rs->Update();
    _variant_t key;
    std::vector<std::string> keyEvents, events;
    {
        EngineEvents engine;
        key = Value(rs, 0);
        keyEvents = engine.Take();
        EXPECT_EQ(Utf8Of(Value(rs, 1)), "y");
        events = engine.Take();
    }

    EXPECT_EQ(key.vt, VT_I4);
    EXPECT_EQ(static_cast<long>(key), id);
    // No event at all for the key, even right after an Update, while NAME does cause one.
    EXPECT_TRUE(keyEvents.empty());
    EXPECT_FALSE(events.empty()); // another column does ask, so the silence means something
    // A row deleted through the cursor has no key to give either.
    rs->Delete(adAffectCurrent);
    // After Delete the row is gone from the cursor, so even the key read throws.
    EXPECT_THROW(Value(rs, 0), _com_error);
}

// Covers calls through a null pointer, calls on a recordset whose Open failed, and calls on fields
// and recordsets after Close.
TEST_P(RecordsetTest, AClosedOrMissingObjectFailsAsACOMError)
{
    // A null pointer.
    _RecordsetPtr missing;
    try {
        // _com_ptr_t throws E_POINTER with no description when it is used while null, and Release
        // on a null pointer does too.
        missing->MoveFirst();
        ADD_FAILURE() << "called through null";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), E_POINTER);
        EXPECT_EQ(std::string(static_cast<const char*>(e.Description())), "");
    }
    EXPECT_THROW(missing.Release(), _com_error);

    // A recordset whose Open failed stays closed, and says so every time.
    _RecordsetPtr rs;
    ASSERT_EQ(rs.CreateInstance("ADODB.Recordset"), S_OK);
    // The source and connection text given here are refused, and the recordset must stay closed.
    EXPECT_THROW(rs->Open("SELECT * FROM RESTABLE",
                          _variant_t(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + db().Dir() + "/none.mdb").c_str()),
                          adOpenDynamic, adLockOptimistic, adCmdText),
                 _com_error);
    EXPECT_EQ(rs->GetState(), adStateClosed);
    // Asked twice, so the closed state is reported the same way each time and not only once.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            rs->GetadoEOF();
            ADD_FAILURE() << "a closed recordset answered";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrObjectClosed));
            EXPECT_EQ(DescriptionOf(e), "Operation is not allowed when the object is closed.");
            EXPECT_EQ(std::string(static_cast<const char*>(e.Source())), AFX_ADO_ERROR_SOURCE);
        }
    }

    // Fields outlive their recordset's opening but no longer answer.
    Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _RecordsetPtr open = OpenRecordset(Own());
    // The field is taken while the recordset is open. After Close it still exists as an object but
    // its calls throw, and a second Close throws too.
    FieldPtr field = open->GetFields()->GetItem(1L);
    EXPECT_EQ(open->GetState(), adStateOpen);
    open->Close();
    EXPECT_EQ(open->GetState(), adStateClosed);
    EXPECT_THROW(field->GetValue(), _com_error);
    EXPECT_THROW(open->Close(), _com_error);
}

// Closing a Connection closes every recordset opened on it. A closed connection then refuses to
// open a new one with adErrInvalidConnection.
TEST_P(RecordsetTest, ClosingTheConnectionClosesItsRecordsets)
{
    Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    _RecordsetPtr rs = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
    EXPECT_EQ(rs->GetState(), adStateOpen);
    connection->Close();
    EXPECT_EQ(rs->GetState(), adStateClosed);
    EXPECT_THROW(rs->MoveFirst(), _com_error);
    // A closed connection cannot serve a new recordset.
    _RecordsetPtr another;
    another.CreateInstance(__uuidof(Recordset));
    try {
        another->Open("SELECT * FROM RESTABLE", _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true),
                      adOpenDynamic, adLockOptimistic, adCmdText);
        ADD_FAILURE() << "opened on a closed connection";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrInvalidConnection));
    }
}

// Only SELECT * FROM a table with at most one WHERE condition is understood. Other statements,
// unknown tables and unknown columns each give their own code and description.
TEST_P(RecordsetTest, SourcesItDoesNotUnderstandAreRefusedWithTheirText)
{
    const std::string notUnderstood =
        "' is not understood: it must be SELECT * FROM <table>, optionally with WHERE <column> <operator> <value>.";
    struct Refused {
        const char* source;
        HRESULT code;
        std::string description;
    };
    const Refused cases[] = {
        {"SELECT NAME FROM RESTABLE", DB_E_ERRORSINCOMMAND,
         "The recordset source 'SELECT NAME FROM RESTABLE" + notUnderstood},
        {"SELECT * FROM RESTABLE ORDER BY NAME", DB_E_ERRORSINCOMMAND,
         "The recordset source 'SELECT * FROM RESTABLE ORDER BY NAME" + notUnderstood},
        {"DELETE FROM RESTABLE", DB_E_ERRORSINCOMMAND, "The recordset source 'DELETE FROM RESTABLE" + notUnderstood},
        {"SELECT * FROM NOSUCHTABLE", DB_E_NOTABLE, "Cannot find the table 'NOSUCHTABLE' in the database."},
        {"SELECT * FROM RESTABLE WHERE NOSUCH=1", AdoErrorToHResult(adErrInvalidArgument),
         "The table 'RESTABLE' has no column 'NOSUCH'."},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.source);
        _RecordsetPtr rs;
        rs.CreateInstance(__uuidof(Recordset));
        try {
            rs->Open(c.source, Own(), adOpenDynamic, adLockOptimistic, adCmdText);
            ADD_FAILURE() << "opened";
        } catch (_com_error& e) {
            // Compared in lowercase, since the description names the table as the database spells
            // it.
            EXPECT_EQ(e.Error(), c.code);
            // The table's name as the database spells it.
            EXPECT_EQ(Lower(DescriptionOf(e)), Lower(c.description));
        }
        // A refused Open leaves the recordset closed, so it can be opened again later.
        EXPECT_EQ(rs->GetState(), adStateClosed);
    }
}

// With adLockReadOnly, AddNew, PutValue and Delete all throw, and the stored row keeps its name.
TEST_P(RecordsetTest, AReadOnlyLockRefusesEdits)
{
    long long id = Raw().Insert({0, "x", 1, std::nullopt, std::nullopt});
    _RecordsetPtr rs;
    rs.CreateInstance(__uuidof(Recordset));
    rs->Open("SELECT * FROM RESTABLE", Own(), adOpenDynamic, adLockReadOnly,
             adCmdText);
    EXPECT_THROW(rs->AddNew(), _com_error);
    EXPECT_THROW(rs->GetFields()->GetItem(1L)->PutValue("y"), _com_error);
    EXPECT_THROW(rs->Delete(adAffectCurrent), _com_error);
    EXPECT_EQ(Raw().Read(id)->name, "x");
}

// A lookup by ID as the shared library makes it (MoveFirst, Find, the
// five fields, the content's size and then all of it) asks the database
// once: one statement, which on a server is one round trip.
// A walk reads ahead the columns it has asked for: one it asks for later is
// read from that row on, without a query a row.
TEST_P(RecordsetTest, AColumnFirstAskedForInTheMiddleOfAWalkIsReadFromThereOn)
{
    // A 300-row walk asks for NAME from the start, KEYWORD from row 100, and CONTENT's size with
    // TYPE from row 200. Content sizes equal the row index, so GetActualSize must give row.
    constexpr int kRows = 300;
    std::vector<long long> ids;
    {
        RawRows& raw = Raw();
        for (int i = 0; i < kRows; ++i)
            ids.push_back(raw.Insert({0, "n" + std::to_string(i), i % 7, "k" + std::to_string(i),
                                      Pattern(static_cast<size_t>(i), static_cast<unsigned>(i))}));
    }
    _RecordsetPtr rs = OpenRecordset(Own());
    FieldsPtr fields = rs->GetFields();
    EngineEvents engine;
    int row = 0;
    for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext(), ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(static_cast<long>(Value(rs, 0)), ids[static_cast<size_t>(row)]);
        EXPECT_EQ(Utf8Of(Value(rs, 1)), "n" + std::to_string(row));
        if (row >= 100) {
            EXPECT_EQ(Utf8Of(Value(rs, 3)), "k" + std::to_string(row));
        }
        if (row >= 200) {
            EXPECT_EQ(fields->GetItem(4L)->GetActualSize(), row);
            EXPECT_EQ(static_cast<long>(Value(rs, 2)), row % 7);
        }
    }
    EXPECT_EQ(row, kRows);
    // A query a row would be a hundred or more.
    EXPECT_LT(engine.Count(), 50);
}

// Three rows with 8192-byte contents. Each lookup after the first must ask the database exactly
// once for ID, the four other fields, the size and the whole content.
TEST_P(RecordsetTest, ALookupByIdAsksTheDatabaseOnce)
{
    std::vector<long> ids;
    for (unsigned i = 0; i < 3; ++i)
        ids.push_back(static_cast<long>(Raw().Insert({0, "row", 2, "kw", Pattern(8192, i)})));
    _RecordsetPtr rs = OpenRecordset(Own());
    auto lookUp = [&](size_t at) {
        ASSERT_TRUE(Seek(rs, ids[at]));
        FieldsPtr fields = rs->GetFields();
        EXPECT_EQ(static_cast<long>(fields->GetItem(0L)->GetValue()), ids[at]);
        EXPECT_EQ(Utf8Of(fields->GetItem(1L)->GetValue()), "row");
        EXPECT_EQ(static_cast<long>(fields->GetItem(2L)->GetValue()), 2);
        EXPECT_EQ(Utf8Of(fields->GetItem(3L)->GetValue()), "kw");
        FieldPtr content = fields->GetItem(4L);
        EXPECT_EQ(BytesOf(content->GetChunk(content->GetActualSize())), Pattern(8192, static_cast<unsigned>(at)));
    };
    // The first lookup is not counted, since it may prepare statements that later lookups reuse.
    lookUp(0); // the first lookup may prepare what the others use
    EngineEvents engine;
    lookUp(1);
    EXPECT_EQ(engine.Take().size(), 1u);
    lookUp(2);
    EXPECT_EQ(engine.Take().size(), 1u);
}

// Writes 20 MiB in twenty 1 MiB chunks, then reads it back on another recordset in 3 MiB pieces
// and then whole.
TEST_P(RecordsetTest, TwentyMiBOfContentStreamInAndOutInPieces)
{
    const Bytes content = Pattern(20 * kMiB, 11);
    _RecordsetPtr rs = OpenRecordset(Own());
    rs->AddNew();
    rs->GetFields()->GetItem(1L)->PutValue("video");
    rs->GetFields()->GetItem(2L)->PutValue(4L);
    FieldPtr field = rs->GetFields()->GetItem(4L);
    for (size_t at = 0; at < content.size(); at += kMiB)
        field->AppendChunk(Chunk(Bytes(content.begin() + static_cast<long>(at),
                                       content.begin() + static_cast<long>(at + kMiB))));
    EXPECT_EQ(field->GetActualSize(), 20 * kMiB);
    rs->Update();
    const long id = Value(rs, 0);
    std::optional<RawRow> stored = Raw().Read(id);
    ASSERT_TRUE(stored.has_value());
    // EXPECT_TRUE on == so a mismatch does not print 20 MiB of bytes.
    EXPECT_TRUE(stored->content == content) << "the stored content differs";

    // Read back through a recordset of another connection, in pieces and whole.
    _RecordsetPtr reader = OpenRecordset(Own());
    ASSERT_TRUE(Seek(reader, id));
    FieldPtr read = reader->GetFields()->GetItem(4L);
    EXPECT_EQ(read->GetActualSize(), 20 * kMiB);
    int calls = 0;
    EXPECT_TRUE(ReadInChunks(read, 3 * kMiB, &calls) == content) << "the content read in pieces differs";
    // 20 MiB in 3 MiB pieces is 6 full pieces and one of 2 MiB, 7 in all, and the eighth call
    // gives NULL.
    EXPECT_EQ(calls, 8); // 7 pieces, then no more
    // Reading another field restarts the stream, so GetChunk of the whole size starts from the
    // first byte.
    Value(reader, 1); // starts the stream over
    EXPECT_TRUE(BytesOf(read->GetChunk(read->GetActualSize())) == content) << "the content read whole differs";
}

// A key can be given on AddNew, although not on an existing row. The next number assigned is one
// past it: 500 then 501.
TEST_P(RecordsetTest, ANewRowMayBeGivenItsKeyAndRowsAddedLaterNumberPastIt)
{
    _RecordsetPtr rs = OpenRecordset(Own());
    rs->AddNew();
    rs->GetFields()->GetItem(0L)->PutValue(500L);
    rs->GetFields()->GetItem(1L)->PutValue("given");
    rs->Update();
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), 500);
    rs->AddNew();
    rs->GetFields()->GetItem(1L)->PutValue("numbered");
    rs->Update();
    EXPECT_EQ(static_cast<long>(Value(rs, 0)), 501);
    EXPECT_EQ(Raw().Read(500)->name, "given");

    // A key another row has: nothing is stored, and the edit stays to be
    // corrected or cancelled.
    rs->AddNew();
    rs->GetFields()->GetItem(0L)->PutValue(500L);
    try {
        rs->Update();
        ADD_FAILURE() << "stored a second row with key 500";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(DescriptionOf(e).rfind("The change breaks a rule of the table: ", 0), 0u) << DescriptionOf(e);
    }
    EXPECT_EQ(rs->GetEditMode(), adEditAdd);
    rs->CancelUpdate();
    EXPECT_EQ(Raw().Count(), 2);
}

// Rows written through one connection inside BeginTrans are stored only on CommitTrans. Until then
// only that connection sees them, and RollbackTrans discards them.
TEST_P(RecordsetTest, WritesInATransactionAreStoredTogetherOrNotAtAll)
{
    _ConnectionPtr connection;
    ASSERT_EQ(connection.CreateInstance(__uuidof(Connection)), S_OK);
    connection->Open(db().ConnectionText().c_str(), "", "", adConnectUnspecified);
    _RecordsetPtr rs = OpenRecordset(_variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true));
    auto add = [&](const char* name) {
        rs->AddNew();
        rs->GetFields()->GetItem(1L)->PutValue(name);
        rs->GetFields()->GetItem(4L)->AppendChunk(Chunk(Pattern(1000, 5)));
        rs->Update();
        return static_cast<long>(Value(rs, 0));
    };

    // BeginTrans returns the nesting level, 1 for the first transaction.
    EXPECT_EQ(connection->BeginTrans(), 1);
    const long first = add("one");
    add("two");
    // The connection sees its own writes; others see nothing yet.
    EXPECT_TRUE(Seek(rs, first));
    // Raw() reads through a connection of its own, so it sees none of the uncommitted rows.
    EXPECT_EQ(Raw().Count(), 0);
    connection->RollbackTrans();
    EXPECT_EQ(Raw().Count(), 0);
    EXPECT_FALSE(Seek(rs, first));

    connection->BeginTrans();
    add("three");
    add("four");
    connection->CommitTrans();
    EXPECT_EQ(Raw().Count(), 2);

    // One at a time, and none to end without one.
    connection->BeginTrans();
    // A second BeginTrans while one is open throws, since only one transaction can be open at a
    // time.
    EXPECT_THROW(connection->BeginTrans(), _com_error);
    connection->RollbackTrans();
    // Calls CommitTrans and then RollbackTrans through pointers to members. With no transaction
    // open, each fails with adErrIllegalOperation and the same description.
    for (auto end : {&_Connection::CommitTrans, &_Connection::RollbackTrans}) {
        try {
            (connection.GetInterfacePtr()->*end)();
            ADD_FAILURE() << "ended a transaction that was not open";
        } catch (_com_error& e) {
            EXPECT_EQ(e.Error(), AdoErrorToHResult(adErrIllegalOperation));
            EXPECT_EQ(DescriptionOf(e), "No transaction is open on this connection.");
        }
    }
}

// The row is deleted through Raw() after the cursor reached it. Both an Update of an edit and a
// Delete then fail, each saying the record cannot be found.
TEST_P(RecordsetTest, AnEditOfARowDeletedElsewhereFailsSayingSo)
{
    const long id = static_cast<long>(Raw().Insert({0, "gone", 1, std::nullopt, std::nullopt}));
    _RecordsetPtr rs = OpenRecordset(Own());
    ASSERT_TRUE(Seek(rs, id));
    Raw().Exec("DELETE FROM RESTABLE");
    rs->GetFields()->GetItem(1L)->PutValue("changed");
    try {
        rs->Update();
        ADD_FAILURE() << "updated a row that is gone";
    } catch (_com_error& e) {
        EXPECT_EQ(e.Error(), E_FAIL);
        EXPECT_EQ(DescriptionOf(e), "The record cannot be found for updating; another connection may have deleted it.");
    }
    // CancelUpdate drops the failed edit, so Delete below is tried with nothing pending.
    rs->CancelUpdate();
    try {
        rs->Delete(adAffectCurrent);
        ADD_FAILURE() << "deleted a row that is gone";
    } catch (_com_error& e) {
        EXPECT_EQ(DescriptionOf(e), "The record cannot be found for deleting; another connection may have deleted it.");
    }
    EXPECT_EQ(Raw().Count(), 0);
}

// A table with no integer key is walked by SQLite's rowid, in insertion order b then a. An added
// row goes to the end, so CODE reads bac. A WITHOUT ROWID table has nothing to move by and is
// refused.
TEST_F(SqliteRecordsetTest, ATableWithoutAnIntegerKeyMovesByItsRowids)
{
    {
        RawDb raw = db.Raw();
        raw.Exec("CREATE TABLE PLAIN (CODE TEXT, QTY INTEGER); INSERT INTO PLAIN VALUES ('b', 2); "
                 "INSERT INTO PLAIN VALUES ('a', 1); CREATE TABLE NOROWID (K TEXT PRIMARY KEY) WITHOUT ROWID");
    }
    _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()), "SELECT * FROM plain");
    std::vector<std::string> codes;
    for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext())
        codes.push_back(Utf8Of(Value(rs, 0)));
    EXPECT_EQ(codes, (std::vector<std::string>{"b", "a"}));
    rs->AddNew();
    rs->GetFields()->GetItem(0L)->PutValue("c");
    rs->Update();
    EXPECT_EQ(Utf8Of(Value(rs, 0)), "c");
    EXPECT_EQ(db.Raw().Text("SELECT group_concat(CODE, '') FROM PLAIN"), "bac");

    _RecordsetPtr keyless;
    keyless.CreateInstance(__uuidof(Recordset));
    try {
        keyless->Open("SELECT * FROM NOROWID", _variant_t(db.ConnectionText().c_str()), adOpenDynamic,
                      adLockOptimistic, adCmdText);
        ADD_FAILURE() << "opened a table without row keys";
    } catch (_com_error& e) {
        EXPECT_NE(DescriptionOf(e).find("NOROWID"), std::string::npos) << DescriptionOf(e);
    }
}

// Row 7 is inserted by rowid. Where ID is the rowid it reads 7 and is marked as the key and not
// updatable. Elsewhere ID is NULL, updatable and unmarked, and NAME is always just updatable.
TEST_F(SqliteRecordsetTest, OnlyTheColumnThatIsTheRowsKeySaysSoAndGivesTheKeyAsItsValue)
{
    // The engine makes a lone INTEGER PRIMARY KEY the rowid itself, except
    // when it keeps the key in an index of its own: then the column holds
    // values of its own (here NULL), and reading the rowid in its place
    // would make IDs up.
    struct {
        const char* columns;
        bool key;
    } cases[] = {
        {"ID INTEGER PRIMARY KEY, NAME TEXT", true},
        {"ID integer PRIMARY KEY AUTOINCREMENT, NAME TEXT", true},
        {"ID INTEGER, NAME TEXT, PRIMARY KEY (ID DESC)", true},
        {"ID INTEGER PRIMARY KEY DESC, NAME TEXT", false},
        {"ID INT PRIMARY KEY, NAME TEXT", false},
        {"ID INTEGER, NAME TEXT", false},
        {"ID INTEGER, NAME TEXT, PRIMARY KEY (ID, NAME)", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string table = "SHAPE" + std::to_string(++n);
        db.Raw().Exec("CREATE TABLE " + table + " (" + c.columns + "); INSERT INTO " + table +
                      " (rowid, NAME) VALUES (7, 'x')");
        _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()), ("SELECT * FROM " + table).c_str());
        FieldsPtr fields = rs->GetFields();
        long attributes = fields->GetItem(0L)->GetAttributes();
        EXPECT_EQ((attributes & adFldKeyColumn) != 0, c.key) << c.columns;
        EXPECT_EQ((attributes & adFldRowID) != 0, c.key) << c.columns;
        EXPECT_EQ(attributes & adFldUpdatable, c.key ? 0 : adFldUpdatable) << c.columns;
        EXPECT_EQ(fields->GetItem(1L)->GetAttributes(), adFldUpdatable) << c.columns;
        _variant_t id = Value(rs, 0);
        if (c.key)
            EXPECT_EQ(static_cast<long>(id), 7) << c.columns;
        else
            EXPECT_EQ(id.vt, VT_NULL) << c.columns;
    }
}

// Lists the tables named in sqlite_master, sorted. The walk starts without MoveFirst, relying on
// Open to place the cursor on the first row.
TEST_F(SqliteRecordsetTest, TheCatalogOpensAsATableThatListsTheTables)
{
    db.Raw().Exec("CREATE TABLE NOTES (TEXT TEXT)");
    _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()),
                                     "SELECT * FROM sqlite_master WHERE type = 'table'");
    std::vector<std::string> names;
    for (; !AtEof(rs); rs->MoveNext())
        names.push_back(Utf8Of(rs->GetFields()->GetItem("name")->GetValue()));
    std::sort(names.begin(), names.end());
    // sqlite_sequence is listed too, as the engine keeps it as a table of its own.
    EXPECT_EQ(names, (std::vector<std::string>{"NOTES", "RESTABLE", "sqlite_sequence"}));
}

// A file's columns hold whatever kind of value was stored in them: a move
// reads each as stored, and a large BLOB in a text column is read by kind and
// size until it is asked for, as in the content column.
TEST_F(SqliteRecordsetTest, ValuesOfAnotherKindThanTheirColumnsReadBackAsStored)
{
    // Row 1 stores a BLOB in NAME, text in TYPE and text in CONTENT. Row 2 stores a 100000-byte
    // zero BLOB in NAME, a real in TYPE and an integer in CONTENT, against the columns' declared
    // kinds.
    db.Raw().Exec("INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD, CONTENT) VALUES (1, x'00FF10', 'two', 'k', 'words');"
                  "INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD, CONTENT) VALUES (2, zeroblob(100000), 2.5, NULL, 7)");
    auto expectRows = [](const _RecordsetPtr& rs, long id) {
        SCOPED_TRACE(id);
        FieldsPtr fields = rs->GetFields();
        if (id == 1) {
            EXPECT_EQ(fields->GetItem(1L)->GetActualSize(), 3);
            EXPECT_EQ(BytesOf(Value(rs, 1)), (Bytes{0x00, 0xFF, 0x10}));
            EXPECT_EQ(Utf8Of(Value(rs, 2)), "two");
            EXPECT_EQ(Utf8Of(Value(rs, 3)), "k");
            EXPECT_EQ(fields->GetItem(4L)->GetActualSize(), 5);
            EXPECT_EQ(Utf8Of(Value(rs, 4)), "words");
        } else {
            EXPECT_EQ(fields->GetItem(1L)->GetActualSize(), 100000);
            EXPECT_EQ(BytesOf(Value(rs, 1)), Bytes(100000, 0));
            _variant_t type = Value(rs, 2);
            ASSERT_EQ(type.vt, VT_R8);
            EXPECT_EQ(type.dblVal, 2.5);
            EXPECT_EQ(Value(rs, 3).vt, VT_NULL);
            _variant_t content = Value(rs, 4);
            ASSERT_EQ(content.vt, VT_I4);
            EXPECT_EQ(content.lVal, 7);
        }
    };
    _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()));
    long id = 0;
    for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext())
    {
        expectRows(rs, ++id);
        for (long column = 0; column < 5; ++column)
            ExpectTextAsValueGives(rs->GetFields()->GetItem(column), ("column " + std::to_string(column)).c_str());
    }
    EXPECT_EQ(id, 2);
    // Seeking 2 and then 1 reads the same rows out of walk order, so values read by lookup must
    // match values read by walk.
    for (long seek : {2L, 1L}) {
        ASSERT_TRUE(Seek(rs, seek));
        expectRows(rs, seek);
    }
}

// NAME and KEYWORD are raw bytes cast to TEXT, so they may be malformed UTF-8 or hold zero bytes.
// keywordText is what GetText must give for KEYWORD, cut at the first zero byte.
TEST_F(SqliteRecordsetTest, GetTextReadsMalformedTextAsGetValueDoesAndEndsAtAZeroByte)
{
    struct Row {
        const char* what;
        const char* name;    // hexadecimal bytes
        const char* keyword; // hexadecimal bytes
        std::string keywordText;
    };
    const Row rows[] = {
        {"ASCII with a zero byte", "41FF42C3", "6100622E", "a"},
        {"a zero byte after eight bytes", "4142434445464748", "616263646566676800697A", "abcdefgh"},
        {"non-ASCII before a zero byte", "C3A9", "C3A90078", AfxWideToMultiByte(u"\u00E9")},
        {"a zero byte first", "00", "0041", ""},
        {"no zero byte in a long text", "41", "6162636465666768696A6B6C6D6E6F70", "abcdefghijklmnop"},
    };
    // IDs are given explicitly from 1, so MoveFirst and MoveNext meet the rows in the order of
    // rows[].
    long id = 0;
    for (const Row& row : rows) {
        db.Raw().Exec("INSERT INTO RESTABLE (ID, NAME, TYPE, KEYWORD) VALUES (" + std::to_string(++id) +
                      ", CAST(x'" + row.name + "' AS TEXT), 2, CAST(x'" + row.keyword + "' AS TEXT))");
    }
    _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()));
    rs->MoveFirst();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_FALSE(AtEof(rs));
        ExpectTextAsValueGives(rs->GetFields()->GetItem(1L), "name");
        ExpectTextAsValueGives(rs->GetFields()->GetItem(3L), "keyword");
        CString keyword("left over");
        EXPECT_TRUE(rs->GetFields()->GetItem(3L)->GetText(keyword));
        EXPECT_EQ(std::string(keyword.GetString(), static_cast<size_t>(keyword.GetLength())), row.keywordText);
        rs->MoveNext();
    }
}

// The process read counter counts file reads, not what comes over a socket.
TEST_F(SqliteRecordsetTest, AWalkReadsNoContentBytesFromTheFile)
{
    {
        RawDb raw = db.Raw();
        for (int i = 0; i < 8; ++i)
            raw.Insert({0, "n" + std::to_string(i), 2, "k", Pattern(kMiB, static_cast<unsigned>(i))});
    }
    _RecordsetPtr rs = OpenRecordset(_variant_t(db.ConnectionText().c_str()), "SELECT * FROM RESTABLE WHERE [TYPE]=2");
    std::optional<long long> before = BytesReadByProcess();
    // Without the counter there is nothing to measure, so the test is skipped.
    if (!before)
        GTEST_SKIP() << "the process's read counter is not available";
    int rows = 0;
    for (rs->MoveFirst(); !AtEof(rs); rs->MoveNext()) {
        Value(rs, 0);
        Value(rs, 1);
        Value(rs, 3);
        EXPECT_EQ(rs->GetFields()->GetItem(4L)->GetActualSize(), kMiB);
        ++rows;
    }
    std::optional<long long> walked = BytesReadByProcess();
    EXPECT_EQ(rows, 8);
    ASSERT_TRUE(walked);
    // Eight full contents would cost 8 MiB, so less than 1 MiB means no content was read whole.
    EXPECT_LT(*walked - *before, kMiB);
    // Reading one content does cost its bytes, so the walk's figure means something.
    rs->MoveFirst();
    EXPECT_EQ(BytesOf(Value(rs, 4)), Pattern(kMiB, 0));
    std::optional<long long> read = BytesReadByProcess();
    ASSERT_TRUE(read);
    EXPECT_GE(*read - *walked, kMiB);
}

} // namespace
