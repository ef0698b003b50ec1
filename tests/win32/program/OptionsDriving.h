// Drives Lumora's options window from another process, for the whole-program tests and
// the screenshot tool: its real controls by name, list entries and tabs read and clicked
// as a user would, menus chosen with the keyboard.
#pragma once

#include <windows.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Driver.h"

namespace optionsdriving {

using Strings = std::vector<std::string>;

// The entries of a list box of another process (the system carries LB_GETTEXT across).
Strings Items(HWND list);
int IndexOf(HWND list, const std::string& entry);
// An entry's box on the screen.
driver::Rect ItemBox(HWND list, int index);
// The text and the box on the screen of a tab of a tab control in another process.
std::string TabCaption(HWND tabs, int index);
driver::Rect TabBox(HWND tabs, int index);
// The check state of an option button: BST_CHECKED, BST_UNCHECKED, or -1.
LRESULT CheckState(HWND button);
// Moves the pointer to the middle of r and clicks (or double-clicks) there.
void ClickAt(const driver::Rect& r, driver::Button button = driver::Button::Left, bool twice = false);

// One run of "Lumora.scr /c".
class OptionsWindow {
public:
    // Starts scr with "/c" in workingDir and waits for the window, its controls and (unless
    // told not to) its lists; empty when they came, otherwise what went wrong.
    std::string Start(const std::string& scr, const std::string& workingDir, bool untilFilled = true) {
        Launch(scr, workingDir);
        return Attach(untilFilled);
    }
    // The two halves of Start, for a test that meets a message box before the window.
    // Attach waits for the window, its controls and, unless told not to, for every list
    // shown to be filled from its folder.
    void Launch(const std::string& scr, const std::string& workingDir);
    std::string Attach(bool untilFilled = true);
    // Copies Lumora.scr into the directory "prog" of dir, writes settings there as
    // Lumora.ini (none when empty), and starts the copy as Start does, in workingDir (prog
    // when empty).
    std::string StartCopy(const driver::TempDirectory& dir, const std::string& settings,
                          const std::string& workingDir, bool untilFilled = true);
    // The copy's directory and the copy, once StartCopy made them.
    const std::string& ProgramDirectory() const { return prog_; }
    const std::string& Copy() const { return scr_; }

    driver::Program& Process() { return *program_; }
    HWND Window() const { return window_; }
    // The real control called name by the window's layout; null when it has none (yet:
    // a control gets its window when it is first shown).
    HWND Control(const std::string& name) const;
    driver::Rect Box(const std::string& name) const { return driver::WindowRect(Control(name)); }
    // Waits until the control exists and is visible.
    bool WaitShown(const std::string& name) const;
    // Whether a list is still being filled from its folder; WaitFilled waits until no
    // list (or the one named) is.
    bool Filling(const std::string& list) const;
    bool WaitFilled(const std::string& list = "") const;

    void ClickControl(const std::string& name, driver::Button button = driver::Button::Left) {
        ClickAt(Box(name), button);
    }
    // Clicks an option button until it is the one selected; false when it never is.
    bool Select(const std::string& option);
    // Clicks a button until what it does is seen (done); false when it never is.
    bool ClickUntil(const std::string& name, const std::function<bool()>& done);
    // Accept (Command1), until the program has ended or a message box of it is open.
    bool Accept() {
        return ClickUntil("Command1", [&] { return !program_->Running() || program_->WaitForMessageBox({}) != nullptr; });
    }
    void ShowTab(int index);
    // Clicks (or double-clicks) the entry of a list once the list is filled and has it;
    // false when it never comes.
    bool ClickEntry(const std::string& list, const std::string& entry, bool twice = false);
    // Chooses a menu item with the keyboard: Alt with the menu's access key, then, once
    // the menu is open, keys; false when the window would not take the keys or the menu
    // does not open.
    bool ChooseMenu(char menuKey, std::initializer_list<WORD> keys);
    // How many menus of the window are open.
    int OpenMenus() const;
    bool Exit() { return ChooseMenu('F', {'X'}); }
    // Options > Picture Duration > its one item, which holds the duration.
    bool ChooseDuration() { return ChooseMenu('O', {VK_DOWN, VK_RIGHT, VK_RETURN}); }

private:
    std::unique_ptr<driver::Program> program_;
    HWND window_ = nullptr;
    std::string prog_, scr_;
};

}  // namespace optionsdriving
