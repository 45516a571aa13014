#include "apps/kestrum-host/host_document.h"

#include <QFileInfo>

#include "afx/core/replace_file.h"
#include "apps/kestrum-host/sample_resources.h"

namespace {

QString MessageOf(CException* e)
{
    char text[512] = {};
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    return QString::fromLocal8Bit(text);
}

} // namespace

BOOL CHostDocument::OpenOrCreate(const QString& path, QString* pError)
{
    m_library.Clear();
    m_path.clear();
    if (path.isEmpty()) {
        AddSampleResources(m_library);
        return TRUE;
    }
    if (QFileInfo::exists(path))
        return Read(path, pError);
    AddSampleResources(m_library);
    if (!Write(path, pError)) {
        m_library.Clear();
        return FALSE;
    }
    return TRUE;
}

BOOL CHostDocument::Read(const QString& path, QString* pError)
{
    if (!QFileInfo(path).isFile()) {
        *pError = path + ": not a document file";
        return FALSE;
    }
    try {
        CFile file(path.toLocal8Bit().constData(), CFile::modeRead | CFile::shareDenyWrite);
        CArchive ar(&file, CArchive::load);
        m_library.Serialize(ar);
        ar.Close();
    } catch (CException* e) {
        m_library.Clear();
        *pError = path + ": cannot be read as a document: " + MessageOf(e);
        return FALSE;
    }
    m_path = path;
    return TRUE;
}

BOOL CHostDocument::Write(const QString& path, QString* pError)
{
    CReplaceFile file;
    CFileException error;
    if (!file.Open(path.toLocal8Bit().constData(), CFile::modeCreate | CFile::modeWrite, &error)) {
        char text[512] = {};
        error.GetErrorMessage(text, sizeof text);
        *pError = path + ": cannot be written: " + QString::fromLocal8Bit(text);
        return FALSE;
    }
    try {
        CArchive ar(&file, CArchive::store);
        m_library.Serialize(ar);
        ar.Close();
        file.Close();
    } catch (CException* e) {
        *pError = path + ": cannot be written: " + MessageOf(e);
        return FALSE;
    }
    m_path = path;
    return TRUE;
}
