/*
 * Adapts a CArchive to IStream so that stream-based code can read from a loading archive or write
 * to a storing archive. Each method first checks its arguments and the archive's direction. It
 * then calls the archive, or the archive's CFile, inside a try block, and turns any caught
 * CException into an HRESULT after deleting it. Seek and Stat flush the archive before they touch
 * the file, so the file's position and length match what the stream has consumed or produced.
 * SetSize, CopyTo, LockRegion, UnlockRegion and Clone return STG_E_INVALIDFUNCTION, clearing any
 * out parameters they have.
 */
#include "afx/ole/stream.h"

#include <cstring>

#include "afx/core/archive.h"

const IID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

namespace {

// The HRESULT a failed write stands for.
HRESULT WriteFailure(CException* e)
{
    // Picks the HRESULT by exception kind: disk full becomes STG_E_MEDIUMFULL, memory exhaustion
    // becomes E_OUTOFMEMORY, and anything else becomes STG_E_WRITEFAULT. It deletes the exception,
    // so callers must not touch e afterwards.
    HRESULT hr = STG_E_WRITEFAULT;
    if (auto* fe = dynamic_cast<CFileException*>(e); fe && fe->m_cause == CFileException::diskFull)
        hr = STG_E_MEDIUMFULL;
    else if (dynamic_cast<CMemoryException*>(e))
        hr = E_OUTOFMEMORY;
    e->Delete();
    return hr;
}

} // namespace

CArchiveStream::CArchiveStream(CArchive* pArchive)
    : m_pArchive(pArchive)
{
}

void* CArchiveStream::FindInterface(REFIID riid)
{
    // A request for ISequentialStream is answered with the IStream pointer, which is valid because
    // IStream derives from it. Every other identifier goes to the base lookup.
    if (riid == IID_ISequentialStream)
        return static_cast<IStream*>(this);
    return ComObjectBase::FindInterface(riid);
}

HRESULT CArchiveStream::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    // The count is cleared first, so every failure below reports zero bytes.
    if (pcbRead)
        *pcbRead = 0;
    // A null buffer is accepted only for a zero-byte read.
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    // A storing archive cannot be read.
    if (!m_pArchive || !m_pArchive->IsLoading())
        return STG_E_ACCESSDENIED;
    ULONG got = 0;
    try {
        got = m_pArchive->Read(pv, cb);
    } catch (CException* e) {
        e->Delete();
        return STG_E_READFAULT;
    }
    if (pcbRead)
        *pcbRead = got;
    // A short read is not an error: with cb 100 and 40 bytes available, *pcbRead is 40 and the
    // result is S_FALSE. A zero-byte read gives S_OK.
    return got == cb ? S_OK : S_FALSE;
}

HRESULT CArchiveStream::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten)
        *pcbWritten = 0;
    if (!pv && cb)
        return STG_E_INVALIDPOINTER;
    // A loading archive cannot be written.
    if (!m_pArchive || !m_pArchive->IsStoring())
        return STG_E_ACCESSDENIED;
    try {
        m_pArchive->Write(pv, cb);
    } catch (CException* e) {
        return WriteFailure(e);
    }
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

HRESULT CArchiveStream::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    // Only SET, CUR and END are accepted.
    if (dwOrigin > STREAM_SEEK_END)
        return STG_E_INVALIDFUNCTION;
    // An archive with no file behind it has no position to move.
    if (!m_pArchive || !m_pArchive->GetFile())
        return STG_E_INVALIDFUNCTION;
    CFile* file = m_pArchive->GetFile();
    try {
        // Flushing hands back a loading archive's read-ahead (or writes a
        // storing archive's buffer), so the file stands exactly where the
        // stream does and a relative move starts from the right place.
        m_pArchive->Flush();
        // The start of the move in absolute terms. For example, with CUR at position 10, a move of
        // -15 is below -10 and is refused, while END on a 50-byte file with a move of -50 lands at
        // 0.
        LONGLONG base = dwOrigin == STREAM_SEEK_SET   ? 0
                        : dwOrigin == STREAM_SEEK_CUR ? static_cast<LONGLONG>(file->GetPosition())
                                                      : static_cast<LONGLONG>(file->GetLength());
        // A move to before the start fails and leaves the position alone.
        if (dlibMove.QuadPart < -base)
            return STG_E_INVALIDFUNCTION;
        // dwOrigin is passed straight through because the STREAM_SEEK values equal CFile's
        // origins.
        ULONGLONG pos = file->Seek(dlibMove.QuadPart, dwOrigin);
        if (plibNewPosition)
            plibNewPosition->QuadPart = pos;
    } catch (CException* e) {
        e->Delete();
        return STG_E_INVALIDFUNCTION;
    }
    return S_OK;
}

HRESULT CArchiveStream::Stat(STATSTG* pstatstg, DWORD grfStatFlag)
{
    if (!pstatstg)
        return STG_E_INVALIDPOINTER;
    // Only the NONAME and NOOPEN bits are allowed.
    if (grfStatFlag & ~static_cast<DWORD>(STATFLAG_NONAME | STATFLAG_NOOPEN))
        return STG_E_INVALIDFLAG;
    // Zeroing leaves the name null and every time, mode and lock field at zero.
    std::memset(pstatstg, 0, sizeof(*pstatstg));
    // No name even when one is asked for: archives have none to give, and a
    // null name is what a caller frees without harm.
    pstatstg->type = STGTY_STREAM;
    // Without a file, cbSize stays 0 and the call still succeeds.
    if (m_pArchive && m_pArchive->GetFile()) {
        try {
            // A storing archive's length includes what it still buffers.
            if (m_pArchive->IsStoring())
                m_pArchive->Flush();
            pstatstg->cbSize.QuadPart = m_pArchive->GetFile()->GetLength();
        } catch (CException* e) {
            e->Delete();
            return STG_E_ACCESSDENIED;
        }
    }
    return S_OK;
}

HRESULT CArchiveStream::SetSize(ULARGE_INTEGER)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT CArchiveStream::CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER* pcbRead, ULARGE_INTEGER* pcbWritten)
{
    if (pcbRead)
        pcbRead->QuadPart = 0;
    if (pcbWritten)
        pcbWritten->QuadPart = 0;
    return STG_E_INVALIDFUNCTION;
}

HRESULT CArchiveStream::Commit(DWORD)
{
    // With no archive, or a loading one, there is nothing buffered to write.
    if (!m_pArchive || !m_pArchive->IsStoring())
        return S_OK;
    try {
        m_pArchive->Flush();
    } catch (CException* e) {
        return WriteFailure(e);
    }
    return S_OK;
}

HRESULT CArchiveStream::Revert()
{
    return S_OK;
}

HRESULT CArchiveStream::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT CArchiveStream::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    return STG_E_INVALIDFUNCTION;
}

HRESULT CArchiveStream::Clone(IStream** ppstm)
{
    // The out pointer is cleared so the caller never sees garbage on failure.
    if (ppstm)
        *ppstm = nullptr;
    return STG_E_INVALIDFUNCTION;
}
