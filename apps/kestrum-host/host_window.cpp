/*
 * Builds the host's main window. The File menu works CHostDocument through MayLeaveDocument, file
 * dialogs and Report. The Resources menu and the buttons open the module's editors and a finder
 * for each type. The picked ID is kept in m_dwPicked. ShowPicked resolves it through Resource,
 * which uses the library for high-bit IDs and otherwise the reader that OpenDatabase opened, and
 * hands the item to PickedView, which paints an icon, a picture or a note. Every change of
 * document, editing or pick ends in ShowPicked, which keeps the caption, the view and the Preview
 * button in step.
 */
#include "apps/kestrum-host/host_window.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QVBoxLayout>

#include <climits>
#include <vector>

#include "afx/ui/dc_qt.h"
#include "afx/win32/codepage.h"
#include "afx/win32/registry.h"
#include "afx/win32/shell.h"
#include "apps/kestrum-host/host_database.h"
#include "apps/kestrum-host/host_finders.h"

namespace {

// Each Command gives one pick button and one matching Resources menu entry.
struct Command {
    DWORD dwType;
    const char* text;
};

// In the order of the module's editing sheets.
const Command kCommands[] = {
    {RESTYPE_ICON, "Pick icon..."},          {RESTYPE_CURSOR, "Pick cursor..."},
    {RESTYPE_IMAGE, "Pick image..."},        {RESTYPE_GIF, "Pick GIF animation..."},
    {RESTYPE_FLASH, "Pick Flash movie..."}, {RESTYPE_VIDEO, "Pick video..."},
    {RESTYPE_HTML, "Pick HTML content..."},
};

const char* const kDocumentFilter = "Kestrum documents (*.klib);;All files (*)";

// A type that is not listed is named "resource".
const char* TypeName(DWORD dwType)
{
    switch (dwType) {
    case RESTYPE_IMAGE:
        return "image";
    case RESTYPE_ICON:
        return "icon";
    case RESTYPE_GIF:
        return "GIF animation";
    case RESTYPE_VIDEO:
        return "video";
    case RESTYPE_CURSOR:
        return "cursor";
    case RESTYPE_HTML:
        return "HTML content";
    case RESTYPE_FLASH:
        return "Flash movie";
    default:
        return "resource";
    }
}

// These are the types PickedView draws; every other type gets the Preview button instead.
bool IsDrawn(DWORD dwType)
{
    return dwType == RESTYPE_ICON || dwType == RESTYPE_CURSOR || dwType == RESTYPE_IMAGE || dwType == RESTYPE_GIF;
}

// Library IDs are shown in hex and database IDs in decimal: 0x80000002 stays "0x80000002", and 12
// shows as "12".
QString IdText(DWORD dwID)
{
    return (dwID & 0x80000000) ? QString::asprintf("0x%X", static_cast<unsigned>(dwID))
                               : QString::number(static_cast<int>(dwID));
}

// Text of the module (the process's ANSI code page).
QString FromAnsi(const CString& text)
{
    return QString::fromStdU16String(AfxMultiByteToWide(text.GetString()));
}

// The icon's first frame as an image.
QImage ImageOfIcon(HICON hIcon)
{
    std::vector<DWORD> argb;
    SIZE size{};
    // When the pixels cannot be had, the image is null, and paintEvent draws nothing from it.
    if (!AfxGetIconPixels(hIcon, 0, &argb, &size))
        return QImage();
    QImage image(size.cx, size.cy, QImage::Format_ARGB32);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            image.setPixel(x, y, argb[static_cast<size_t>(y * size.cx + x)]);
    return image;
}

// The browser as the module's previews find it: the default value of the
// browser's App Paths key (the desktop's opener where no registry names
// one).
QByteArray BrowserPath()
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE", 0,
                      KEY_READ, &hKey) != ERROR_SUCCESS)
        return QByteArray();
    char path[PATH_MAX] = {};
    // One byte is kept back, so the zeroed last byte still ends the text when the value fills the
    // rest of the buffer.
    DWORD size = sizeof path - 1;
    const LONG result = RegQueryValueExA(hKey, nullptr, nullptr, nullptr, reinterpret_cast<LPBYTE>(path), &size);
    RegCloseKey(hKey);
    // The result is empty when the key or the value is missing; PreviewPicked then does nothing.
    return result == ERROR_SUCCESS ? QByteArray(path) : QByteArray();
}

