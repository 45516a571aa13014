#include "afx/ui/dialog_builder_p.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>
#include <limits>
#include <strings.h>
#include <vector>

#include "afx/core/module.h"
#include "afx/ui/geometry.h"
#include "afx/ui/qt_text_p.h"
#include "afx/ui/wnd_p.h"

namespace afx::internal {

namespace {

// One control as the builder made it.
struct Control {
    const AFX_DLGITEMTEMPLATE* item;
    QWidget* widget;
};

bool IsClass(const AFX_DLGITEMTEMPLATE& item, const char* lpszClass)
{
    return item.lpszClass && strcasecmp(item.lpszClass, lpszClass) == 0;
}

bool IsGroupBox(const AFX_DLGITEMTEMPLATE& item)
{
    return IsClass(item, "BUTTON") && (item.dwStyle & BS_TYPEMASK) == BS_GROUPBOX;
}

// A static that shows text (not an icon, a picture or a frame).
bool IsTextLabel(const AFX_DLGITEMTEMPLATE& item)
{
    if (!IsClass(item, "STATIC"))
        return false;
    switch (item.dwStyle & SS_TYPEMASK) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return true;
    default:
        return false;
    }
}

// Buttons, group boxes and labels say what they are in their own text.
bool NamesItself(const AFX_DLGITEMTEMPLATE& item)
{
    return IsClass(item, "BUTTON") || IsTextLabel(item);
}

bool HasText(const AFX_DLGITEMTEMPLATE& item)
{
    return item.lpszText && *item.lpszText;
}

QString TextOf(const AFX_DLGITEMTEMPLATE& item)
{
    return WithoutMnemonic(FromAnsi(item.lpszText));
}

bool OnTheLineOf(const AFX_DLGITEMTEMPLATE& other, const AFX_DLGITEMTEMPLATE& item)
{
    int middle = other.y + other.cy / 2;
    return middle >= item.y && middle <= item.y + item.cy;
}

// Another control stands on the line between the label's end and the item.
bool SomethingBetween(const std::vector<Control>& controls, const AFX_DLGITEMTEMPLATE& label,
                      const AFX_DLGITEMTEMPLATE& item)
{
    for (const Control& other : controls) {
        const AFX_DLGITEMTEMPLATE& between = *other.item;
        if (&between != &label && &between != &item && !IsGroupBox(between) && OnTheLineOf(between, item) &&
            between.x >= label.x + label.cx && between.x + between.cx <= item.x)
            return true;
    }
    return false;
}

// The label a person reads as the name of the control at index i: a text
// label just before it in template order (the Windows rule); else the
// nearest one to its left on the same line with nothing between them, or
// one right above it (templates often list their labels after the fields);
// else the group box it sits in.
const AFX_DLGITEMTEMPLATE* LabelFor(const std::vector<Control>& controls, size_t i)
{
    const AFX_DLGITEMTEMPLATE& item = *controls[i].item;
    if (i > 0 && IsTextLabel(*controls[i - 1].item) && HasText(*controls[i - 1].item))
        return controls[i - 1].item;

    // Right above: within half a line of text (6 dialog units).
    constexpr int kAbove = 6;
    const AFX_DLGITEMTEMPLATE* best = nullptr;
    int bestDistance = std::numeric_limits<int>::max();
    for (const Control& other : controls) {
        const AFX_DLGITEMTEMPLATE& label = *other.item;
        if (&label == &item || !IsTextLabel(label) || !HasText(label))
            continue;
        int distance = std::numeric_limits<int>::max();
        int gapLeft = item.x - (label.x + label.cx);
        int gapAbove = item.y - (label.y + label.cy);
        bool overlapsAcross = label.x < item.x + item.cx && item.x < label.x + label.cx;
        if (OnTheLineOf(label, item) && gapLeft >= -2 && !SomethingBetween(controls, label, item))
            distance = std::abs(gapLeft);
        else if (overlapsAcross && gapAbove >= -2 && gapAbove <= kAbove)
            distance = std::abs(gapAbove);
        if (distance < bestDistance) {
            best = &label;
            bestDistance = distance;
        }
    }
    if (best)
        return best;

    for (const Control& other : controls) {
        const AFX_DLGITEMTEMPLATE& box = *other.item;
        if (IsGroupBox(box) && HasText(box) && item.x >= box.x && item.y >= box.y &&
            item.x + item.cx <= box.x + box.cx && item.y + item.cy <= box.y + box.cy)
            return &box;
    }
    return nullptr;
}

// What a screen reader says for the control at index i.
QString AccessibleNameFor(const std::vector<Control>& controls, size_t i)
{
    const AFX_DLGITEMTEMPLATE& item = *controls[i].item;
    if (NamesItself(item))
        return TextOf(item);
    if (const AFX_DLGITEMTEMPLATE* label = LabelFor(controls, i))
        return TextOf(*label);
    // An edit box's text is what the user typed, never its name.
    return IsClass(item, "EDIT") ? QString() : TextOf(item);
}

// The control a label's mnemonic moves the focus to: the next one after it,
// in template order and round to the start, that has a tab stop.
QWidget* BuddyFor(const std::vector<Control>& controls, size_t i)
{
    for (size_t step = 1; step < controls.size(); ++step) {
        const Control& next = controls[(i + step) % controls.size()];
        if ((next.item->dwStyle & WS_TABSTOP) && !IsTextLabel(*next.item) && !IsGroupBox(*next.item))
            return next.widget;
    }
    return nullptr;
}

bool IsDialogFontName(const char* lpszTypeface)
{
    for (const char* name : {"System", "MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif"}) {
        if (strcasecmp(lpszTypeface, name) == 0)
            return true;
    }
    return false;
}

} // namespace

