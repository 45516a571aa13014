#include "apps/kestrum-host/host_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <vector>

#include "afx/ui/dc_qt.h"
#include "afx/win32/codepage.h"
#include "apps/kestrum-host/host_finders.h"

namespace {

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
    if (!AfxGetIconPixels(hIcon, 0, &argb, &size))
        return QImage();
    QImage image(size.cx, size.cy, QImage::Format_ARGB32);
    for (int y = 0; y < size.cy; ++y)
        for (int x = 0; x < size.cx; ++x)
            image.setPixel(x, y, argb[static_cast<size_t>(y * size.cx + x)]);
    return image;
}

} // namespace

PickedView::PickedView(QWidget* pParent) : QWidget(pParent)
{
    setMinimumSize(200, 140);
}

PickedView::~PickedView()
{
    DestroyIcon(m_hIcon);
    delete m_pItem;
}

void PickedView::Show(const CZELResItem* pItem)
{
    DestroyIcon(m_hIcon);
    m_hIcon = nullptr;
    delete m_pItem;
    m_pItem = nullptr;
    if (pItem) {
        m_pItem = new CZELResItem;
        *m_pItem = *pItem;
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
        QRect target(QPoint(0, 0), image.size() * 2);
        target.moveCenter(rect().center());
        painter.drawImage(target, image);
        return;
    }
    if (m_pItem->GetType() == RESTYPE_IMAGE || m_pItem->GetType() == RESTYPE_GIF) {
        CPainterDC dc(&painter);
        m_pItem->DrawJpeg(&dc, CRect(8, 8, width() - 8, height() - 8), TRUE);
        return;
    }
    painter.drawText(rect(), Qt::AlignCenter, tr("No picture of a %1").arg(TypeName(m_pItem->GetType())));
}

HostWindow::HostWindow(CHostDocument& document) : m_document(document)
{
    const QString path = m_document.Path().isEmpty() ? tr("untitled") : QDir::toNativeSeparators(m_document.Path());
    setWindowTitle(tr("Kestrum Host - %1").arg(path));

    auto* commands = new QGridLayout;
    int nCommand = 0;
    for (const Command& command : kCommands) {
        auto* button = new QPushButton(tr(command.text), this);
        connect(button, &QPushButton::clicked, this, [this, type = command.dwType] { Pick(type); });
        commands->addWidget(button, nCommand / 4, nCommand % 4);
        ++nCommand;
    }
    m_pCaption = new QLabel(tr("Nothing picked yet."), this);
    m_pView = new PickedView(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(commands);
    layout->addWidget(m_pCaption);
    layout->addWidget(m_pView, 1);

    // The finder reads the Resource.mdb beside the program; so does the
    // host, to show a row that was picked.
    const QString database = QDir(QCoreApplication::applicationDirPath()).filePath("Resource.mdb");
    m_bDatabaseOpen = QFile::exists(database) && m_database.ChangeDatabase(database.toLocal8Bit().constData());
}

HostWindow::~HostWindow() = default;

void HostWindow::Pick(DWORD dwType)
{
    std::unique_ptr<CAbstractFinder> finder = MakeFinder(dwType, &m_document.Library(), m_dwPicked);
    if (m_finderHook)
        m_finderHook(*finder);
    if (finder->DoModal() != IDOK)
        return;
    m_dwPicked = finder->GetSelectedID();
    const CZELResItem* pItem = Resource(m_dwPicked);
    if (!pItem || pItem->GetType() != dwType) {
        m_pCaption->setText(tr("Picked %1, which names no %2.").arg(IdText(m_dwPicked), TypeName(dwType)));
        m_pView->Show(nullptr);
        return;
    }
    m_pCaption->setText(tr("Picked %1 %2: \"%3\" (%4)")
                            .arg(TypeName(dwType), IdText(m_dwPicked),
                                 FromAnsi(pItem->GetName()), FromAnsi(pItem->GetKeyword())));
    m_pView->Show(pItem);
}

const CZELResItem* HostWindow::Resource(DWORD dwID)
{
    if (dwID & 0x80000000)
        return m_document.Library().GetResItem(dwID);
    return m_bDatabaseOpen ? m_database.GetResItem(dwID) : nullptr;
}
