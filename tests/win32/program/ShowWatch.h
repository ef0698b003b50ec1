// The show as the whole-program tests watch it: a copy of Lumora.scr with its Lumora.ini in
// a directory of its own, generated pictures of known sizes and distinct solid colours,
// the picture on screen told by its colour and its placement checked to the pixel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "support/PictureWriter.h"
#include "win32/platform/Utf8.h"

namespace showwatch {

using namespace driver;
using namespace std::chrono_literals;
using testsupport::PictureType;

// Short enough for a quick run, long enough for several screen samples per picture.
constexpr int kDurationMs = 500;
constexpr std::uint32_t kBlack = 0x000000;
// What Watch() calls the bare black screen, and anything it cannot name.
inline const std::string kNothing = "-";
inline const std::string kUnknown = "?";

// The caption box: 120 twips from the left and top, 7455 by 255 twips, at 15 twips a
// pixel (the Xvfb screen runs at 96 DPI).
inline const Rect kCaptionBox{8, 8, 8 + 497, 8 + 17};

struct Picture {
    std::string name;  // file name
    int width, height;
    std::uint32_t rgb;  // its colour where the screen is probed
};

inline bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 24)
            return false;
    return true;
}

inline bool White(std::uint32_t px) { return Near(px, 0xFFFFFF); }

// Writes a solid picture of the type its extension names.
inline bool Write(const std::string& dir, const Picture& p) {
    return testsupport::WriteSolid(dir + "\\" + p.name, p.width, p.height, p.rgb);
}

inline bool MakeDirectory(const std::string& path) {
    return CreateDirectoryW(win32::Widen(path).c_str(), nullptr) != 0;
}

inline std::string Join(const std::vector<std::string>& items, const char* separator = " ") {
    std::string text;
    for (const std::string& s : items) text += (text.empty() ? "" : separator) + s;
    return text;
}

// The lines of a settings file, each ended with CR LF.
inline std::string SettingsText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

inline std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The lines after the mode's data: no songs, the duration, JPG, GIF and BMP all on (the
// display ignores the picture-type flags).
inline std::vector<std::string> Tail() { return {"0", std::to_string(kDurationMs), "True", "True", "True"}; }

inline bool InCaptionBox(int x, int y) {
    return x >= kCaptionBox.left && x < kCaptionBox.right && y >= kCaptionBox.top && y < kCaptionBox.bottom;
}

// How many white pixels the caption box holds.
inline int CaptionPixels(const Capture& shot) {
    int white = 0;
    for (int y = kCaptionBox.top; y < kCaptionBox.bottom; ++y)
        for (int x = kCaptionBox.left; x < kCaptionBox.right; ++x)
            if (White(shot.Pixel(x, y))) ++white;
    return white;
}

// The first pixel outside the caption box that is not black, empty when there is none.
inline std::string StrayPixel(const Capture& shot) {
    const Rect s = ScreenRect();
    for (int y = s.top; y < s.bottom; ++y)
        for (int x = s.left; x < s.right; ++x)
            if (!InCaptionBox(x, y) && shot.Pixel(x, y) != kBlack)
                return "(" + std::to_string(x) + "," + std::to_string(y) + ") is " + ColorText(shot.Pixel(x, y));
    return {};
}

// A pixel the screen must show: a picture's colour (near it: JPEG), or exactly black.
struct Probe {
    int x, y;
    std::uint32_t rgb;
    const char* what;
};

// Empty when every probe holds; otherwise what is wrong.
inline std::string Faults(const Capture& shot, const std::vector<Probe>& probes) {
    std::string fault;
    for (const Probe& p : probes) {
        const std::uint32_t px = shot.Pixel(p.x, p.y);
        if (p.rgb == kBlack ? px == kBlack : Near(px, p.rgb)) continue;
        fault += std::string(p.what) + " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ") is " +
                 ColorText(px) + " not " + ColorText(p.rgb) + "; ";
    }
    return fault;
}

// Probes for a picture of colour rgb covering exactly r, each edge within one pixel: one
// pixel in from each edge the picture, two out black; an edge at or beyond the screen's
// edge only needs the picture to reach it.
inline std::vector<Probe> Placement(const Rect& r, std::uint32_t rgb) {
    const Rect s = ScreenRect();
    const int left = std::max(r.left, s.left), right = std::min(r.right, s.right);
    const int top = std::max(r.top, s.top), bottom = std::min(r.bottom, s.bottom);
    const int cx = (left + right) / 2, cy = (top + bottom) / 2;
    std::vector<Probe> probes{{left + 1, cy, rgb, "left edge"},
                              {right - 2, cy, rgb, "right edge"},
                              {cx, top + 1, rgb, "top edge"},
                              {cx, bottom - 2, rgb, "bottom edge"}};
    if (r.left > s.left + 1) probes.push_back({r.left - 2, cy, kBlack, "left of it"});
    if (r.right < s.right - 1) probes.push_back({r.right + 1, cy, kBlack, "right of it"});
    if (r.top > s.top + 1) probes.push_back({cx, r.top - 2, kBlack, "above it"});
    if (r.bottom < s.bottom - 1) probes.push_back({cx, r.bottom + 1, kBlack, "below it"});
    return probes;
}

