// message-text [SECONDS]: prints, byte for byte, the text of the first message box shown on the
// desktop within SECONDS (default 10), so that an end-to-end test can check what a program
// said; exit 1 when none appears. A message box is a visible dialog without a caption whose
// text is the control 0xFFFF.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kMessageTextId = 0xFFFF;

BOOL CALLBACK FindMessageBox(HWND window, LPARAM found) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (!IsWindowVisible(window) || std::string(className) != "#32770" ||
        GetWindowTextLengthA(window) != 0 || GetDlgItem(window, kMessageTextId) == nullptr) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The text of the box's control, asked of the program that shows it.
std::string TextOf(HWND box) {
    HWND text = GetDlgItem(box, kMessageTextId);
    DWORD_PTR length = 0;
    if (SendMessageTimeoutA(text, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length) == 0) {
        return {};
    }
    std::string buffer(length + 1, '\0');
    DWORD_PTR copied = 0;
    if (SendMessageTimeoutA(text, WM_GETTEXT, buffer.size(),
                            reinterpret_cast<LPARAM>(buffer.data()), SMTO_ABORTIFHUNG, 5000,
                            &copied) == 0) {
        return {};
    }
    buffer.resize(copied);
    return buffer;
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    _setmode(_fileno(stdout), _O_BINARY);
    for (int waited = 0; waited < seconds * 10; ++waited) {
        HWND box = nullptr;
        EnumWindows(FindMessageBox, reinterpret_cast<LPARAM>(&box));
        if (box != nullptr) {
            const std::string text = TextOf(box);
            std::fwrite(text.data(), 1, text.size(), stdout);
            return text.empty() ? 1 : 0;
        }
        Sleep(100);
    }
    std::fprintf(stderr, "message-text: no message box within %d seconds\n", seconds);
    return 1;
}
