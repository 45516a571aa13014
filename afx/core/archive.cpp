/*
 * Buffers a CFile in one direction set by the mode and, on top of that buffer, writes and reads
 * objects, classes, counts and strings in tagged forms. Objects and classes share one index
 * sequence starting at 1. The storer maps each pointer to its index in m_storeMap, and the loader
 * appends to m_loadArray in the same order, so a later tag can name an earlier object or class by
 * index instead of writing it again. Index 0 stands for a null object. A class is written before
 * the first object of it, and an object is mapped before its Serialize runs, so references back to
 * it from inside its own data come out as indices.
 */
#include "afx/core/archive.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>

#include "afx/win32/codepage.h"

namespace {

// Object map tags.
constexpr WORD wNullTag = 0;
// In WORD tags, 0xFFFF is followed by a new class's description, the 0x8000 bit marks an index
// that names a class, and 0x7FFF says a DWORD tag follows. In that DWORD form, 0x80000000 is the
// class bit, and nMaxMapCount keeps every index below it.
constexpr WORD wNewClassTag = 0xFFFF;
constexpr WORD wClassTag = 0x8000;
constexpr WORD wBigObjectTag = 0x7FFF;
constexpr DWORD dwBigClassTag = 0x80000000;
constexpr UINT nMaxMapCount = 0x3FFFFFFE;

constexpr int nMinBufSize = 128;

} // namespace

// The buffer is at least nMinBufSize bytes. A caller's buffer is used only when it is at least
// that large; otherwise one is allocated and owned by m_ownBuffer.
CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_nMapCount(1),
      m_pDocument(nullptr),
      m_pFile(pFile),
      m_nMode(nMode),
      m_nObjectSchema(static_cast<UINT>(-1)),
      m_nBufSize(static_cast<UINT>(nBufSize < nMinBufSize ? nMinBufSize : nBufSize))
{
    if (lpBuf && nBufSize >= nMinBufSize) {
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_ownBuffer.reset(static_cast<BYTE*>(afx::internal::Allocate(m_nBufSize)));
        m_lpBufStart = m_ownBuffer.get();
    }
    m_lpBufCur = m_lpBufStart;
    // When loading, the buffer starts empty (max equals start), so the first read fills it; when
    // storing, max marks the end of free room.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    // Entry 0 of the load map is the null object, so a read tag of 0 yields nullptr; m_nMapCount
    // starts at 1 to match.
    if (IsLoading())
        m_loadArray.push_back(LoadEntry{nullptr, false});
}

void CArchive::ThrowArchiveError(int cause) const
{
    // Name the file, so that a report can say which archive was bad.
    CString name = m_pFile ? m_pFile->GetFilePath() : CString();
    AfxThrowArchiveException(cause, name.IsEmpty() ? nullptr : name.GetString());
}

CArchive::~CArchive()
{
    // A destructor must not throw, so a failing final flush is swallowed; Abort or
    // bNoFlushOnDelete skip the flush altogether.
    if (m_pFile && IsStoring() && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }
}

void CArchive::Close()
{
    if (m_pFile)
        Flush();
    // With the file detached, the destructor does not flush a second time.
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Drops the file without writing what is buffered, so the destructor writes nothing.
    m_pFile = nullptr;
}