class LumoraShow : public ::testing::Test {
protected:
    TempDirectory dir{"lumora-show"};
    std::unique_ptr<Program> program;
    HWND window = nullptr;
    std::map<std::uint32_t, std::string> names;  // colour -> picture, for Label()

    std::string Path(const std::string& relative) const { return dir.File(relative); }

    // Writes the pictures into the subdirectory sub (created when new) and learns their
    // colours. Returns the directory's path.
    std::string WritePictures(const std::string& sub, const std::vector<Picture>& pictures) {
        const std::string d = Path(sub);
        MakeDirectory(d);
        for (const Picture& p : pictures) {
            EXPECT_TRUE(Write(d, p)) << "cannot write " << d << "\\" << p.name;
            names[p.rgb] = p.name;
        }
        return d;
    }

    // Copies Lumora.scr into the subdirectory prog, writes its settings there (none
    // when settings is empty), starts it with the run switch in workingDir (prog
    // when empty) and waits for its window.
    ::testing::AssertionResult Start(const std::vector<std::string>& settings,
                                     const std::string& workingDir = "") {
        if (!dir.Ok()) return ::testing::AssertionFailure() << "no temporary directory";
        if (!(ScreenRect() == Rect{0, 0, 1024, 768}))
            return ::testing::AssertionFailure() << "the placements here are for a 1024x768 screen, not "
                                                 << ToString(ScreenRect());
        const std::string prog = Path("prog");
        MakeDirectory(prog);
        const std::string scr = CopyInto(LumoraPath(), prog);
        if (scr.empty()) return ::testing::AssertionFailure() << "cannot copy " << LumoraPath();
        if (!settings.empty() && !testsupport::WriteBytes(prog + "\\Lumora.ini", SettingsText(settings)))
            return ::testing::AssertionFailure() << "cannot write the settings";
        program = std::make_unique<Program>(scr, "/S", workingDir.empty() ? prog : workingDir);
        if (!program->Started()) return ::testing::AssertionFailure() << program->Describe();
        window = program->WaitForWindow(15s);
        if (!window) return ::testing::AssertionFailure() << "no window: " << program->Describe();
        return ::testing::AssertionSuccess();
    }

    // The picture at the middle of the screen, by its colour.
    std::string Label(const Capture& shot) const {
        const Rect s = ScreenRect();
        const std::uint32_t px = shot.Pixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
        if (px == kBlack) return kNothing;
        for (const auto& [rgb, name] : names)
            if (Near(px, rgb)) return name;
        return kUnknown;
    }

    // Samples the screen a few times a second until the sequence seen (each run of equal
    // labels once, the black screen before the first picture left out) is as long as
    // expected, departs from it, the program ends or bound passes. look sees every
    // sample with its label.
    std::vector<std::string> Watch(const std::vector<std::string>& expected, Millis bound,
                                   const std::function<void(const Capture&, const std::string&)>& look = nullptr) {
        std::vector<std::string> seen;
        WaitUntil(
            [&] {
                if (!program->Running()) return true;
                const Capture shot = CaptureScreen();
                const std::string label = Label(shot);
                if (seen.empty() && label == kNothing && expected.front() != kNothing) return false;
                if (look) look(shot, label);
                if (seen.empty() || seen.back() != label) seen.push_back(label);
                if (seen.size() >= expected.size() || seen.back() != expected[seen.size() - 1]) return true;
                std::this_thread::sleep_for(80ms);
                return false;
            },
            bound);
        return seen;
    }

    // Ends the show as a user does, with a key, and waits for the program to end.
    ::testing::AssertionResult EndShow() {
        if (!Activate(window)) return ::testing::AssertionFailure() << "the show would not take the keys";
        TypeText("k");
        if (!program->WaitForExit(10s)) return ::testing::AssertionFailure() << program->Describe();
        return ::testing::AssertionSuccess();
    }

    // Watches for expected and checks that the program still runs afterwards.
    void ExpectSequence(const std::vector<std::string>& expected,
                        const std::function<void(const Capture&, const std::string&)>& look = nullptr) {
        const Millis bound(static_cast<int>(expected.size()) * 4 * kDurationMs + 10000);
        EXPECT_EQ(Join(Watch(expected, bound, look)), Join(expected)) << program->Describe();
        EXPECT_TRUE(program->Running()) << program->Describe();
    }
};

}  // namespace showwatch
