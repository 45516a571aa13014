// The sample host's document: a file whose archive holds one local library.
#pragma once

#include <QString>

#include "kestrum/kestrum.h"

class CHostDocument {
public:
    // Opens the document at the path: a file there is read (and left as it
    // is); where there is none, a new document with sample resources is
    // made and saved there. An empty path makes an untitled document with
    // the samples, saved nowhere. FALSE, with the reason in *pError and an
    // untitled empty document, when the file cannot be read or the new one
    // cannot be written.
    BOOL OpenOrCreate(const QString& path, QString* pError);

    CZELKestrum& Library() { return m_library; }
    // The file's path; empty for an untitled document.
    const QString& Path() const { return m_path; }

private:
    BOOL Read(const QString& path, QString* pError);
    // Writes the library as a new version of the file, put in its place
    // only once whole.
    BOOL Write(const QString& path, QString* pError);

    CZELKestrum m_library;
    QString m_path;
};