void CArchive::Flush()
{
    if (IsLoading()) {
        // Give back what was read ahead, so that the file is positioned just
        // after what the archive has consumed.
        LONGLONG unread = m_lpBufMax - m_lpBufCur;
        // Example: with 100 bytes buffered and 30 consumed, the file is moved back 70 bytes.
        if (unread && m_pFile)
            m_pFile->Seek(-unread, CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        return;
    }
    if (m_lpBufCur != m_lpBufStart && m_pFile)
        m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
}

void CArchive::FillBuffer(UINT nBytesNeeded)
{
    // Keep the unread bytes, move them to the front, then read after them.
    UINT unread = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    if (unread && m_lpBufCur != m_lpBufStart)
        std::memmove(m_lpBufStart, m_lpBufCur, unread);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + unread;
    // Loops because the file may return fewer bytes than asked. nBytesNeeded must not exceed
    // m_nBufSize, since a full buffer asks the file for zero bytes and a result of 0 raises
    // endOfFile.
    while (static_cast<UINT>(m_lpBufMax - m_lpBufStart) < nBytesNeeded) {
        UINT got = m_pFile ? m_pFile->Read(m_lpBufMax, m_nBufSize - static_cast<UINT>(m_lpBufMax - m_lpBufStart)) : 0;
        if (got == 0)
            ThrowArchiveError(CArchiveException::endOfFile);
        m_lpBufMax += got;
    }
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        ThrowArchiveError(CArchiveException::writeOnly);
    if (nMax == 0)
        return 0;
    BYTE* out = static_cast<BYTE*>(lpBuf);
    UINT done = 0;
    // Example: with a 128-byte buffer, 10 bytes buffered and nMax 50, the 10 are copied first. The
    // other 40 are under the buffer size, so the buffer is refilled with up to 128 bytes and 40
    // are taken from it; the result falls short of nMax only at end of file.
    UINT buffered = std::min(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    if (buffered) {
        std::memcpy(out, m_lpBufCur, buffered);
        m_lpBufCur += buffered;
        done = buffered;
    }
    if (done == nMax || !m_pFile)
        return done;
    UINT left = nMax - done;
    if (left >= m_nBufSize) {
        // Large reads go straight from the file into the caller's memory.
        done += m_pFile->Read(out + done, left);
        return done;
    }
    m_lpBufCur = m_lpBufMax = m_lpBufStart;
    UINT got = m_pFile->Read(m_lpBufStart, m_nBufSize);
    m_lpBufMax = m_lpBufStart + got;
    UINT n = std::min(left, got);
    std::memcpy(out + done, m_lpBufCur, n);
    m_lpBufCur += n;
    return done + n;
}

void CArchive::EnsureRead(void* lpBuf, UINT nCount)
{
    // Read comes back short only at end of file, which becomes an archive error here.
    if (Read(lpBuf, nCount) != nCount)
        ThrowArchiveError(CArchiveException::endOfFile);
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (!IsStoring())
        ThrowArchiveError(CArchiveException::readOnly);
    if (nMax == 0)
        return;
    if (nMax <= static_cast<UINT>(m_lpBufMax - m_lpBufCur)) {
        std::memcpy(m_lpBufCur, lpBuf, nMax);
        m_lpBufCur += nMax;
        return;
    }
    Flush();
    // After the flush the buffer is empty, so anything smaller than it fits.
    if (nMax >= m_nBufSize) {
        m_pFile->Write(lpBuf, nMax);
        return;
    }
    std::memcpy(m_lpBufCur, lpBuf, nMax);
    m_lpBufCur += nMax;
}

void CArchive::CheckCount()
{
    if (m_nMapCount >= nMaxMapCount)
        ThrowArchiveError(CArchiveException::badIndex);
}

void CArchive::MapObject(const CObject* pOb)
{
    CheckCount();
    if (IsStoring()) {
        // A null pointer is not mapped, since null is always written as tag 0, but the count still
        // advances so that store and load indices stay in step.
        if (pOb)
            m_storeMap.emplace(pOb, m_nMapCount);
    } else {
        m_loadArray.push_back(LoadEntry{const_cast<CObject*>(pOb), false});
    }
    ++m_nMapCount;
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef)
{
    if (pClassRef->m_wSchema == 0xFFFF) // the class cannot be serialised
        ThrowArchiveError(CArchiveException::badClass);
    auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        DWORD nClassIndex = it->second;
        // Example: a class at index 5 is written as 0x8005; an index of 0x7FFF or more goes out as
        // 0x7FFF, then the DWORD 0x80000000 | index.
        if (nClassIndex < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | nClassIndex);
        } else {
            *this << wBigObjectTag << static_cast<DWORD>(dwBigClassTag | nClassIndex);
        }
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    CheckCount();
    m_storeMap.emplace(pClassRef, m_nMapCount);
    ++m_nMapCount;
}

void CArchive::WriteObject(const CObject* pOb)
{
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        DWORD nObIndex = it->second;
        // The top bit stays clear, which tells an object from a class; the big form carries no
        // class bit.
        if (nObIndex < wBigObjectTag)
            *this << static_cast<WORD>(nObIndex);
        else
            *this << wBigObjectTag << nObIndex;
        return;
    }
    WriteNewObject(pOb);
}

