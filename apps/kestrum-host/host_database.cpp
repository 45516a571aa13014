/*
 * Makes the shared database on a first run. EnsureSharedDatabase creates a scratch file with
 * mkstemp in the target's directory. Seed then opens that file through the ADO objects, creates
 * RESTABLE and adds the database sample set row by row. Only after that is the scratch file
 * hard-linked under the final name. A failure, whether an errno from mkstemp or link or a
 * _com_error from the seeding, becomes the returned message.
 */
#include "apps/kestrum-host/host_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "afx/ado/ado.h"
#include "apps/kestrum-host/sample_resources.h"
#include "kestrum/shareddb/res_table.h"

namespace {

QString ErrnoText(int error)
{
    // The strerror text is decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString DescriptionOf(const _com_error& e)
{
    // The provider's description is used when it is non-empty; otherwise ErrorMessage gives the
    // HRESULT's text.
    const _bstr_t description = e.Description();
    const char* text = static_cast<const char*>(description);
    return text && *text ? QString::fromUtf8(text) : QString::fromUtf8(e.ErrorMessage());
}

// Makes RESTABLE in the empty database file and adds the samples, through
// the same objects the module reads it with.
void Seed(const std::string& path)
{
    const _bstr_t connectionText(("Provider=Microsoft.Jet.OLEDB.4.0; Data Source=" + path).c_str());
    _ConnectionPtr connection;
    HRESULT hr = connection.CreateInstance(__uuidof(Connection));
    // CreateInstance reports failure by HRESULT rather than by throwing, so the failure is raised
    // as a _com_error to reach the one catch in EnsureSharedDatabase.
    if (FAILED(hr))
        _com_issue_error(hr);
    connection->Open(connectionText, _bstr_t(""), _bstr_t(""), adConnectUnspecified);
    connection->Execute(_bstr_t(kCreateResTableSql));

    _RecordsetPtr rows;
    hr = rows.CreateInstance(__uuidof(Recordset));
    if (FAILED(hr))
        _com_issue_error(hr);
    // The dynamic cursor with optimistic locking lets AddNew and Update write rows; the connection
    // goes in as an IDispatch variant with a reference added.
    rows->Open(_variant_t("SELECT * FROM RESTABLE"),
               _variant_t(static_cast<IDispatch*>(connection.GetInterfacePtr()), true), adOpenDynamic,
               adLockOptimistic, adCmdText);
    // By position: 1 NAME, 2 TYPE, 3 KEYWORD, 4 CONTENT.
    for (const std::unique_ptr<CZELResItem>& item : MakeSamples(SampleSet::Database)) {
        // Each sample follows the same steps: AddNew starts a row, the four fields are filled by
        // position, and Update writes the row.
        rows->AddNew();
        FieldsPtr fields = rows->GetFields();
        fields->GetItem(_variant_t(1L))->PutValue(_variant_t(_bstr_t(item->GetName().GetString())));
        fields->GetItem(_variant_t(2L))->PutValue(_variant_t(static_cast<long>(item->GetType())));
        fields->GetItem(_variant_t(3L))->PutValue(_variant_t(_bstr_t(item->GetKeyword().GetString())));
        // CONTENT is binary, so it goes in through AppendChunk as a byte-array variant of the
        // item's data size.
        fields->GetItem(_variant_t(4L))->AppendChunk(AfxByteArrayVariant(item->GetData()->GetData(),
                                                                         item->GetDataSize()));
        rows->Update();
    }
    rows->Close();
    connection->Close();
}

} // namespace

QString DatabaseBesideProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath("Resource.mdb");
}

QString EnsureSharedDatabase(const QString& path)
{
    // Any existing file at the path counts as the database, and nothing is checked inside it.
    if (QFileInfo::exists(path))
        return QString();
    const QFileInfo target(path);
    // The scratch file sits in the same directory as the target because link only works within one
    // file system; mkstemp replaces the XXXXXX with a unique suffix.
    std::string scratch = QDir(target.absolutePath()).filePath(".Resource.mdb.XXXXXX").toStdString();
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        return QObject::tr("%1 cannot be made: %2").arg(path, ErrnoText(errno));
    ::close(fd); // an empty file is an empty database
    QString why;
    try {
        Seed(scratch);
        // Under its name only once whole; a database another program put
        // there meanwhile stays.
        if (::link(scratch.c_str(), path.toLocal8Bit().constData()) != 0 && errno != EEXIST)
            why = QObject::tr("%1 cannot be made: %2").arg(path, ErrnoText(errno));
    } catch (_com_error& e) {
        // A COM failure during seeding or linking leaves why set and the final name untouched.
        why = QObject::tr("%1 cannot be made: %2").arg(path, DescriptionOf(e));
    }
    // The scratch name is removed whether or not the link was made; a finished database lives on
    // through its link. Names with these suffixes may not exist, and unlink's result is ignored.
    for (const char* tail : {"", "-journal", "-wal", "-shm"})
        ::unlink((scratch + tail).c_str());
    // why is empty when the link succeeded or a file already held the name.
    return why;
}
