/*
 * Converts values between the SQL side and COM VARIANTs, and UTF-8 text to BSTRs and to multibyte
 * CStrings. It also implements the Fields collection and the Field object. Neither holds any data:
 * each keeps the recordset pointer, a generation and, for a Field, a column index. Every method
 * passes these to the recordset inside Call, so the recordset supplies each value, name and type.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "afx/ado/ado_objects_p.h"
#include "afx/ole/bstr_p.h"
#include "afx/ole/variant_p.h"
#include "afx/win32/codepage.h"
#include "afx/win32/text_p.h"

const IID IID_Fields = {0x50FB2279, 0x68D9, 0x4217, {0x9D, 0x91, 0xC9, 0x52, 0xA5, 0x37, 0x28, 0x5C}};
const IID IID_Field = {0x44A7FEED, 0x9BE6, 0x4135, {0xB6, 0x75, 0x23, 0x4F, 0xCA, 0xBB, 0x5F, 0x8F}};

namespace afx::internal {

std::string Utf8FromBstr(const _bstr_t& text)
{
    return AfxWideToMultiByte(text.view(), CP_UTF8);
}

namespace {

// A variant of UTF-8 text. The BSTR is made straight from the text, in one
// allocation when the text is ASCII, as names and keywords mostly are: a
// list fill reads two of them a row.
_variant_t TextVariant(std::string_view text)
{
    // A BSTR's length is a UINT, so longer text fails as out of memory instead of being cut short
    // by the cast below.
    if (text.size() > UINT_MAX)
        _com_issue_error(E_OUTOFMEMORY);
    BSTR bstr;
    if (IsAscii(text)) {
        // Each ASCII byte is one UTF-16 unit, so the exact length is known up front and the copy
        // widens byte by byte. For example, "id" gives a two-unit BSTR with a single allocation
        // and no conversion.
        bstr = SysAllocStringLen(nullptr, static_cast<UINT>(text.size()));
        if (bstr)
            std::copy(text.begin(), text.end(), bstr);
    } else {
        // The BSTR length counts UTF-16 units, not bytes: "é" is two UTF-8 bytes but one unit.
        const std::u16string wide = AfxMultiByteToWide(text, CP_UTF8);
        bstr = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    }
    if (!bstr)
        _com_issue_error(E_OUTOFMEMORY);
    // Attach hands the BSTR to the variant without copying it, so the variant frees it; the null
    // check above keeps a failed allocation out of it.
    VARIANT taken;
    taken.vt = VT_BSTR;
    taken.bstrVal = bstr;
    _variant_t result;
    result.Attach(taken);
    return result;
}

} // namespace

void AnsiFromUtf8(std::string_view text, CString& ansi)
{
    // ASCII reads the same in every code page this framework meets; other
    // text goes the way of a BSTR, so that malformed bytes come out as they
    // would from GetValue.
    auto assign = [&ansi](std::string_view bytes) {
        // SetString takes an int length, so anything beyond INT_MAX fails rather than wrapping.
        if (bytes.size() > INT_MAX)
            _com_issue_error(E_OUTOFMEMORY);
        ansi.SetString(bytes.data(), static_cast<int>(bytes.size()));
    };
    // A zero byte in the UTF-8 text is U+0000, which every code page
    // writes as a zero byte: the text may be cut before it is converted.
    if (!IsAsciiWithoutZero(text)) {
        // When no zero byte exists, find returns npos and substr keeps the whole text. For
        // example, "ab\0é" becomes "ab", which is ASCII and is assigned directly below.
        text = text.substr(0, text.find('\0'));
        if (!IsAscii(text)) {
            // Goes UTF-8 to UTF-16 and then to the multibyte encoding of the one-argument
            // AfxWideToMultiByte.
            assign(AfxWideToMultiByte(AfxMultiByteToWide(text, CP_UTF8)));
            return;
        }
    }
    assign(text);
}

_variant_t VariantFromSql(const SqlValueView& value)
{
    if (const long long* i = std::get_if<long long>(&value)) {
        // An integer that fits 32 bits becomes VT_I4, anything else VT_I8: 42 gives VT_I4,
        // 3000000000 gives VT_I8.
        if (*i >= INT32_MIN && *i <= INT32_MAX)
            return _variant_t(static_cast<int>(*i));
        return _variant_t(*i);
    }
    if (const double* d = std::get_if<double>(&value))
        return _variant_t(*d);
    if (const std::string_view* text = std::get_if<std::string_view>(&value))
        return TextVariant(*text);
    if (const std::span<const BYTE>* bytes = std::get_if<std::span<const BYTE>>(&value))
        return AfxByteArrayVariant(bytes->data(), bytes->size());
    // Every other alternative of the value becomes the null variant.
    return afx::internal::NullVariant();
}

SqlValue SqlFromVariant(const VARIANT& value)
{
    switch (value.vt) {
    case VT_EMPTY:
    case VT_NULL:
        return SqlNull{};
    case VT_I2:
        return static_cast<long long>(value.iVal);
    case VT_I4:
        return static_cast<long long>(value.lVal);
    case VT_I8:
        return static_cast<long long>(value.llVal);
    case VT_UI1:
        return static_cast<long long>(value.bVal);
    case VT_BOOL:
        // Any nonzero boolVal maps to -1, the VARIANT_TRUE value, so a stray 1 reads the same as
        // true.
        return static_cast<long long>(value.boolVal ? -1 : 0);
    case VT_R8:
        return value.dblVal;
    case VT_BSTR:
        return AfxWideToMultiByte(afx::internal::BstrView(value.bstrVal), CP_UTF8);
    case VT_ARRAY | VT_UI1: {
        SAFEARRAY* array = value.parray;
        // A byte array variant with no array reads as an empty blob rather than failing.
        if (!array)
            return SqlBlob();
        // Only one-dimensional arrays of one-byte elements are read; the length is the element
        // count of that single bound.
        if (SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1)
            AdoFail(adErrDataConversion);
        const BYTE* data = static_cast<const BYTE*>(array->pvData);
        return SqlBlob(data, data + array->rgsabound[0].cElements);
    }
    default:
        // Types not listed, such as VT_R4 or VT_DATE, fail with adErrDataConversion.
        AdoFail(adErrDataConversion);
    }
}

// FieldsObject

FieldsObject::FieldsObject(RecordsetObject* recordset, unsigned generation)
    : m_recordset(recordset), m_generation(generation)
{
}

long FieldsObject::GetCount()
{
    return Call([&] { return static_cast<long>(m_recordset->Shape(m_generation).columns.size()); });
}

FieldPtr FieldsObject::GetItem(const _variant_t& Index)
{
    return Call([&] {
        const TableShape& shape = m_recordset->Shape(m_generation);
        // Every accepted case below overwrites this; it only matters as a value out of range.
        long long position = -1;
        switch (Index.vt) {
        case VT_I2:
            position = Index.iVal;
            break;
        case VT_I4:
            position = Index.lVal;
            break;
        case VT_I8:
            position = Index.llVal;
            break;
        case VT_UI1:
            position = Index.bVal;
            break;
        case VT_BSTR: {
            // The name is converted to UTF-8 and looked up in the shape; the _bstr_t copies the
            // caller's BSTR rather than taking it.
            std::optional<int> column = shape.FindColumn(Utf8FromBstr(_bstr_t(Index.bstrVal, true)));
            if (!column)
                AdoFail(adErrItemNotFound);
            position = *column;
            break;
        }
        default:
            AdoFail(adErrInvalidArgument, "A field is found by its position or by its name.");
        }
        // One check covers numbers and names alike. For example, index 5 on a five-column shape is
        // not found, and so is a negative index. It also keeps the int cast below in range.
        if (position < 0 || position >= static_cast<long long>(shape.columns.size()))
            AdoFail(adErrItemNotFound);
        return FieldPtr(new FieldObject(m_recordset, m_generation, static_cast<int>(position)), false);
    });
}

// FieldObject

FieldObject::FieldObject(RecordsetObject* recordset, unsigned generation, int column)
    : m_recordset(recordset), m_generation(generation), m_column(column)
{
}

_variant_t FieldObject::GetValue()
{
    // Each Field method passes its generation and column to the recordset; Call handles what the
    // recordset raises.
    return Call([&] { return m_recordset->ColumnValue(m_generation, m_column); });
}

BOOL FieldObject::GetText(CString& text)
{
    return Call([&] { return m_recordset->ColumnText(m_generation, m_column, text); });
}

void FieldObject::PutValue(const _variant_t& value)
{
    Call([&] { m_recordset->PutColumnValue(m_generation, m_column, value); });
}

long FieldObject::GetActualSize()
{
    return Call([&] { return m_recordset->ColumnActualSize(m_generation, m_column); });
}

_variant_t FieldObject::GetChunk(long Length)
{
    return Call([&] { return m_recordset->ColumnChunk(m_generation, m_column, Length); });
}

HRESULT FieldObject::AppendChunk(const _variant_t& Data)
{
    return Call([&] {
        m_recordset->AppendColumnChunk(m_generation, m_column, Data);
        // S_OK is returned once the append returns; failures come out through Call.
        return S_OK;
    });
}

_bstr_t FieldObject::GetName()
{
    return Call([&] {
        const TableShape& shape = m_recordset->Shape(m_generation);
        // The UTF-8 column name goes to UTF-16 and then into the returned _bstr_t.
        return _bstr_t(std::u16string_view(
            AfxMultiByteToWide(shape.columns[static_cast<size_t>(m_column)].name, CP_UTF8)));
    });
}

DataTypeEnum FieldObject::GetType()
{
    return Call([&] { return m_recordset->Shape(m_generation).columns[static_cast<size_t>(m_column)].type; });
}

long FieldObject::GetAttributes()
{
    return Call([&] {
        bool key = m_recordset->Shape(m_generation).columns[static_cast<size_t>(m_column)].isRowKey;
        // The row key column reports as row ID and key and not as updatable; every other column
        // reports only as updatable.
        return key ? static_cast<long>(adFldRowID | adFldKeyColumn) : static_cast<long>(adFldUpdatable);
    });
}

} // namespace afx::internal