void CArchive::WriteNewObject(const CObject* pOb)
{
    WriteClass(pOb->GetRuntimeClass());
    CheckCount();
    // The object is mapped before Serialize, so references to pOb from inside its data are written
    // as its index; its class already took the index before it.
    m_storeMap.insert_or_assign(pOb, m_nMapCount);
    ++m_nMapCount;
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag)
{
    WORD wTag;
    *this >> wTag;
    DWORD obTag;
    // Examples: 0x8005 becomes 0x80000005, 0x0003 stays 3, and 0 stays 0 (null). 0xFFFF becomes
    // 0x80007FFF, which carries the class bit and is caught by the new-class branch below.
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        // An object reference, not a class.
        if (!pObTag)
            ThrowArchiveError(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef)
            ThrowArchiveError(CArchiveException::badClass);
        // A stored schema that differs from the class's own (the VERSIONABLE_SCHEMA bit aside) is
        // accepted only for a versionable class; its Serialize then sees the stored schema through
        // GetObjectSchema.
        if ((pClassRef->m_wSchema & ~VERSIONABLE_SCHEMA) != nSchema) {
            if (!(pClassRef->m_wSchema & VERSIONABLE_SCHEMA))
                ThrowArchiveError(CArchiveException::badSchema);
        }
        CheckCount();
        // The schema is kept per class, so that a later back reference, which carries no schema,
        // can get it from here.
        m_classSchemas.insert_or_assign(pClassRef, nSchema);
        m_loadArray.push_back(LoadEntry{pClassRef, true});
        ++m_nMapCount;
    } else {
        DWORD nClassIndex = obTag & ~dwBigClassTag;
        // Entry 0 is the null object and never a class.
        if (nClassIndex == 0 || nClassIndex >= m_loadArray.size() || !m_loadArray[nClassIndex].isClass)
            ThrowArchiveError(CArchiveException::badIndex);
        pClassRef = static_cast<CRuntimeClass*>(m_loadArray[nClassIndex].p);
        nSchema = m_classSchemas.find(pClassRef)->second;
    }

    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested))
        ThrowArchiveError(CArchiveException::badClass);
    if (pSchema)
        *pSchema = nSchema;
    if (pObTag)
        *pObTag = obTag;
    return pClassRef;
}

void CArchive::SerializeClass(const CRuntimeClass* pClassRef)
{
    if (IsStoring())
        WriteClass(pClassRef);
    else
        ReadClass(pClassRef);
}

UINT CArchive::GetObjectSchema()
{
    // Hands out the schema once: the value is reset to UINT(-1), so a second call, or one outside
    // ReadObject, gets that instead.
    UINT nResult = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return nResult;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested)
{
    UINT nSchema = 0;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, &nSchema, &obTag);

    if (!pClassRef) {
        // A reference must name a loaded object, not a class; entry 0 gives nullptr.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            ThrowArchiveError(CArchiveException::badIndex);
        CObject* pOb = static_cast<CObject*>(m_loadArray[obTag].p);
        if (pOb && pClassRefRequested && !pOb->IsKindOf(pClassRefRequested))
            ThrowArchiveError(CArchiveException::badClass);
        return pOb;
    }

    CObject* pOb = pClassRef->CreateObject();
    if (!pOb)
        ThrowArchiveError(CArchiveException::badClass);
    size_t mapSize = m_loadArray.size();
    // Saved so that a failure can shrink the map back.
    UINT mapCount = m_nMapCount;
    try {
        CheckCount();
        m_loadArray.push_back(LoadEntry{pOb, false});
        ++m_nMapCount;
        // Saved and restored so that nested ReadObject calls made inside Serialize do not leave
        // their schema behind.
        UINT nSchemaSave = m_nObjectSchema;
        m_nObjectSchema = nSchema;
        pOb->Serialize(*this);
        m_nObjectSchema = nSchemaSave;
    } catch (...) {
        // The object is half read and nobody else holds it; forget it and
        // everything it mapped, so that no later tag can reach it.
        m_loadArray.resize(mapSize);
        m_nMapCount = mapCount;
        delete pOb;
        throw;
    }
    return pOb;
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // Example: 70000 is written as the WORD 0xFFFF, then the DWORD 70000. 0xFFFF itself also takes
    // the long form, because that WORD value is reserved as the escape.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(dwCount);
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF)
        return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

