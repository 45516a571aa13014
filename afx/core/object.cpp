/*
 * Implements CObject's run-time class support: the root record, kind tests that climb base links,
 * dynamic creation that turns std::bad_alloc into the memory exception, and the archive form of a
 * class reference.
 */
#include "afx/core/object.h"

#include <cstring>

#include "afx/core/archive.h"
#include "afx/core/exceptions.h"

// Schema 0xFFFF marks the root not serialisable; with no creation function and no base link it
// ends every IsDerivedFrom walk.
CRuntimeClass CObject::classCObject = {"CObject", sizeof(CObject), 0xFFFF, nullptr, nullptr, nullptr};

CRuntimeClass* CObject::_GetBaseClass()
{
    return nullptr;
}

CRuntimeClass* CObject::GetRuntimeClass() const
{
    return RUNTIME_CLASS(CObject);
}

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsSerializable() const
{
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

CObject* CRuntimeClass::CreateObject()
{
    if (!m_pfnCreateObject)
        return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    }
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
    // Starts at this class itself, so every class counts as derived from itself; a record without
    // a base function ends the walk.
    for (const CRuntimeClass* c = this; c; c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == pBaseClass)
            return TRUE;
    }
    return FALSE;
}

void CRuntimeClass::Store(CArchive& ar) const
{
    WORD nLen = static_cast<WORD>(std::strlen(m_lpszClassName));
    ar << static_cast<WORD>(m_wSchema) << nLen;
    ar.Write(m_lpszClassName, nLen);
}

CRuntimeClass* CRuntimeClass::Load(CArchive& ar, UINT* pwSchemaNum)
{
    WORD wSchema;
    WORD nLen;
    ar >> wSchema >> nLen;
    *pwSchemaNum = wSchema;
    // Class names are short; a longer one cannot name a registered class.
    char szClassName[64];
    if (nLen >= sizeof szClassName)
        return nullptr;
    // The stored name has no terminator, so one is written after it; nLen is at most 63 here,
    // keeping index 63 within the buffer.
    ar.EnsureRead(szClassName, nLen);
    szClassName[nLen] = '\0';
    return FromName(szClassName);
}

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject)
{
    return pObject && pObject->IsKindOf(pClass) ? pObject : nullptr;
}

CObject* afx::internal::ReadObjectOf(CArchive& ar, const CRuntimeClass* pClass)
{
    return ar.ReadObject(pClass);
}
