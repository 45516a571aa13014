// The framework's own controls (BUTTON, EDIT, STATIC), the registry of
// control classes made elsewhere, and the window text of every kind of
// widget.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <map>
#include <string>
#include <strings.h>

#include "afx/ui/qt_text_p.h"
#include "afx/ui/window_handles_p.h"

namespace afx::internal {

namespace {

// Where Windows keeps a label's text with its & marks: Qt shows them only on
// a label that has a buddy.
constexpr char kTextProperty[] = "afxWindowText";

// Compares class names without regard to case, so a factory registered as "MyCtrl" is found for
// "MYCTRL", and registering the name again in another case replaces the first factory.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// The registry is made on first use. RegisterControlClass fills it and CreateControl reads it.
std::map<std::string, ControlFactory, NoCase>& Factories()
{
    // Function pointers and names only: nothing here needs Qt when it goes.
    static std::map<std::string, ControlFactory, NoCase> factories;
    return factories;
}

// An item with a null class name matches no class.
bool IsClass(const AFX_DLGITEMTEMPLATE& item, const char* lpszClass)
{
    return item.lpszClass && strcasecmp(item.lpszClass, lpszClass) == 0;
}

// WS_BORDER, or either of the two edge extended styles, counts as a border. The control creators
// below use this to choose between a frame and none.
bool HasBorder(const AFX_DLGITEMTEMPLATE& item)
{
    return (item.dwStyle & WS_BORDER) || (item.dwExStyle & (WS_EX_CLIENTEDGE | WS_EX_STATICEDGE));
}

// An edit box without ES_AUTOHSCROLL takes no more text than it shows.
class FitsTheBox : public QValidator {
public:
    // The validator is parented to the edit, so Qt deletes it together with the edit.
    explicit FitsTheBox(QLineEdit* pEdit) : QValidator(pEdit), m_pEdit(pEdit) {}