void CArchive::WriteString(LPCSTR lpsz, UINT nLength)
{
    // Lengths 255 to 0xFFFD take a WORD after 0xFF. 0xFFFE is never written as a WORD length
    // because the reader takes it as the UTF-16 marker, so from there on the DWORD follows 0xFF
    // and 0xFFFF.
    if (nLength < 255) {
        *this << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(nLength);
    }
    Write(lpsz, nLength);
}

// Mirrors WriteString's length prefix; nCharSize tells ReadString whether the length counts bytes
// or 16-bit units.
DWORD CArchive::ReadStringLength(int& nCharSize)
{
    nCharSize = 1;
    BYTE bLen;
    *this >> bLen;
    if (bLen < 0xFF)
        return bLen;
    WORD wLen;
    *this >> wLen;
    if (wLen == 0xFFFE) {
        // UTF-16: the length in 16-bit units follows in the same forms.
        nCharSize = 2;
        *this >> bLen;
        if (bLen < 0xFF)
            return bLen;
        *this >> wLen;
        if (wLen < 0xFFFF)
            return wLen;
    } else if (wLen < 0xFFFF) {
        return wLen;
    }
    DWORD dwLen;
    *this >> dwLen;
    return dwLen;
}

void CArchive::ReadString(CString& str)
{
    int nCharSize;
    // The product is taken in 64 bits, so a DWORD count of 16-bit units cannot overflow.
    ULONGLONG nBytes = static_cast<ULONGLONG>(ReadStringLength(nCharSize)) * static_cast<ULONGLONG>(nCharSize);
    // No CString is longer than INT_MAX bytes, so none was written longer.
    if (nBytes > static_cast<ULONGLONG>(INT_MAX))
        ThrowArchiveError(CArchiveException::badIndex);
    // Reading into a local leaves str unchanged when the read throws.
    CString text;
    if (nCharSize == 1) {
        ReadInSteps(nBytes, [&text](UINT n) {
            int at = text.GetLength();
            // Each step grows the string by n bytes and hands back where those bytes go.
            return reinterpret_cast<BYTE*>(text.GetBufferSetLength(at + static_cast<int>(n)) + at);
        });
    } else {
        // The pieces are whole characters: the length is even, and so is
        // every step.
        std::basic_string<char16_t, std::char_traits<char16_t>, CAfxAllocator<char16_t>> wide;
        ReadInSteps(nBytes, [&wide](UINT n) {
            size_t at = wide.size();
            wide.resize(at + n / 2);
            return reinterpret_cast<BYTE*>(wide.data() + at);
        });
        // The UTF-16 text is converted to the multibyte form that CString holds.
        text = CString(afx::internal::RaisingMemoryException([&wide] { return AfxWideToMultiByte({wide.data(), wide.size()}); }));
    }
    str = std::move(text);
}

CArchive& operator<<(CArchive& ar, const CString& string)
{
    // Never more than a reader takes back.
    std::string_view text = string.view();
    if (text.size() > static_cast<size_t>(INT_MAX))
        AfxThrowArchiveException(CArchiveException::genericException);
    ar.WriteString(text.data(), static_cast<UINT>(text.size()));
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string)
{
    ar.ReadString(string);
    return ar;
}
