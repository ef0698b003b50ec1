// Reading and clicking the options window's real controls from another process. List
// box messages are carried across processes by the system; the tab control's are not,
// so their items are read through memory of the window's process.
#include "OptionsDriving.h"

#include <commctrl.h>

#include <cstddef>
#include <functional>

#include "support/PictureWriter.h"
#include "win32/platform/ControlNames.h"
#include "win32/platform/Utf8.h"

using namespace std::chrono_literals;

namespace optionsdriving {

namespace {

LRESULT Ask(HWND control, UINT message, WPARAM wp = 0, LPARAM lp = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(control, message, wp, lp, SMTO_ABORTIFHUNG, 2000, &result)) return -1;
    return static_cast<LRESULT>(result);
}

// Sends message with a buffer in the memory of the control's process and reads the
// buffer back after. prepare may set pointers in the buffer to the remote copy.
bool AskThrough(HWND control, UINT message, WPARAM wp, void* buffer, size_t size,
                const std::function<void(char* remote)>& prepare = {}) {
    DWORD pid = 0;
    GetWindowThreadProcessId(control, &pid);
    win32::ScopedHandle process(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (!process) return false;
    char* remote = static_cast<char*>(VirtualAllocEx(process.Get(), nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    if (!remote) return false;
    if (prepare) prepare(remote);
    const bool ok = WriteProcessMemory(process.Get(), remote, buffer, size, nullptr) &&
                    Ask(control, message, wp, reinterpret_cast<LPARAM>(remote)) > 0 &&
                    ReadProcessMemory(process.Get(), remote, buffer, size, nullptr);
    VirtualFreeEx(process.Get(), remote, 0, MEM_RELEASE);
    return ok;
}

driver::Rect OnScreen(HWND window, const RECT& r) {
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    return {a.x, a.y, b.x, b.y};
}

}  // namespace

Strings Items(HWND list) {
    Strings items;
    const LRESULT n = Ask(list, LB_GETCOUNT);
    for (LRESULT i = 0; i < n; ++i) {
        const LRESULT length = Ask(list, LB_GETTEXTLEN, static_cast<WPARAM>(i));
        if (length < 0) break;
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        Ask(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(static_cast<size_t>(length));
        items.push_back(win32::Narrow(text));
    }
    return items;
}

int IndexOf(HWND list, const std::string& entry) {
    const Strings items = Items(list);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == entry) return static_cast<int>(i);
    return -1;
}

driver::Rect ItemBox(HWND list, int index) {
    RECT r{};
    Ask(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return OnScreen(list, r);
}

std::string TabCaption(HWND tabs, int index) {
    struct Item {
        TCITEMW item;
        wchar_t text[64];
    } data{};
    const bool ok = AskThrough(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), &data, sizeof data, [&](char* remote) {
        data.item.mask = TCIF_TEXT;
        data.item.pszText = reinterpret_cast<wchar_t*>(remote + offsetof(Item, text));
        data.item.cchTextMax = 63;
    });
    return ok ? win32::Narrow(data.text) : "<cannot read>";
}

driver::Rect TabBox(HWND tabs, int index) {
    RECT r{};
    if (!AskThrough(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), &r, sizeof r)) return {};
    return OnScreen(tabs, r);
}

LRESULT CheckState(HWND button) { return Ask(button, BM_GETCHECK); }

void ClickAt(const driver::Rect& r, driver::Button button, bool twice) {
    driver::MoveMouse((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    driver::Click(button);
    if (twice) driver::Click(button);
}

void OptionsWindow::Launch(const std::string& scr, const std::string& workingDir) {
    program_ = std::make_unique<driver::Program>(scr, "/c", workingDir);
}

std::string OptionsWindow::Attach(bool untilFilled) {
    if (!program_->Started()) return program_->Describe();
    window_ = program_->WaitForWindow(15s);
    if (!window_) return "no window: " + program_->Describe();
    // The window shows before its last control has its real window.
    if (!driver::WaitUntil([&] { return Control("Command1") != nullptr; }, 5s)) return "the controls did not come";
    if (untilFilled && !WaitFilled()) return "the lists were not filled";
    if (!driver::Activate(window_)) return "the window does not become the active one";
    return {};
}

std::string OptionsWindow::StartCopy(const driver::TempDirectory& dir, const std::string& settings,
                                     const std::string& workingDir, bool untilFilled) {
    if (!dir.Ok()) return "no temporary directory";
    prog_ = dir.File("prog");
    CreateDirectoryW(win32::Widen(prog_).c_str(), nullptr);
    scr_ = driver::CopyInto(driver::LumoraPath(), prog_);
    if (scr_.empty()) return "cannot copy " + driver::LumoraPath();
    if (!settings.empty() && !testsupport::WriteBytes(prog_ + "\\Lumora.ini", settings))
        return "cannot write the settings";
    return Start(scr_, workingDir.empty() ? prog_ : workingDir, untilFilled);
}

HWND OptionsWindow::Control(const std::string& name) const { return driver::FindControl(window_, name); }

bool OptionsWindow::WaitShown(const std::string& name) const {
    return driver::WaitUntil([&] { return Control(name) && IsWindowVisible(Control(name)); }, 3s);
}

bool OptionsWindow::Filling(const std::string& list) const {
    HWND control = Control(list);
    return control && win32::ControlWindowFilling(control);
}

bool OptionsWindow::WaitFilled(const std::string& list) const {
    return driver::WaitUntil(
        [&] {
            if (!list.empty()) return !Filling(list);
            bool filling = false;
            EnumChildWindows(
                window_,
                [](HWND child, LPARAM found) {
                    *reinterpret_cast<bool*>(found) |= win32::ControlWindowFilling(child);
                    return TRUE;
                },
                reinterpret_cast<LPARAM>(&filling));
            return !filling;
        },
        10s);
}

bool OptionsWindow::Select(const std::string& option) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A click that did not take may have gone to a window that came up over this one
        // meanwhile (on a busy machine the one before can take a while to go).
        if (attempt > 0) driver::Activate(window_);
        ClickControl(option);
        if (driver::WaitUntil([&] { return CheckState(Control(option)) == BST_CHECKED; }, 1s)) return true;
    }
    return false;
}

bool OptionsWindow::ClickUntil(const std::string& name, const std::function<bool()>& done) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        // As in Select: a click the window did not take (a box that just closed can leave it
        // not yet active on a busy machine) is sent again. A click that comes while a box the
        // first one opened is up goes to a disabled window and does nothing.
        if (attempt > 0) driver::Activate(window_);
        ClickControl(name);
        if (driver::WaitUntil(done, 5s)) return true;
    }
    return false;
}