    // Measures the whole candidate text in the edit's font against the content width, less the
    // text margins and 4 more pixels. For example, a 100-pixel content rectangle with margins of 2
    // and 2 leaves 92 pixels; text any wider is Invalid, which the edit refuses.
    State validate(QString& input, int&) const override
    {
        QMargins margins = m_pEdit->textMargins();
        int room = m_pEdit->contentsRect().width() - margins.left() - margins.right() - 4;
        return m_pEdit->fontMetrics().horizontalAdvance(input) <= room ? Acceptable : Invalid;
    }

private:
    QLineEdit* m_pEdit;
};

// The BS_ type bits choose the Qt button. Any type not listed, push buttons and default push
// buttons among them, becomes a QPushButton.
QWidget* CreateButton(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    QAbstractButton* button = nullptr;
    switch (item.dwStyle & BS_TYPEMASK) {
    // A group box returns before the click connection, so it never sends BN_CLICKED.
    case BS_GROUPBOX: {
        auto* box = new QGroupBox(pParent);
        // A group box only frames the controls over it: clicks go through.
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        return box;
    }
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        button = new QCheckBox(pParent);
        break;
    case BS_3STATE:
    case BS_AUTO3STATE: {
        auto* check = new QCheckBox(pParent);
        check->setTristate(true);
        button = check;
        break;
    }
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        button = new QRadioButton(pParent);
        break;
    default:
        button = new QPushButton(pParent);
        break;
    }
    // Every button other than a group box reports each click to its parent as BN_CLICKED. The
    // button is the connection's context, so the connection ends with the button.
    QObject::connect(button, &QAbstractButton::clicked, button, [button] { SendCommandToParent(button, BN_CLICKED); });
    return button;
}

QWidget* CreateEdit(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    // Only the single-line edit uses this alignment, and ES_CENTER wins when ES_RIGHT is also set.
    Qt::Alignment alignment = Qt::AlignLeft;
    if (item.dwStyle & ES_CENTER)
        alignment = Qt::AlignHCenter;
    else if (item.dwStyle & ES_RIGHT)
        alignment = Qt::AlignRight;

    // A multi-line edit becomes a QPlainTextEdit, which ignores alignment, ES_PASSWORD and
    // ES_AUTOHSCROLL.
    if (item.dwStyle & ES_MULTILINE) {
        auto* edit = new QPlainTextEdit(pParent);
        edit->setReadOnly(item.dwStyle & ES_READONLY);
        if (!HasBorder(item))
            edit->setFrameShape(QFrame::NoFrame);
        // textChanged is also emitted when the text is set in code, so setting the template text
        // through SetWindowTextOf sends EN_CHANGE too.
        QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] { SendCommandToParent(edit, EN_CHANGE); });
        return edit;
    }
    auto* edit = new QLineEdit(pParent);
    edit->setReadOnly(item.dwStyle & ES_READONLY);
    edit->setFrame(HasBorder(item));
    edit->setAlignment(alignment | Qt::AlignVCenter);
    if (item.dwStyle & ES_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    // Only an edit without ES_AUTOHSCROLL is held to its visible width.
    if (!(item.dwStyle & ES_AUTOHSCROLL))
        edit->setValidator(new FitsTheBox(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { SendCommandToParent(edit, EN_CHANGE); });
    return edit;
}

QWidget* CreateStatic(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    auto* label = new QLabel(pParent);
    // With plain text, any markup in a label's text is shown literally.
    label->setTextFormat(Qt::PlainText);
    switch (item.dwStyle & SS_TYPEMASK) {
    case SS_ICON:
    case SS_BITMAP:
        // An icon or bitmap static is centred only with SS_CENTERIMAGE; otherwise it keeps to the
        // top left.
        label->setAlignment((item.dwStyle & SS_CENTERIMAGE) ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        break;
    case SS_CENTER:
        label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    case SS_RIGHT:
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    case SS_LEFT:
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        break;
    default: // SS_LEFTNOWORDWRAP, SS_SIMPLE and the rest
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
    if (HasBorder(item))
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return label;
}

// What stands in for a control whose class nothing makes.
QWidget* CreatePlaceholder(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    auto* frame = new QFrame(pParent);
    if (HasBorder(item))
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // StrongFocus here is never NoFocus, so ApplyWindowStyle gives the placeholder a tab stop or
    // click focus from WS_TABSTOP.
    frame->setFocusPolicy(Qt::StrongFocus);
    return frame;
}

// A registered factory is tried first, so it can replace even BUTTON, EDIT or STATIC. A null
// factory, or one that returns null, falls through to the built-in classes and then to a
// placeholder, so the result is never null.
QWidget* CreateControl(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent)
{
    if (item.lpszClass) {
        auto it = Factories().find(item.lpszClass);
        if (it != Factories().end() && it->second) {
            if (QWidget* widget = it->second(item, pParent))
                return widget;
        }
    }
    if (IsClass(item, "BUTTON"))
        return CreateButton(item, pParent);
    if (IsClass(item, "EDIT"))
        return CreateEdit(item, pParent);
    if (IsClass(item, "STATIC"))
        return CreateStatic(item, pParent);
    return CreatePlaceholder(item, pParent);
}

void ApplyWindowStyle(QWidget* pWidget, DWORD dwStyle)
{
    pWidget->setEnabled(!(dwStyle & WS_DISABLED));
    // Tab visits only the controls with a tab stop; the others still take
    // the focus when clicked, as they do on Windows.
    Qt::FocusPolicy policy = pWidget->focusPolicy();
    // Widgets created with no focus at all, such as labels, are left that way, so WS_TABSTOP
    // cannot make a label take the focus.
    if (policy != Qt::NoFocus)
        pWidget->setFocusPolicy((dwStyle & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // A child without WS_VISIBLE is hidden explicitly, so it stays hidden when the dialog is
    // shown.
    pWidget->setVisible(dwStyle & WS_VISIBLE);
}

} // namespace

void RegisterControlClass(const char* lpszClassName, ControlFactory factory)
{
    // A null name is ignored. Registering a name again replaces the earlier factory, and a null
    // factory leaves that class to the built-in controls or the placeholder.
    if (lpszClassName)
        Factories()[lpszClassName] = factory;
}

HWND CreateControlWindow(const AFX_DLGITEMTEMPLATE& item, QWidget* pParent, const QRect& rect)
{
    QWidget* widget = CreateControl(item, pParent);
    widget->setGeometry(rect);
    // The control is registered before its style and text are applied, because SetWindowTextOf
    // looks up a label's style through its handle to honour SS_NOPREFIX.
    HWND hWnd = RegisterWindow(widget, item.nID, item.dwStyle, item.dwExStyle);
    ApplyWindowStyle(widget, item.dwStyle);
    // Here a label has no buddy yet, so its & marks are not shown; BuildDialog sets the text again
    // after it picks a buddy.
    SetWindowTextOf(widget, FromAnsi(item.lpszText));
    return hWnd;
}

QString WindowTextOf(const QWidget* pWidget)
{
    // A label's text is read back from the kept property, so its & marks come back even when the
    // label shows them removed.
    QVariant kept = pWidget->property(kTextProperty);
    if (kept.isValid())
        return kept.toString();
    if (auto* box = qobject_cast<const QGroupBox*>(pWidget))
        return box->title();
    if (auto* button = qobject_cast<const QAbstractButton*>(pWidget))
        return button->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(pWidget))
        return edit->text();
    if (auto* edit = qobject_cast<const QPlainTextEdit*>(pWidget))
        return edit->toPlainText();
    if (auto* label = qobject_cast<const QLabel*>(pWidget))
        return label->text();
    // Any other widget, such as the placeholder frame, keeps its text as the window title.
    return pWidget->windowTitle();
}

void SetWindowTextOf(QWidget* pWidget, const QString& text)
{
    if (auto* box = qobject_cast<QGroupBox*>(pWidget)) {
        box->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(pWidget)) {
        button->setText(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(pWidget)) {
        edit->setText(text);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(pWidget)) {
        edit->setPlainText(text);
    } else if (auto* label = qobject_cast<QLabel*>(pWidget)) {
        // The full text is kept first, so WindowTextOf returns it unchanged whatever the label
        // shows.
        label->setProperty(kTextProperty, text);
        WindowFacts facts;
        bool noPrefix = GetWindowFacts(HandleOf(label), &facts) && (facts.dwStyle & SS_NOPREFIX);
        // The & marks are shown as they are when the label has a buddy (Qt then draws the
        // mnemonic) or has SS_NOPREFIX (they are literal characters); otherwise the label shows
        // WithoutMnemonic's form of the text.
        label->setText(label->buddy() || noPrefix ? text : WithoutMnemonic(text));
    } else {
        pWidget->setWindowTitle(text);
    }
}

} // namespace afx::internal