QFileDialog* DocumentDialog(QWidget* pParent, const QString& title, QFileDialog::AcceptMode mode,
                            const QString& path)
{
    // The caller owns the dialog; it starts at path, or at the current directory when path is
    // empty.
    auto* dialog = new QFileDialog(pParent, title, path.isEmpty() ? QDir::currentPath() : path, kDocumentFilter);
    // Qt's own dialog, as the module's are: alike everywhere, and testable.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(mode);
    if (mode == QFileDialog::AcceptOpen) {
        // Opening needs an existing file; saving accepts any name and adds .klib when the name has
        // no suffix.
        dialog->setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix("klib");
    }
    return dialog;
}

} // namespace

PickedView::PickedView(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(200, 140);
}

PickedView::~PickedView()
{
    // The destructor frees the view's own icon handle and its own copy of the item.
    DestroyIcon(m_hIcon);
    delete m_pItem;
}

void PickedView::Show(const CZELResItem* pItem)
{
    // The previous icon and copy are released before the new item is taken, so Show(nullptr)
    // leaves the view blank.
    DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    delete m_pItem;
    m_pItem = nullptr;
    if (pItem) {
        // A copy is kept, so what is painted does not depend on how long the caller's item lives.
        m_pItem = new CZELResItem;
        *m_pItem = *pItem;
        // Only icons and cursors get a handle; other types keep m_hIcon null.
        if (m_pItem->GetType() == RESTYPE_ICON)
            m_hIcon = m_pItem->LoadIcon(0, 0);
        else if (m_pItem->GetType() == RESTYPE_CURSOR)
            m_hIcon = m_pItem->LoadCursor();
    }
    update();
}

void PickedView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (!m_pItem)
        return;
    if (m_hIcon) {
        const QImage image = ImageOfIcon(m_hIcon);
        // The icon is drawn at twice its size and centred: a 32 by 32 icon fills 64 by 64.
        QRect target(QPoint(0, 0), image.size() * 2);
        target.moveCenter(rect().center());
        painter.drawImage(target, image);
        return;
    }
    if (m_pItem->GetType() == RESTYPE_IMAGE || m_pItem->GetType() == RESTYPE_GIF) {
        CPainterDC dc(&painter);
        // Pictures are scaled into the view with an 8-pixel margin on every side.
        m_pItem->DrawJpeg(&dc, CRect(8, 8, width() - 8, height() - 8), TRUE);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter,
                     tr("No picture of a %1: Preview opens it in the browser").arg(TypeName(m_pItem->GetType())));
}

