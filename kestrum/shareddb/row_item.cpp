/*
 * Reads and writes RESTABLE rows through an ADO recordset, moving values between rows and
 * CZELResItem objects. Columns are reached by position, so every read and write depends on the
 * table keeping the order ID, NAME, TYPE, KEYWORD, CONTENT. Adding, modifying and deleting all
 * share StoreFields and the find-by-ID step, and each ends with Update so the change reaches the
 * database. Errors are not caught here: any failed ADO call, or a missing row, raises _com_error
 * to the caller.
 */
#include "kestrum/shareddb/row_item.h"

#include <memory>

#include "afx/ole/com_error.h"

namespace {

// Positions match the order in kCreateResTableSql; a reordered table would put each value in the
// wrong column.
enum Column { kID = 0, kName = 1, kType = 2, kKeyword = 3, kContent = 4 };

FieldPtr Column(const _RecordsetPtr& pRecordset, long nPosition)
{
    return pRecordset->GetFields()->GetItem(_variant_t(nPosition));
}

// The 32-bit payload of an integer value; a value of another kind gives 0.
DWORD IntegerPayload(const _variant_t& value)
{
    // Short values are sign-extended through LONG, so a VT_I2 of -1 gives 0xFFFFFFFF; VT_I8 keeps
    // only its low 32 bits.
    switch (value.vt) {
    case VT_I4:
        return static_cast<DWORD>(value.lVal);
    case VT_I2:
        return static_cast<DWORD>(static_cast<LONG>(value.iVal));
    case VT_UI1:
        return value.bVal;
    case VT_I8:
        return static_cast<DWORD>(value.llVal);
    default:
        return 0;
    }
}

// The field's text in the process's code page, up to its first zero byte
// as the text's C-string form would end; empty for NULL and for values of
// other kinds.
CString TextOf(const FieldPtr& pField)
{
    CString text;
    pField->GetText(text);
    return text;
}

void PutText(const _RecordsetPtr& pRecordset, long nPosition, const CString& text)
{
    Column(pRecordset, nPosition)->PutValue(_variant_t(_bstr_t(text.GetString())));
}

void StoreFields(const _RecordsetPtr& pRecordset, CZELResItem* pItem, bool bEmptyTextAsNull)
{
    // On an added row (bEmptyTextAsNull true) an empty name is never written, so the column keeps
    // NULL; a modified row always gets the text, empty or not.
    if (!bEmptyTextAsNull || !pItem->GetName().IsEmpty())
        PutText(pRecordset, kName, pItem->GetName());
    Column(pRecordset, kType)->PutValue(_variant_t(static_cast<long>(static_cast<LONG>(pItem->GetType()))));
    if (!bEmptyTextAsNull || !pItem->GetKeyword().IsEmpty())
        PutText(pRecordset, kKeyword, pItem->GetKeyword());
    Column(pRecordset, kContent)->AppendChunk(ContentChunk(*pItem->GetData()));
}

void FindRowOrFail(const _RecordsetPtr& pRecordset, DWORD dwID)
{
    // Raises E_FAIL as a _com_error, so Modify and Delete stop before touching whatever row the
    // recordset was left on.
    if (!FindRowOfID(pRecordset, dwID))
        _com_issue_error(E_FAIL);
}

} // namespace

_variant_t ContentChunk(const CByteArray& content)
{
    return AfxByteArrayVariant(content.GetData(), static_cast<SIZE_T>(content.GetSize()));
}

CString IdCriterion(DWORD dwID)
{
    CString criterion;
    // The DWORD is cast to int, so an ID of 0xFFFFFFFF prints as "ID=-1".
    criterion.Format("ID=%d", static_cast<int>(dwID));
    return criterion;
}

bool FindRowOfID(const _RecordsetPtr& pRecordset, DWORD dwID)
{
    // Find searches forward from the current row, so moving to the first row is what lets it find
    // an ID that lies before the cursor.
    pRecordset->MoveFirst();
    pRecordset->Find(_bstr_t(IdCriterion(dwID).GetString()), 0, adSearchForward, vtMissing);
    return !pRecordset->GetadoEOF();
}

