// The sample host's document: a file whose archive holds one local library
// (the format the kestrum tool's "lib" commands read and write).
//
// Opening reads the file and never changes it; a file that cannot be read
// leaves the document as it was. Saving writes a new version beside the
// file and renames it into place once whole, so a failed save loses
// nothing.
#pragma once

#include <QString>

#include <memory>

#include "kestrum/kestrum.h"

class CHostDocument {
public:
    CHostDocument();
    ~CHostDocument();

    // An untitled document: empty, or holding the sample resources.
    void New(bool bSamples);
    // Reads the file into the document. FALSE, with the reason in *pError
    // and the document as it was, when it cannot be read.
    BOOL Open(const QString& path, QString* pError);
    // Writes the document to its file / to the path, which becomes its
    // file. FALSE, with the reason in *pError, when it cannot be written;
    // the file on the disk is then as it was.
    BOOL Save(QString* pError);
    BOOL SaveAs(const QString& path, QString* pError);

    CZELKestrum& Library() { return *m_pLibrary; }
    // The file's path; empty for an untitled document.
    const QString& Path() const { return m_path; }
    // The file's name, or "untitled".
    QString DisplayName() const;
    // Changed since it was made, opened or saved.
    bool IsModified() const { return m_bModified; }
    void SetModified(bool bModified) { m_bModified = bModified; }

private:
    std::unique_ptr<CZELKestrum> m_pLibrary;
    QString m_path;
    bool m_bModified = false;
};
