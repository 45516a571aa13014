/*
 * Implements CHostDocument. Each load or write runs a CArchive over a file, and the document's
 * state changes only after a step succeeds. Open reads into a fresh library, checks the file's
 * head and length around the archive, and only then replaces m_pLibrary. SaveAs writes through a
 * CReplaceFile. MFC exceptions, thrown as CException pointers, become texts in *pError through
 * MessageOf.
 */
#include "apps/kestrum-host/host_document.h"

#include <QFileInfo>
#include <QObject>

#include "afx/core/replace_file.h"
#include "apps/kestrum-host/sample_resources.h"

namespace {

// The buffer is zeroed so the text is empty when GetErrorMessage writes nothing. Delete frees the
// exception, so the caller must not use e afterwards.
QString MessageOf(CException* e)
{
    char text[512] = {};
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    return QString::fromLocal8Bit(text);
}

} // namespace

CHostDocument::CHostDocument() : m_pLibrary(std::make_unique<CZELKestrum>()) {}

CHostDocument::~CHostDocument() = default;

void CHostDocument::New(bool bSamples)
{
    // The new library is built aside and then moved in; the move frees the old one.
    auto pLibrary = std::make_unique<CZELKestrum>();
    if (bSamples)
        AddSampleResources(*pLibrary);
    m_pLibrary = std::move(pLibrary);
    m_path.clear();
    m_bModified = false;
}

BOOL CHostDocument::Open(const QString& path, QString* pError)
{
    if (!QFileInfo(path).isFile()) {
        *pError = QObject::tr("%1: not a document file").arg(path);
        return FALSE;
    }
    auto pLibrary = std::make_unique<CZELKestrum>();
    try {
        CFile file(path.toLocal8Bit().constData(), CFile::modeRead | CFile::shareDenyWrite);
        // A library record starts with a zero word and a count, and is the
        // whole file. Any other start would load quietly as an empty
        // library, which a later Save would write over the file.
        const ULONGLONG length = file.GetLength();
        BYTE head[4] = {};
        // The check rejects files shorter than 6 bytes, short reads, and any file whose first four
        // bytes are not all zero. For example, a 100-byte file beginning 00 00 00 01 fails the OR
        // test.
        if (length < 6 || file.Read(head, sizeof head) != sizeof head || (head[0] | head[1] | head[2] | head[3])) {
            *pError = QObject::tr("%1 cannot be read as a document: it holds no library").arg(path);
            return FALSE;
        }
        // The head check left the position at 4; the archive must start at byte 0.
        file.SeekToBegin();
        {
            // The archive is closed, in its own scope, before the position is compared below.
            CArchive ar(&file, CArchive::load);
            pLibrary->Serialize(ar);
            ar.Close();
        }
        // Bytes left after the library reject the file: with a length of 200 and a position of
        // 180, the open fails.
        if (file.GetPosition() != length) {
            *pError = QObject::tr("%1 cannot be read as a document: it holds more than a library").arg(path);
            return FALSE;
        }
    } catch (CException* e) {
        *pError = QObject::tr("%1 cannot be read as a document: %2").arg(path, MessageOf(e));
        return FALSE;
    }
    // This is the only commit point, so every return above leaves the library, path and flag as
    // they were.
    m_pLibrary = std::move(pLibrary);
    m_path = path;
    m_bModified = false;
    return TRUE;
}

BOOL CHostDocument::Save(QString* pError)
{
    // For an untitled document m_path is empty; HostWindow asks for a path before it gets here.
    return SaveAs(m_path, pError);
}

BOOL CHostDocument::SaveAs(const QString& path, QString* pError)
{
    CReplaceFile file;
    CFileException error;
    // A failed open is reported through the CFileException rather than by throwing.
    if (!file.Open(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite, &error)) {
        char text[512] = {};
        error.GetErrorMessage(text, sizeof text);
        *pError = QObject::tr("%1 cannot be written: %2").arg(path, QString::fromLocal8Bit(text));
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        m_pLibrary->Serialize(ar);
        ar.Close();
        // The archive is closed before the file, so its buffered bytes reach the file first.
        file.Close();
    } catch (CException* e) {
        *pError = QObject::tr("%1 cannot be written: %2").arg(path, MessageOf(e));
        return FALSE;
    }
    // The path and the flag change only after the file is closed without an exception.
    m_path = path;
    m_bModified = false;
    return TRUE;
}

QString CHostDocument::DisplayName() const
{
    return m_path.isEmpty() ? QObject::tr("untitled") : QFileInfo(m_path).fileName();
}