HostWindow::HostWindow(CHostDocument& document, const QString& databaseNote) : m_document(document)
{
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(tr("&New"), QKeySequence::New, this, [this] { NewDocument(); });
    file->addAction(tr("&Open..."), QKeySequence::Open, this, [this] { OpenDocument(); });
    file->addAction(tr("&Save"), QKeySequence::Save, this, [this] { SaveDocument(); });
    file->addAction(tr("Save &As..."), QKeySequence::SaveAs, this, [this] { SaveDocumentAs(); });
    file->addSeparator();
    file->addAction(tr("&Quit"), QKeySequence::Quit, this, [this] { close(); });
    QMenu* resources = menuBar()->addMenu(tr("&Resources"));
    resources->addAction(tr("Edit &local resources..."), this, [this] { EditLocalResources(); });
    resources->addAction(tr("Edit &shared database..."), this, [this] { EditSharedDatabase(); });
    resources->addSeparator();

    auto* central = new QWidget(this);
    auto* editors = new QHBoxLayout;
    auto* editLocal = new QPushButton(tr("Edit local resources..."), central);
    connect(editLocal, &QPushButton::clicked, this, [this] { EditLocalResources(); });
    auto* editShared = new QPushButton(tr("Edit shared database..."), central);
    connect(editShared, &QPushButton::clicked, this, [this] { EditSharedDatabase(); });
    editors->addWidget(editLocal);
    editors->addWidget(editShared);
    editors->addStretch();

    auto* commands = new QGridLayout;
    int nCommand = 0;
    for (const Command& command : kCommands) {
        auto* button = new QPushButton(tr(command.text), central);
        // Each lambda captures its own type by value, so each button picks its own type.
        connect(button, &QPushButton::clicked, this, [this, type = command.dwType] { Pick(type); });
        resources->addAction(tr(command.text), this, [this, type = command.dwType] { Pick(type); });
        // There are four buttons to a row: seven commands fill rows 0 and 1, and the sixth command
        // goes to row 1, column 1.
        commands->addWidget(button, nCommand / 4, nCommand % 4);
        ++nCommand;
    }
    m_pCaption = new QLabel(tr("Nothing picked yet."), central);
    m_pCaption->setWordWrap(true);
    m_pView = new PickedView(central);
    m_pPreview = new QPushButton(tr("Preview"), central);
    // The button stays hidden until ShowPicked finds a type that is not drawn.
    m_pPreview->setVisible(false);
    connect(m_pPreview, &QPushButton::clicked, this, [this] { PreviewPicked(); });

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(editors);
    layout->addLayout(commands);
    // The note appears only when databaseNote is non-empty.
    if (!databaseNote.isEmpty()) {
        auto* note = new QLabel(tr("No shared database: %1").arg(databaseNote), central);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    layout->addWidget(m_pCaption);
    layout->addWidget(m_pView, 1);
    layout->addWidget(m_pPreview, 0, Qt::AlignRight);
    setCentralWidget(central);

    OpenDatabase();
    UpdateTitle();
}

HostWindow::~HostWindow() = default;

void HostWindow::OpenDatabase()
{
    // The finders and the shared sheet read the Resource.mdb beside the
    // program; so does the host, to show a row that was picked. Opening it
    // again also empties the cache, for rows changed since.
    const QString database = DatabaseBesideProgram();
    // The reader is opened only when the file exists; when it is not open, Resource returns null
    // for database IDs.
    m_bDatabaseOpen = QFile::exists(database) && m_database.ChangeDatabase(database.toLocal8Bit().constData());
}

void HostWindow::UpdateTitle()
{
    // Qt shows the [*] placeholder as a mark only while setWindowModified(true) is in effect.
    setWindowTitle(tr("%1[*] - Kestrum Host").arg(m_document.DisplayName()));
    setWindowModified(m_document.IsModified());
}

void HostWindow::Report(const QString& text)
{
    QMessageBox::warning(this, tr("Kestrum Host"), text);
}

bool HostWindow::MayLeaveDocument()
{
    if (!m_document.IsModified())
        return true;
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, tr("Kestrum Host"), tr("Save the changes to %1?").arg(m_document.DisplayName()),
                              QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    // After Save the window leaves the document only if saving worked; a cancelled Save As dialog
    // returns false, so the document stays.
    if (answer == QMessageBox::Save)
        return SaveDocument();
    // Cancel, or closing the question box, gives false.
    return answer == QMessageBox::Discard;
}

void HostWindow::DocumentReplaced()
{
    UpdateTitle();
    ShowPicked();
}

void HostWindow::NewDocument()
{
    if (!MayLeaveDocument())
        return;
    m_document.New(false);
    DocumentReplaced();
}

void HostWindow::OpenDocument()
{
    if (!MayLeaveDocument())
        return;
    // The dialog starts in the current document's folder and is deleted when the function returns.
    std::unique_ptr<QFileDialog> dialog(
        DocumentDialog(this, tr("Open document"), QFileDialog::AcceptOpen, QFileInfo(m_document.Path()).path()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    OpenDocument(dialog->selectedFiles().first());
}

bool HostWindow::OpenDocument(const QString& path)
{
    QString error;
    if (!m_document.Open(path, &error)) {
        // After a failed open the document and its pick stay as they were; only the message is
        // shown.
        Report(tr("%1\nThe file was left as it is.").arg(error));
        return false;
    }
    DocumentReplaced();
    return true;
}

bool HostWindow::SaveDocument()
{
    // An untitled document asks for a path first.
    if (m_document.Path().isEmpty())
        return SaveDocumentAs();
    return SaveDocumentAs(m_document.Path());
}

bool HostWindow::SaveDocumentAs()
{
    std::unique_ptr<QFileDialog> dialog(
        DocumentDialog(this, tr("Save document as"), QFileDialog::AcceptSave, m_document.Path()));
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    return SaveDocumentAs(dialog->selectedFiles().first());
}

bool HostWindow::SaveDocumentAs(const QString& path)
{
    QString error;
    if (!m_document.SaveAs(path, &error)) {
        Report(tr("%1\nThe file on the disk is as it was.").arg(error));
        return false;
    }
    // A save leaves the library as it is, so the pick needs no new display; only the title's mark
    // changes.
    UpdateTitle();
    return true;
}

void HostWindow::EditLocalResources()
{
    // When Config returns false, the document is not marked as changed.
    if (!m_document.Library().Config())
        return;
    // The library's items were all replaced: the picked one is shown anew.
    m_document.SetModified(true);
    UpdateTitle();
    ShowPicked();
}

void HostWindow::EditSharedDatabase()
{
    // Config's result is not used: the database is read again in any case.
    CSharedKestrum::Config();
    // The host's own reader keeps the rows it read in its cache; read them
    // again, so that the picked resource shows as the database now has it.
    OpenDatabase();
    ShowPicked();
}

void HostWindow::Pick(DWORD dwType)
{
    // The finder opens with the current pick preselected. m_finderHook, when it is set, receives
    // the finder before DoModal runs it.
    std::unique_ptr<CAbstractFinder> finder = MakeFinder(dwType, &m_document.Library(), m_dwPicked);
    if (m_finderHook)
        m_finderHook(*finder);
    // Cancelling keeps the previous pick.
    if (finder->DoModal() != IDOK)
        return;
    m_dwPicked = finder->GetSelectedID();
    ShowPicked();
}

void HostWindow::SetCurrent(DWORD dwID)
{
    m_dwPicked = dwID;
    ShowPicked();
}

void HostWindow::ShowPicked()
{
    m_pPreview->setVisible(false);
    // An ID of 0 stands for no pick.
    if (m_dwPicked == 0) {
        m_pCaption->setText(tr("Nothing picked yet."));
        m_pView->Show(nullptr);
        return;
    }
    const CZELResItem* pItem = Resource(m_dwPicked);
    if (!pItem) {
        m_pCaption->setText(tr("Picked %1, which names no resource.").arg(IdText(m_dwPicked)));
        m_pView->Show(nullptr);
        return;
    }
    const DWORD dwType = pItem->GetType();
    m_pCaption->setText(tr("Picked %1 %2: \"%3\" (%4)")
                            .arg(TypeName(dwType), IdText(m_dwPicked), FromAnsi(pItem->GetName()),
                                 FromAnsi(pItem->GetKeyword())));
    m_pView->Show(pItem);
    // Preview is offered only for types the view cannot draw.
    m_pPreview->setVisible(!IsDrawn(dwType));
}

void HostWindow::PreviewPicked()
{
    // The preview uses the view's copy of the item, not a fresh fetch.
    CZELResItem* pItem = m_pView->Shown();
    const QByteArray browser = BrowserPath();
    if (!pItem || browser.isEmpty())
        return;
    const CString file = pItem->GetResFile();
    // Nothing is launched when the item gives no file; otherwise the browser is started with the
    // file as its parameter.
    if (!file.IsEmpty())
        ShellExecuteA(nullptr, "open", browser.constData(), file, "", SW_SHOW);
}

const CZELResItem* HostWindow::Resource(DWORD dwID)
{
    // High-bit IDs come from the document's library; all other IDs come from the database reader,
    // and only while it is open.
    if (dwID & 0x80000000)
        return m_document.Library().GetResItem(dwID);
    return m_bDatabaseOpen ? m_database.GetResItem(dwID) : nullptr;
}

void HostWindow::closeEvent(QCloseEvent* pEvent)
{
    // The window closes only when the document may be left; a cancel keeps it open.
    if (MayLeaveDocument())
        pEvent->accept();
    else
        pEvent->ignore();
}
