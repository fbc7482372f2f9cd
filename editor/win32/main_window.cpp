/*
 * Builds the main window and routes its messages. CreateMainWindow sends the App along with the
 * creation data, MainWindowProc stores it on WM_NCCREATE, and later messages find it there and go
 * through the kHandlers table to a handler or on to DefWindowProcA. Commands, closing and list
 * clicks are passed to the dispatcher, which is built over the editor. ConfigureTexts and
 * RegisterMainWindowClass have to run before CreateMainWindow, which needs the texts and the
 * window class.
 */
#include "editor/win32/main_window.h"

#include <commctrl.h>

#include "editor/commands.h"
#include "editor/win32/menus.h"
#include "resources/lexinor/resource_ids.h"

namespace lexinor {
namespace {

// Ids from WM_COMMAND reach Dispatcher::OnCommand untranslated, so a resource id that drifts from
// its command number has to stop the build.
static_assert(IDM_ABOUT == kCommandAbout && IDM_EXIT == kCommandExit &&
              IDC_APPLY == kCommandApply && IDM_SAVE == kCommandSave &&
              IDM_UPDATE == kCommandUpdate && IDM_POLISH == kCommandPolski &&
              IDM_ENGLISH == kCommandEnglish && IDM_OPEN == kCommandOpen &&
              IDM_SAVE_TO_FILE == kCommandSaveToFile &&
              IDM_LOAD_FROM_FILE == kCommandLoadFromFile && IDM_FIND == kCommandFind);

constexpr DWORD kEditBoxStyle =
    0x50800044;  // WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL
constexpr DWORD kApplyButtonStyle = 0x50000000;  // WS_CHILD | WS_VISIBLE
// With a client height of 600 the list ends at 480, the edit box spans 479 to 549 and the button
// 549 to 577, leaving the bottom 23 pixels to neither. The offsets 121, 51 and 23 used below
// depend on this figure and have to change with it.
constexpr int kBelowList = 120;

// Null for a message that comes before WM_NCCREATE, as WM_GETMINMAXINFO does, so the caller has to
// check.
App* AppOf(HWND window) {
    return reinterpret_cast<App*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

HMENU ControlId(int id) {
    return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id));
}

// The child controls; the editor's own part then loads the table and writes the first status.
void CreateControls(App& app, HWND mainWindow) {
    RECT client{};
    GetClientRect(mainWindow, &client);
    const int w = client.right;
    const int h = client.bottom;
    HWND list = CreateList(mainWindow, 0, 0, w - 1, h - kBelowList, kListExtendedStyle, 0);
    SetListColors(list);
    AddColumn(list, kColumnId, 50, app.uiText.ReadString("ID"));
    AddColumn(list, kColumnLabel, 100, app.uiText.ReadString("Label"));
    AddColumn(list, kColumnValue, 100, app.uiText.ReadString("Value"));
    // From here on Handle() is set, so OnSize can move the list and OnNotify can recognise it.
    // Attach also puts the list's own procedure in front of MainWindowProc.
    app.list.Attach(list);
    MainWindowHandles& handles = app.view.handles;
    handles.editBox = CreateWindowExA(WS_EX_CLIENTEDGE, "edit", "", kEditBoxStyle, 0, h - 121,
                                      w - 1, 70, mainWindow, ControlId(0), nullptr, nullptr);
    const std::string apply = app.uiText.ReadString("Apply");
    handles.applyButton =
        CreateWindowExA(0, "button", apply.c_str(), kApplyButtonStyle, w - 101, h - 51, 101, 27,
                        mainWindow, ControlId(IDC_APPLY), nullptr, nullptr);
    app.editor->CreateControls();
}

LRESULT OnClose(App& app, HWND, WPARAM, LPARAM) {
    // Needs no null check because the needsEditor flag in kHandlers holds WM_CLOSE back until the
    // dispatcher exists. Returning 0 skips the default handling, which would destroy the window,
    // so closing is left to the dispatcher.
    app.dispatcher->OnClose();
    return 0;
}

LRESULT OnDestroy(App&, HWND, WPARAM, LPARAM) {
    // Ends the message loop in WinMain, which returns this 0 as the exit code.
    PostQuitMessage(0);
    return 0;
}

// The only place that lays the controls out. Before the controls exist their handles are
// null and MoveWindow does nothing.
LRESULT OnSize(App& app, HWND window, WPARAM, LPARAM) {
    // Kept in the App because OnPaint places its strip by the same size.
    GetClientRect(window, &app.clientRect);
    const int w = app.clientRect.right;
    const int h = app.clientRect.bottom;
    const MainWindowHandles& handles = app.view.handles;
    MoveWindow(app.list.Handle(), 0, 0, w, h - kBelowList, TRUE);
    MoveWindow(handles.editBox, 0, h - 121, w, 70, TRUE);
    MoveWindow(handles.applyButton, w - 100, h - 51, 101, 28, TRUE);
    app.status.Resize();
    return 0;
}

// The strip left of the Apply button, which no control covers.
LRESULT OnPaint(App& app, HWND window, WPARAM, LPARAM) {
    PAINTSTRUCT paint{};
    BeginPaint(window, &paint);
    HDC context = GetDC(window);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ previous = SelectObject(context, pen);
    const int w = app.clientRect.right;
    const int h = app.clientRect.bottom;
    // The context's default brush is white like the pen, so this gives a solid white strip. For a
    // client area of 800 by 600 it runs from (0, 549) up to, but not including, (700, 577).
    Rectangle(context, 0, h - 51, w - 100, h - 23);
    // The pen has to leave the context before it is deleted; GDI does not delete a selected pen.
    SelectObject(context, previous);
    DeleteObject(pen);
    ReleaseDC(window, context);
    EndPaint(window, &paint);
    return 0;
}

LRESULT OnNotify(App& app, HWND, WPARAM, LPARAM lParam) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // The list can send notifications while CreateControls is still filling it, and other controls
    // notify this window too; both cases end here.
    if (header == nullptr || header->hwndFrom != app.list.Handle() || app.dispatcher == nullptr) {
        return 0;
    }
    if (header->code == LVN_ITEMACTIVATE) {
        app.dispatcher->OnItemActivate();
    } else if (header->code == LVN_COLUMNCLICK) {
        app.dispatcher->OnColumnClick(reinterpret_cast<const NMLISTVIEW*>(lParam)->iSubItem);
    }
    return 0;
}

