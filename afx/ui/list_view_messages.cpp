// The LVM_ messages a list answers: each is the call of the list's own that
// CListCtrl makes, with its arguments taken from wParam and lParam.
#include "afx/ui/list_view_model_p.h"
#include "afx/ui/list_view_p.h"

namespace afx::internal {

BOOL ListView::ReceiveMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // wParam is the row or column index for most messages.
    const int index = static_cast<int>(wParam);
    // lParam is read as an LVITEM only by the messages that take one.
    auto* item = reinterpret_cast<LVITEM*>(lParam);
    LRESULT result = 0;
    switch (message) {
    case LVM_GETITEMCOUNT:
        result = m_model->RowCount();
        break;
    case LVM_GETITEMA:
        result = GetItem(item);
        break;
    case LVM_SETITEMA:
        // A null item answers FALSE.
        result = item && SetItem(*item);
        break;
    case LVM_INSERTITEMA:
        result = item ? InsertItem(*item) : -1;
        break;
    case LVM_DELETEITEM:
        result = m_model->DeleteRow(index);
        break;
    case LVM_DELETEALLITEMS:
        m_model->DeleteAllRows();
        result = TRUE;
        break;
    case LVM_GETNEXTITEM:
        // Only the low word of lParam carries the LVNI_ flags.
        result = m_model->NextRow(index, LOWORD(lParam));
        break;
    case LVM_ENSUREVISIBLE:
        result = EnsureVisible(index, lParam != 0);
        break;
    case LVM_INSERTCOLUMNA: {
        auto* column = reinterpret_cast<const LVCOLUMN*>(lParam);
        result = column ? InsertColumn(index, *column) : -1;
        break;
    }
    case LVM_DELETECOLUMN:
        result = m_model->DeleteColumn(index);
        break;
    case LVM_GETCOLUMNWIDTH:
        result = ColumnWidth(index);
        break;
    case LVM_SETCOLUMNWIDTH:
        // The cast to short makes the low word signed. So 0xFFFF reaches SetColumnWidth as -1,
        // LVSCW_AUTOSIZE, and 0xFFFE as -2.
        result = SetColumnWidth(index, static_cast<short>(LOWORD(lParam)));
        break;
    case LVM_GETTOPINDEX:
        result = TopRow();
        break;
    case LVM_SETITEMSTATE:
        // Index -1 reaches SetState for every row.
        result = item && m_model->SetState(index, item->state, item->stateMask);
        break;
    case LVM_GETITEMSTATE:
        result = m_model->State(index, static_cast<UINT>(lParam));
        break;
    case LVM_GETITEMTEXTA:
        result = item ? CopyItemText(index, item->iSubItem, item->pszText, item->cchTextMax) : 0;
        break;
    case LVM_SETITEMTEXTA:
        result = item && m_model->SetText(index, item->iSubItem,
                                          item->pszText && item->pszText != LPSTR_TEXTCALLBACK ? item->pszText : "");
        break;
    case LVM_SETITEMCOUNT:
        // wParam is taken as the number of rows to reserve room for.
        m_model->Reserve(index);
        result = TRUE;
        break;
    case LVM_GETSELECTEDCOUNT:
        result = m_model->SelectedCount();
        break;
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        // A zero wParam changes every bit. Otherwise only the masked bits change: for example,
        // with the styles at 0x1, a mask of 0x20 and a value of 0x20 give 0x21.
        const DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~DWORD(0);
        result = SetExtendedStyle((m_exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask));
        break;
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        result = m_exStyle;
        break;
    default:
        // An unknown message leaves *pResult untouched.
        return FALSE;
    }
    *pResult = result;
    return TRUE;
}

} // namespace afx::internal