CZELResItem* ItemFromCurrentRow(const _RecordsetPtr& pRecordset)
{
    // Held in unique_ptr so that an exception from any field read frees the half-built item;
    // release hands it to the caller only at the end.
    auto pItem = std::make_unique<CZELResItem>();
    pItem->SetID(IntegerPayload(Column(pRecordset, kID)->GetValue()));
    pItem->SetName(TextOf(Column(pRecordset, kName)));
    pItem->SetType(IntegerPayload(Column(pRecordset, kType)->GetValue()));
    pItem->SetKeyword(TextOf(Column(pRecordset, kKeyword)));

    FieldPtr pContent = Column(pRecordset, kContent);
    long nSize = pContent->GetActualSize();
    _variant_t chunk = pContent->GetChunk(nSize);
    if (chunk.vt == (VT_ARRAY | VT_UI1) && chunk.parray) {
        // The chunk is the whole content; its own length is what is there.
        LONG lower = 0;
        // If the bound calls fail these defaults give 0 bytes, and the item is left without
        // content; bounds 0..9 give 10 bytes.
        LONG upper = -1;
        SafeArrayGetLBound(chunk.parray, 1, &lower);
        SafeArrayGetUBound(chunk.parray, 1, &upper);
        LONG nBytes = upper - lower + 1;
        if (nBytes > 0) {
            void* pData = nullptr;
            // The data pointer is valid only between Access and Unaccess, so SetData must copy the
            // bytes in between.
            SafeArrayAccessData(chunk.parray, &pData);
            pItem->SetData(static_cast<const BYTE*>(pData), static_cast<DWORD>(nBytes));
            SafeArrayUnaccessData(chunk.parray);
        }
    }
    return pItem.release();
}

CListingFields::CListingFields(const _RecordsetPtr& pRecordset)
{
    FieldsPtr pFields = pRecordset->GetFields();
    // Fields are fetched once here; each later read returns the value of whatever row the
    // recordset is then on.
    m_pID = pFields->GetItem(_variant_t(static_cast<long>(kID)));
    m_pName = pFields->GetItem(_variant_t(static_cast<long>(kName)));
    m_pKeyword = pFields->GetItem(_variant_t(static_cast<long>(kKeyword)));
}

DWORD CListingFields::ID() const
{
    return IntegerPayload(m_pID->GetValue());
}

void CListingFields::ReadName(CString& strName) const
{
    m_pName->GetText(strName); // the buffer is kept from row to row
}

void CListingFields::ReadKeyword(CString& strKeyword) const
{
    m_pKeyword->GetText(strKeyword);
}

void AddItemRow(const _RecordsetPtr& pRecordset, CZELResItem* pItem)
{
    pRecordset->AddNew(vtMissing, vtMissing);
    StoreFields(pRecordset, pItem, true);
    pRecordset->Update(vtMissing, vtMissing);
    // The ID is read only after Update, since the database assigns it when the row is stored.
    pItem->SetID(IntegerPayload(Column(pRecordset, kID)->GetValue()));
}

void ModifyItemRow(const _RecordsetPtr& pRecordset, CZELResItem* pItem)
{
    // Positions the recordset on the item's row; StoreFields then writes into that current row.
    FindRowOrFail(pRecordset, pItem->GetID());
    StoreFields(pRecordset, pItem, false);
    pRecordset->Update(vtMissing, vtMissing);
}

void DeleteItemRow(const _RecordsetPtr& pRecordset, DWORD dwID)
{
    FindRowOrFail(pRecordset, dwID);
    // Removes the current row, which FindRowOrFail has just made the one with the ID.
    pRecordset->Delete(adAffectCurrent);
    pRecordset->Update(vtMissing, vtMissing);
}
