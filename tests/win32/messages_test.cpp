// The real message boxes, read and answered from a second thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "common/win32/messages.h"
#include "tests/win32/dialog_driver.h"

using common::Win32Messages;

namespace lexinor {
namespace {

using test::DialogDriver;
using test::WaitForDialog;

// What the box showed, as seen from outside.
struct SeenBox {
    bool appeared = false;
    HWND owner = nullptr;
    std::string text;
    std::set<int> buttons;  // ids of the visible buttons
    bool informationIcon = false;
};

// Carries the result and the icon to compare with through the single LPARAM of EnumChildWindows.
// It owns neither.
struct Children {
    SeenBox* seen;
    HICON information;
};

// Sorts one child window by its class and style into the SeenBox. It returns TRUE on every path,
// as FALSE would end the enumeration early.
BOOL CALLBACK InspectChild(HWND child, LPARAM param) {
    auto& c = *reinterpret_cast<Children*>(param);
    if (!IsWindowVisible(child)) {
        return TRUE;
    }
    char className[32] = {};
    GetClassNameA(child, className, sizeof(className));
    const std::string name = className;
    const auto style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
    if (name == "Button") {
        c.seen->buttons.insert(GetDlgCtrlID(child));
    } else if (name == "Static" && (style & SS_TYPEMASK) == SS_ICON) {
        // Comparing handles is enough, since the system's icons are shared: loading the same one
        // again gives the same handle.
        const auto icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        c.seen->informationIcon = icon != nullptr && icon == c.information;
    } else if (name == "Static") {
        const std::string text = test::WindowText(child);
        // An empty static control must not wipe out a message already found.
        if (!text.empty()) {
            c.seen->text = text;
        }
    }
    return TRUE;
}

// Has to run while the box is still open, thus before a button is pressed.
SeenBox Inspect(HWND box) {
    SeenBox seen;
    seen.appeared = true;
    seen.owner = GetWindow(box, GW_OWNER);
    Children children{&seen, LoadIconA(nullptr, IDI_INFORMATION)};
    EnumChildWindows(box, InspectChild, reinterpret_cast<LPARAM>(&children));
    return seen;
}

TEST(Win32Messages, ShowMessageIsAnOwnerlessInformationBoxWithOk) {
    SeenBox seen;
    {
        // The driver must be in place before the call below, which blocks until the box is
        // answered. It is destroyed at the end of the inner block, before seen is checked.
        DialogDriver driver([&](DWORD thread) {
            // If no box turns up, seen keeps its defaults and the ASSERT on appeared fails.
            if (HWND box = WaitForDialog(thread, "")) {
                seen = Inspect(box);
                test::PressButton(box, IDOK);
            }
        });
        Win32Messages().ShowMessage(
            "Car: Sample Car (SAMPLE)\r\nMod has been installed successfully.");
    }
    ASSERT_TRUE(seen.appeared);
    EXPECT_EQ(seen.owner, nullptr);
    EXPECT_EQ(seen.text, "Car: Sample Car (SAMPLE)\r\nMod has been installed successfully.");
    EXPECT_EQ(seen.buttons, std::set<int>{IDOK});
    EXPECT_TRUE(seen.informationIcon);
}

// Pairs the button to press with the answer expected for it.
class AskYesNoAnswer : public ::testing::TestWithParam<std::pair<int, bool>> {};

TEST_P(AskYesNoAnswer, IsOwnedByTheWindowAndTrueOnlyForYes) {
    const auto [button, expected] = GetParam();
    // STATIC is a class the system provides, so this owner needs no registration.
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    SeenBox seen;
    // Starts as the wrong answer, so only the result of AskYesNo can make the test pass.
    bool answer = !expected;
    {
        // The button is copied under its own name because C++17 does not let a lambda capture a
        // structured binding directly.
        DialogDriver driver([&, button = button](DWORD thread) {
            if (HWND box = WaitForDialog(thread, "")) {
                seen = Inspect(box);
                test::PressButton(box, button);
            }
        });
        answer = Win32Messages().AskYesNo(owner, "Save changes?");
    }
    // Done before the assertions, so a fatal one leaves no window behind. Below, the handle is
    // only compared as a value.
    DestroyWindow(owner);
    ASSERT_TRUE(seen.appeared);
    EXPECT_EQ(answer, expected);
    EXPECT_EQ(seen.owner, owner);
    EXPECT_EQ(seen.text, "Save changes?");
    EXPECT_EQ(seen.buttons, (std::set<int>{IDYES, IDNO}));
    EXPECT_TRUE(seen.informationIcon);
}

INSTANTIATE_TEST_SUITE_P(Buttons, AskYesNoAnswer,
                         ::testing::Values(std::pair{IDYES, true}, std::pair{IDNO, false}));

}  // namespace
}  // namespace lexinor
