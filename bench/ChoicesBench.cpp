// choices_bench.exe [directory]: what the show's choices cost over a large tree. Writes a
// tree of 100 000 small JPEGs in 5000 folders (50 folders of 100, 20 pictures each; a
// directory given is kept, and a tree already written there is used again), then times,
// in this process over the real files and window: the display window's load with
// Subfolders (in order, and shuffled with no state), the background listing of the whole
// tree, ticks (each picture decoded and painted), a save while the show runs and the state
// saved at the end, the load that takes it over; the order alone over the whole tree, in
// order and shuffled; then the real program from its start to its first picture on the
// screen.
// Run it inside scripts/wine-env (bench/choices-bench does).
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "bench/PictureTree.h"
#include "bench/ShowBench.h"
#include "display/MainForm.h"
#include "display/ShowOrder.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSystem.h"

namespace {

using bench::Clock;
using bench::Milliseconds;
using bench::TimeOnce;
using namespace std::chrono_literals;

constexpr int kTop = bench::kTreeTops, kSub = bench::kTreeSubs, kPictures = bench::kTreePictures;

void Report(const char* what, double ms, const std::string& more = std::string()) {
    std::printf("  %-52s %9.1f ms%s\n", what, ms, more.c_str());
}

bool Exists(const std::string& path) {
    return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The tree, each picture a copy of one small JPEG; a marker says it is whole.
bool WriteTree(const std::string& root) {
    CreateDirectoryW(win32::Widen(root).c_str(), nullptr);
    const std::string sample = root + "\\sample.tmp";
    if (!Exists(root + "\\tree-written.txt") &&
        !testsupport::WriteSolid(sample, testsupport::PictureType::Jpeg, 64, 48, 0x3080C0))
        return false;
    const std::string bytes = testsupport::ReadBytes(sample);
    DeleteFileW(win32::Widen(sample).c_str());
    return bench::WriteTree(root, "tree-written.txt", [&](int) { return bytes; });
}

// One display window over the tree with these choice lines, in this process.
struct Show : bench::ShowWindow {
    Show(const std::string& program, const std::string& root, const std::string& choices)
        : ShowWindow(program, "1000\r\n" + root + "\r\n0\r\n1000\r\nTrue\r\nTrue\r\nTrue\r\n" + choices) {}
    // Times n ticks, each with its picture decoded and painted, and reports them with the
    // time of one.
    void Ticks(int n, const char* what, const char* note = "") {
        UntilPainted();
        const double ms = TimeOnce([&] {
            for (int i = 0; i < n; ++i) {
                form->Timer1.Tick();
                UntilPainted();
            }
        });
        char each[128];
        std::snprintf(each, sizeof each, "  (%.1f us a tick%s)", ms * 1000.0 / n, note);
        Report(what, ms, each);
    }
};

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testsupport::TempDir temp;
    const std::string root = argc > 1 ? win32::Narrow(std::wstring(argv[1])) : temp.File("tree");
    const std::string program = temp.File("program");
    CreateDirectoryW(win32::Widen(program).c_str(), nullptr);

    const double writing = TimeOnce([&] {
        if (!WriteTree(root)) std::fprintf(stderr, "choices_bench: could not write the tree into %s\n", root.c_str());
    });
    std::printf("%d pictures in %d folders under %s (ready in %.0f ms)\n", kTop * kSub * kPictures, kTop * kSub + kTop,
                root.c_str(), writing);

    {
        Show show(program, root, "Subfolders=True\r\n");
        Report("load, Subfolders in order (first picture shown)", show.Load());
        show.Ticks(1000, "1000 ticks in order, each picture painted");
        show.form->RequestClose(toolkit::CloseReason::Program);
    }
    {
        Show show(program, root, "Subfolders=True\r\nShuffle=True\r\n");
        DeleteFileW(win32::Widen(program + "\\Lumora.state").c_str());
        Report("load, Subfolders and Shuffle, no state", show.Load());
        int steps = 0;
        const double listing = TimeOnce([&] {
            while (show.form->Timer2.Enabled()) {
                show.form->Timer2.Tick();
                ++steps;
            }
        });
        Report("the whole tree listed in the background", listing,
               "  (" + std::to_string(steps) + " steps of at most 16 folders)");
        show.Ticks(2000, "2000 shuffled ticks, each picture painted");
        const double behind = TimeOnce([&] { show.form->StateSave.Tick(); });
        Report("a save while the show runs: the window thread's share", behind, "  (the file is written behind)");
        const double saving = TimeOnce([&] { show.form->RequestClose(toolkit::CloseReason::Program); });
        const std::string state = testsupport::ReadBytes(program + "\\Lumora.state");
        Report("end of the show: the state saved", saving, "  (" + std::to_string(state.size()) + " bytes)");
    }
    {
        Show show(program, root, "Subfolders=True\r\nShuffle=True\r\n");
        Report("load, Subfolders and Shuffle, the state of 100000 taken over", show.Load());
        show.Ticks(1000, "1000 ticks after the restart, each picture painted", ", listing each folder at its first turn");
        show.form->RequestClose(toolkit::CloseReason::Program);
    }

    // The order alone, without the pictures' headers each tick reads: every picture of the
    // tree once, walked in order and shuffled.
    for (const bool shuffle : {false, true}) {
        win32::WinFileSystem files;
        display::ShowSource source;
        source.Directory = root;
        source.Patterns = settings::PicturePattern;
        source.Subfolders = true;
        source.Shuffle = shuffle;
        display::ShowOrder order(files, source, std::nullopt, 1);
        double listing = 0;
        if (shuffle) listing = TimeOnce([&] { while (order.Discover()) {} });
        const int n = kTop * kSub * kPictures;
        int shown = 0;
        const double all = TimeOnce([&] {
            for (int i = 0; i < n; ++i) shown += order.Next().has_value();
        });
        char each[96];
        std::snprintf(each, sizeof each, "  (%.2f us a picture; %d shown)", all * 1000.0 / n, shown);
        Report(shuffle ? "ShowOrder: 100000 shuffled, the tree listed before" : "ShowOrder: 100000 in order, listing as it goes",
               all, each);
        if (shuffle) Report("ShowOrder: the tree listed", listing);
    }

    // The real program, from its start to its first picture on the screen.
    const std::string scr = driver::CopyInto(driver::LumoraPath(), program);
    if (scr.empty()) {
        std::fprintf(stderr, "choices_bench: cannot copy %s\n", driver::LumoraPath().c_str());
        return 1;
    }
    for (const char* state : {"no state", "the state of the run before"}) {
        if (std::string(state) == "no state") DeleteFileW(win32::Widen(program + "\\Lumora.state").c_str());
        const auto start = Clock::now();
        driver::Program lumora(scr, "/S", program);
        const driver::Rect s = driver::ScreenRect();
        const int x = (s.left + s.right) / 2, y = (s.top + s.bottom) / 2;
        const bool shown = driver::WaitUntil([&] { return driver::ScreenPixel(x, y) != 0x000000; }, 20s);
        const double ms = Milliseconds(Clock::now() - start);
        Report((std::string("Lumora.scr /S to its first picture, ") + state).c_str(), shown ? ms : -1);
        std::this_thread::sleep_for(5s);  // the tree is listed in the background meanwhile
        if (HWND window = lumora.WaitForWindow(1s)) driver::Activate(window);
        driver::TypeText("k");
        if (!lumora.WaitForExit(10s)) std::fprintf(stderr, "choices_bench: the show did not end on a key\n");
    }
    return 0;
}