LRESULT OnCommand(App& app, HWND window, WPARAM wParam, LPARAM lParam) {
    // The low word is the id of the menu item or control. The notification code in the high word
    // is not looked at, and an id the dispatcher declines gets the default handling.
    if (app.dispatcher != nullptr && app.dispatcher->OnCommand(LOWORD(wParam))) {
        return 0;
    }
    return DefWindowProcA(window, WM_COMMAND, wParam, lParam);
}

struct MessageHandler {
    UINT message;
    LRESULT (*handle)(App& app, HWND window, WPARAM wParam, LPARAM lParam);
    bool needsEditor;  // not handled before CreateMainWindow has built the editor
};

// A message found here but held back by its flag falls through to DefWindowProcA. The entries
// marked false can run before the editor is built, so their handlers have to cope with a null
// dispatcher and null control handles.
constexpr MessageHandler kHandlers[] = {
    {WM_CLOSE, &OnClose, true},  {WM_DESTROY, &OnDestroy, false}, {WM_SIZE, &OnSize, false},
    {WM_PAINT, &OnPaint, false}, {WM_NOTIFY, &OnNotify, false},   {WM_COMMAND, &OnCommand, false},
};

}  // namespace

void ConfigureTexts(App& app) {
    app.settings.SetFile("config.ini");
    app.settings.SetSection("config");
    app.uiText.SetFile("lang.ini");
    // The settings have to be set up first, since their Lang value names the section of lang.ini
    // to read.
    app.uiText.SetSection(app.settings.ReadString("Lang", "ENG"));
}

void RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &MainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_LEXINOR));
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_LEXINOR_SMALL));
    windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
    // With this brush the background is not erased before painting, so any area without a control
    // has to be drawn in OnPaint.
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassExA(&windowClass);
}

bool CreateMainWindow(App& app, HINSTANCE instance, int showCommand) {
    MainWindowHandles& handles = app.view.handles;
    handles.instance = instance;
    handles.mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(IDR_MAINMENU));
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // The App rides on the creation data so that every message after WM_NCCREATE finds it.
    HWND window = CreateWindowExA(0, kMainWindowClass, kTitle, WS_OVERLAPPEDWINDOW,
                                  (desktop.right - kMainWindowWidth) / 2,
                                  (desktop.bottom - kMainWindowHeight) / 2, kMainWindowWidth,
                                  kMainWindowHeight, nullptr, handles.mainMenu, instance, &app);
    if (window == nullptr) {
        return false;
    }
    handles.mainWindow = window;
    // The order matters: the dispatcher needs the editor, and CreateControls below calls into the
    // editor and writes a first status, so the editor and the status must both exist by then.
    app.editor =
        std::make_unique<Editor>(EditorSeams{app.list, app.status, app.view, app.dialogs,
                                             app.messages, app.settings, app.uiText, window});
    app.dispatcher = std::make_unique<Dispatcher>(*app.editor);
    InitCommonControls();
    app.status.Create(window);
    CreateControls(app, window);
    ApplyMenuTexts(handles.mainMenu, app.uiText);
    SetDocumentMenus(handles.mainMenu, false);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    // Filled before the dialog is created, because WM_INITDIALOG is handled inside that call and
    // already reads uiText. It is a member of the App, not a local, since the dialog keeps its
    // address after this function returns.
    app.findSource = {&app.list, &app.uiText};
    handles.findDialog =
        CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_FIND), window, &FindDialogProc,
                           reinterpret_cast<LPARAM>(&app.findSource));
    return true;
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may cross the system's frames. The operations report their own failures;
    // anything else ends the message here and keeps the program alive.
    try {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
            // No handler is listed for WM_NCCREATE, so it still reaches DefWindowProcA, whose
            // nonzero result lets the creation go on.
            SetWindowLongPtrA(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        App* app = AppOf(window);
        if (app != nullptr) {
            for (const MessageHandler& handler : kHandlers) {
                if (handler.message == message && (!handler.needsEditor || app->dispatcher)) {
                    return handler.handle(*app, window, wParam, lParam);
                }
            }
        }
        return DefWindowProcA(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

}  // namespace lexinor
