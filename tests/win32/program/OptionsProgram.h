// The fixture of the whole-program tests of the options window: a copy of Lumora.scr in
// a directory of its own, started with "/c", its window and its real controls by name.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <initializer_list>
#include <string>

#include "Driver.h"
#include "OptionsDriving.h"
#include "options/Layout.h"
#include "win32/platform/Utf8.h"

namespace optionsprogram {

using driver::Program;
using driver::Rect;
using optionsdriving::Strings;

constexpr float kTwipsPerPixel = 15;  // the Xvfb screen runs at 96 DPI

// The settings file's text: each line, then CR LF.
inline std::string Lines(const Strings& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    return text;
}

inline bool MakeDirectory(const std::string& path) {
    return CreateDirectoryW(win32::Widen(path).c_str(), nullptr) != 0;
}

// The control of another process that has the keyboard focus.
inline HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

// Presses key with the keys held down, as a user would.
inline void Press(WORD key, std::initializer_list<WORD> held = {}) {
    for (WORD h : held) driver::KeyDown(h);
    driver::PressKey(key);
    for (auto it = held.end(); it != held.begin();) driver::KeyUp(*--it);
}

class OptionsProgram : public ::testing::Test {
protected:
    driver::TempDirectory dir{"options"};
    std::string prog;  // the copy's directory, where it also starts
    std::string scr;
    optionsdriving::OptionsWindow options;
    HWND window = nullptr;

    std::string Ini() const { return prog + "\\Lumora.ini"; }
    Program& program() { return options.Process(); }

    // Copies Lumora.scr into prog, writes its settings there (none when lines is empty),
    // starts "/c" in workingDir (prog when empty) and waits for the window (and, unless told
    // not to, for its lists).
    ::testing::AssertionResult Start(const Strings& settings = {}, const std::string& workingDir = "",
                                     bool untilFilled = true) {
        const std::string failure =
            options.StartCopy(dir, settings.empty() ? "" : Lines(settings), workingDir, untilFilled);
        prog = options.ProgramDirectory();
        scr = options.Copy();
        if (!failure.empty()) return ::testing::AssertionFailure() << failure;
        window = options.Window();
        return ::testing::AssertionSuccess();
    }

    HWND Control(const std::string& name) const {
        HWND control = options.Control(name);
        EXPECT_NE(control, nullptr) << "no real control " << name;
        return control;
    }
    bool Checked(const std::string& option) const { return optionsdriving::CheckState(Control(option)) == BST_CHECKED; }

    // The window's box for a control of the layout, in screen pixels.
    Rect LayoutBox(const std::string& name) const {
        float left = 0, top = 0;
        const options::ControlLayout* row = options::FindLayout(name);
        for (const options::ControlLayout* r = row; r; r = *r->In ? options::FindLayout(r->In) : nullptr) {
            left += r->Left;
            top += r->Top;
        }
        const Rect client = driver::ClientRectOnScreen(window);
        auto px = [](float twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); };
        return {client.left + px(left), client.top + px(top), client.left + px(left + row->Width),
                client.top + px(top + row->Height)};
    }
};

}  // namespace optionsprogram