QRect DialogUnits::ToPixels(int x, int y, int cx, int cy) const
{
    int left = MulDiv(x, baseX, 4);
    int top = MulDiv(y, baseY, 8);
    int right = MulDiv(x + cx, baseX, 4);
    int bottom = MulDiv(y + cy, baseY, 8);
    return QRect(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
}

DialogUnits DialogUnitsOf(const QFont& font)
{
    QFontMetrics metrics(font);
    int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    DialogUnits units;
    // The average of 52 letters, rounded to the nearest pixel.
    units.baseX = std::max((width / 26 + 1) / 2, 1);
    units.baseY = std::max(metrics.height(), 1);
    return units;
}

QFont DialogFontOf(const AFX_DLGTEMPLATE& dlgTemplate)
{
    QFont font = QApplication::font();
    if (!(dlgTemplate.dwStyle & DS_SETFONT) || dlgTemplate.wPointSize == 0)
        return font;
    if (dlgTemplate.lpszTypeface && *dlgTemplate.lpszTypeface && !IsDialogFontName(dlgTemplate.lpszTypeface))
        font.setFamilies({FromAnsi(dlgTemplate.lpszTypeface), font.family()});
    font.setPointSize(dlgTemplate.wPointSize);
    if (dlgTemplate.bExtended) {
        if (dlgTemplate.wWeight >= 1 && dlgTemplate.wWeight <= 1000)
            font.setWeight(static_cast<QFont::Weight>(dlgTemplate.wWeight));
        font.setItalic(dlgTemplate.bItalic != 0);
    }
    return font;
}

const AFX_DLGTEMPLATE* FindDialogTemplate(UINT nIDTemplate, HINSTANCE hInstance)
{
    const AFX_RESOURCE* resource = hInstance ? AfxFindResourceIn(hInstance, RT_DIALOG, nIDTemplate) : nullptr;
    if (!resource)
        resource = AfxFindResource(nIDTemplate, RT_DIALOG);
    return resource ? static_cast<const AFX_DLGTEMPLATE*>(resource->pData) : nullptr;
}

QSize DialogSizeOf(const AFX_DLGTEMPLATE& dlgTemplate)
{
    return DialogUnitsOf(DialogFontOf(dlgTemplate)).ToPixels(0, 0, dlgTemplate.cx, dlgTemplate.cy).size();
}

void BuildDialog(const AFX_DLGTEMPLATE& dlgTemplate, QWidget* pSurface, bool bTopLevel)
{
    QFont font = DialogFontOf(dlgTemplate);
    DialogUnits units = DialogUnitsOf(font);
    pSurface->setFont(font);
    pSurface->setFixedSize(units.ToPixels(0, 0, dlgTemplate.cx, dlgTemplate.cy).size());

    std::vector<Control> controls;
    if (dlgTemplate.pItems) {
        controls.reserve(dlgTemplate.nItems);
        for (UINT i = 0; i < dlgTemplate.nItems; ++i) {
            const AFX_DLGITEMTEMPLATE& item = dlgTemplate.pItems[i];
            QRect rect = units.ToPixels(item.x, item.y, item.cx, item.cy);
            HWND hWnd = CreateControlWindow(item, pSurface, rect);
            controls.push_back(Control{&item, WidgetOf(hWnd)});
        }
    }

    QWidget* previous = nullptr;
    bool hasDefault = false;
    for (size_t i = 0; i < controls.size(); ++i) {
        const AFX_DLGITEMTEMPLATE& item = *controls[i].item;
        QWidget* widget = controls[i].widget;
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;

        if (!NamesItself(item))
            widget->setAccessibleName(AccessibleNameFor(controls, i));
        if (IsGroupBox(item))
            widget->lower(); // under the controls it frames
        if (auto* label = qobject_cast<QLabel*>(widget); label && IsTextLabel(item) && !(item.dwStyle & SS_NOPREFIX) &&
                                                          FromAnsi(item.lpszText).contains(u'&')) {
            label->setBuddy(BuddyFor(controls, i));
            SetWindowTextOf(label, FromAnsi(item.lpszText)); // shown with its mnemonic now
        }
        if (auto* button = qobject_cast<QPushButton*>(widget); button && bTopLevel && !hasDefault &&
                                                               (item.dwStyle & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            button->setDefault(true);
            hasDefault = true;
        }
    }
}

} // namespace afx::internal