void OptionsWindow::ShowTab(int index) { ClickAt(TabBox(Control("SSTab1"), index)); }

bool OptionsWindow::ClickEntry(const std::string& list, const std::string& entry, bool twice) {
    if (!WaitFilled(list)) return false;
    HWND control = nullptr;
    int index = -1;
    if (!driver::WaitUntil(
            [&] {
                control = Control(list);
                index = control ? IndexOf(control, entry) : -1;
                return index >= 0;
            },
            10s))
        return false;
    ClickAt(ItemBox(control, index), driver::Button::Left, twice);
    return true;
}

int OptionsWindow::OpenMenus() const {
    struct Search {
        DWORD pid;
        int open;
    } search{program_->Id(), 0};
    EnumWindows(
        [](HWND w, LPARAM lp) {
            auto& s = *reinterpret_cast<Search*>(lp);
            DWORD pid = 0;
            GetWindowThreadProcessId(w, &pid);
            if (pid == s.pid && IsWindowVisible(w) && driver::ClassName(w) == "#32768") ++s.open;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.open;
}

bool OptionsWindow::ChooseMenu(char menuKey, std::initializer_list<WORD> keys) {
    // A menu chosen before has closed; the keys go to the menu once it is open, where
    // the window takes them one after another.
    if (!driver::WaitUntil([&] { return OpenMenus() == 0; }, 10s)) return false;
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        // Alt and the key that missed the window (it lost the keyboard for a moment, as
        // on a busy machine a window can) are sent again, as Select() clicks again.
        if (!driver::Activate(window_)) continue;
        driver::KeyDown(VK_MENU);
        driver::PressKey(static_cast<WORD>(menuKey));
        driver::KeyUp(VK_MENU);
        open = driver::WaitUntil([&] { return OpenMenus() > 0; }, 5s);
    }
    if (!open) return false;
    for (WORD key : keys) driver::PressKey(key);
    return true;
}

}  // namespace optionsdriving
