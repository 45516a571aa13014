#include "kestrum/model/library.h"

#include <memory>

#include "kestrum/model/res_item_limits.h"

namespace {

constexpr DWORD kFirstLocalID = 0x80000000;

} // namespace

CZELKestrum::CZELKestrum() : m_dwNextID(kFirstLocalID) {}

CZELKestrum::~CZELKestrum()
{
    Clear();
}

void CZELKestrum::Clear()
{
    while (!m_resList.IsEmpty())
        delete m_resList.RemoveTail();
}

CZELResList* CZELKestrum::GetResList()
{
    return &m_resList;
}

CZELResItem* CZELKestrum::GetResItem(DWORD dwID)
{
    for (POSITION pos = m_resList.GetHeadPosition(); pos;) {
        CZELResItem* pItem = m_resList.GetNext(pos);
        if (pItem->GetID() == dwID)
            return pItem;
    }
    return nullptr;
}

BOOL CZELKestrum::AddResource(CZELResItem* pItem)
{
    // Appended first: when the list cannot grow, the memory exception leaves
    // the library and the item as they were.
    m_resList.AddTail(pItem);
    pItem->SetID(m_dwNextID++);
    return TRUE;
}

void CZELKestrum::UpdateNextID()
{
    DWORD dwMax = kFirstLocalID;
    for (POSITION pos = m_resList.GetHeadPosition(); pos;) {
        DWORD dwID = m_resList.GetNext(pos)->GetID();
        if (dwID >= dwMax)
            dwMax = dwID;
    }
    m_dwNextID = dwMax + 1;
}

BOOL CZELKestrum::RemoveItem(DWORD dwID)
{
    CZELResItem* pItem = GetResItem(dwID);
    return pItem ? RemoveItem(pItem) : FALSE;
}

BOOL CZELKestrum::RemoveItem(CZELResItem* pItem)
{
    POSITION pos = m_resList.Find(pItem);
    if (!pos)
        return FALSE;
    m_resList.RemoveAt(pos);
    delete pItem;
    return TRUE;
}

void CZELKestrum::Update(CZELKestrum* pOther)
{
    if (pOther == this)
        return;
    // Copied into a list of their own first, then exchanged: a failure while
    // copying leaves this library as it was. The old items go with the copy.
    CZELKestrum copy;
    for (POSITION pos = pOther->m_resList.GetHeadPosition(); pos;) {
        std::unique_ptr<CZELResItem> pItem(new CZELResItem);
        *pItem = *pOther->m_resList.GetNext(pos);
        copy.m_resList.AddTail(pItem.get());
        pItem.release();
    }
    m_resList.Swap(copy.m_resList);
    UpdateNextID();
}

DWORD CZELKestrum::GetDataSize()
{
    DWORD dwTotal = 0;
    for (POSITION pos = m_resList.GetHeadPosition(); pos;)
        dwTotal += m_resList.GetNext(pos)->GetDataSize();
    return dwTotal;
}

HICON CZELKestrum::LoadIcon(DWORD dwID, int nWidth, int nHeight)
{
    CZELResItem* pItem = GetResItem(dwID);
    return pItem ? pItem->LoadIcon(nWidth, nHeight) : nullptr;
}

HICON CZELKestrum::LoadCursor(DWORD dwID)
{
    CZELResItem* pItem = GetResItem(dwID);
    return pItem ? pItem->LoadCursor() : nullptr;
}

BOOL CZELKestrum::DrawJpeg(DWORD dwID, CDC* pDC, CRect rect, BOOL bWhole)
{
    CZELResItem* pItem = GetResItem(dwID);
    return pItem ? pItem->DrawJpeg(pDC, rect, bWhole) : FALSE;
}

CString CZELKestrum::GetResFile(DWORD dwID)
{
    CZELResItem* pItem = GetResItem(dwID);
    return pItem ? pItem->GetResFile() : CString();
}

void CZELKestrum::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // Checked before a byte is written: the record is stored whole or not
        // at all.
        for (POSITION pos = m_resList.GetHeadPosition(); pos;)
            ThrowIfTooLargeToStore(*m_resList.GetNext(pos));
        ar << static_cast<DWORD>(0);
        ar.WriteCount(static_cast<DWORD_PTR>(m_resList.GetCount()));
        // Each item whole, as a new object, even one the document wrote
        // before through a pointer of its own: the loader takes only items
        // it owns alone.
        for (POSITION pos = m_resList.GetHeadPosition(); pos;)
            ar.WriteNewObject(m_resList.GetNext(pos));
        return;
    }
    Clear();
    DWORD dwLeading;
    ar >> dwLeading;
    if (dwLeading != 0)
        return;
    for (DWORD_PTR n = ar.ReadCount(); n > 0; --n) {
        UINT nMapCountBefore = ar.m_nMapCount;
        CObject* pOb = ar.ReadObject(RUNTIME_CLASS(CZELResItem));
        // Every item must be a new object: a null reference or one to an
        // object read before would leave the list with a hole or with an item
        // it does not own alone.
        if (!pOb || ar.m_nMapCount == nMapCountBefore)
            AfxThrowArchiveException(CArchiveException::badIndex);
        std::unique_ptr<CZELResItem> pItem(static_cast<CZELResItem*>(pOb));
        m_resList.AddTail(pItem.get());
        pItem.release();
    }
    UpdateNextID();
}

void CZELKestrum::AssertValid() const {}

void CZELKestrum::Dump(CDumpContext&) const {}
