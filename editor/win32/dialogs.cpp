/*
 * Answers messages for the About box and for a Find dialog that stays alive between searches. The
 * source pointer given at creation arrives with WM_INITDIALOG, is kept in the dialog's DWLP_USER
 * slot and is read back on each press of the find button, when the query goes to FindButtonResult
 * and the answer into the results box.
 */
#include "editor/win32/dialogs.h"

#include <array>
#include <string>

#include "exchange/find.h"
#include "resources/lexinor/resource_ids.h"

namespace lexinor {
namespace {

const FindDialogSource* SourceOf(HWND dialog) {
    return reinterpret_cast<const FindDialogSource*>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void InitFindDialog(HWND dialog, LPARAM source) {
    SetWindowLongPtrA(dialog, DWLP_USER, source);
    // Reads through the slot just filled, so the store has to come first. One text serves as
    // button caption and window title.
    const std::string caption = SourceOf(dialog)->uiText->ReadString("Menu_Find");
    SetDlgItemTextA(dialog, IDC_FIND_BUTTON, caption.c_str());
    SetWindowTextA(dialog, caption.c_str());
}

void RunFind(HWND dialog) {
    const FindDialogSource* source = SourceOf(dialog);
    // The terminating zero takes one of the 28 bytes, so 40 single-byte characters are cut to the
    // first 27.
    std::array<char, kFindQueryBufferSize> query{};
    GetDlgItemTextA(dialog, IDC_FIND_QUERY, query.data(), kFindQueryBufferSize);
    const std::string result = FindButtonResult(
        *source->list, source->uiText->ReadString("RecordsFound"), std::string(query.data()));
    SetDlgItemTextA(dialog, IDC_FIND_RESULTS, result.c_str());
}

}  // namespace

INT_PTR CALLBACK AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        // Esc and the title bar's close button also arrive as IDCANCEL.
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dialog, id);
            return TRUE;
        }
    }
    return FALSE;
}

INT_PTR CALLBACK FindDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may cross the system's frames: a search without room for its result shows
    // nothing new.
    try {
        switch (message) {
            case WM_INITDIALOG:
                InitFindDialog(dialog, lParam);
                break;
            case WM_CLOSE:
                // Hidden, not destroyed: the query and the last result stay for the next time.
                ShowWindow(dialog, SW_HIDE);
                break;
            case WM_COMMAND:
                if (LOWORD(wParam) == IDC_FIND_BUTTON) {
                    RunFind(dialog);
                }
                break;
            default:
                break;
        }
    } catch (...) {
    }
    return FALSE;
}

}  // namespace lexinor
