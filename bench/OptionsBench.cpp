// options_bench.exe opening <runs> [--before=<Lumora.scr>] <dir>... | listing <dir>... |
//                   filling <pictures>[+<songs>]...
//
// What large folders and long lists cost Lumora's options window, under Wine or Windows.
// "opening" times whole processes side by side, in turns: a bare window (bare_window.exe)
// until it is painted; Lumora.scr /c (and another build of it, given) with that directory
// chosen in its settings until its window is painted and until Dir1 and File1 hold the
// whole directory; and a process that lists the directory once as the show does
// (options_bench list-once).
// "listing" times, for each directory given (its files made beforehand, see
// bench/options-bench): a plain file search filling a sorted list box, the old baseline,
// then the options window opening that directory in Dir1 as a double-click does, until
// Dir1, File1 and their real lists are filled (with OPTIONS_BENCH_PARTS set, each part
// the window thread took in), and the parts of that: the lister's one pass, the show's
// one pass, the file list's filtering and sorting. "filling" writes a settings file holding that many pictures (custom
// list) and songs, then times the window from its creation to its first paint, until
// every list is filled, and the MP3 page's first showing.
// Run it inside scripts/wine-env: the window needs a screen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Driver.h"
#include "bench/NamesInMemory.h"
#include "bench/Timing.h"
#include "options/Options.h"
#include "options/OptionsHost.h"
#include "settings/Settings.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "toolkit/FileListBox.h"
#include "toolkit/FileSystem.h"
#include "win32/bindings/FormWindow.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinDialogs.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/WinFolderLister.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinPlayerFactory.h"
#include "win32/platform/WinSettingsStorage.h"
#include "win32/platform/WinWindowSystem.h"

namespace {

using bench::Clock;
using bench::Milliseconds;
using bench::NamesInMemory;
using bench::TimeOnce;

// Several runs of work, timed, with this benchmark's wider labels.
void Time(const char* label, int runs, const std::function<void()>& work) { bench::Time(label, runs, work, 52); }

void Say(const char* label, double ms) { std::printf("  %-52s %8.1f ms\n", label, ms); }

// Handles what is queued, as the program's message loop does.
void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (win32::FormWindow::HandleDialogKeys(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The baseline: FindFirstFile over the directory, each picture added to a sorted list box
// of a shown window with its drawing held meanwhile, then the list drawn.
int PlainSortedListing(const std::string& dir) {
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OptionsBenchPlain";
        return RegisterClassW(&wc);
    }();
    (void)atom;
    win32::ScopedWindow window(CreateWindowExW(0, L"OptionsBenchPlain", L"plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                               0, 0, 400, 400, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    HWND list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_SORT,
                                0, 0, 380, 380, window.Get(), nullptr, GetModuleHandleW(nullptr), nullptr);
    Pump();
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    WIN32_FIND_DATAW data;
    win32::ScopedFind find(FindFirstFileW(win32::Widen(dir + "\\*").c_str(), &data));
    if (find) {
        do {
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (!toolkit::MatchesPatternList(win32::Narrow(data.cFileName, static_cast<int>(wcslen(data.cFileName))),
                                             settings::PicturePattern))
                continue;
            SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(data.cFileName));
        } while (FindNextFileW(find.Get(), &data));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    return static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
}

// What the options window asks of the start-up module: the settings file and the start
// directory, both in programDir.
struct ConfigureHost : options::OptionsHost {
    std::string programDir;
    std::string SettingsPath() override { return toolkit::JoinPath(programDir, settings::FileName); }
    std::string StartDirectory() override { return programDir; }
};

// The machine of a configure run: the real Windows services (no songs are played).
struct ConfigureRun {
    ConfigureHost host;
    win32::WinWindowSystem windows;
    win32::WinDialogs dialogs;
    win32::WinFileSystem files;
    win32::WinPictureSource pictures;
    win32::WinPlayerFactory players{nullptr};
    win32::WinSettingsStorage storage;
    win32::WinFolderLister lister;
    toolkit::Machine machine{windows, dialogs, files, pictures, players, lister};

    explicit ConfigureRun(const std::string& programDir) { host.programDir = programDir; }
};

// Handles messages as they come until done() holds.
void PumpUntil(const std::function<bool()>& done) {
    while (!done()) {
        Pump();
        if (!done()) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// The machine's lister, with the parts it hands the window thread counted and the time
// the window thread spent taking them in.
struct CountingLister : toolkit::FolderLister {
    toolkit::FolderLister& lister;
    int parts = 0;
    double receivingMs = 0, longestMs = 0;
    explicit CountingLister(toolkit::FolderLister& l) : lister(l) {}
    std::unique_ptr<Job> List(const std::string& dir, Receive receive) override {
        return lister.List(dir, [this, receive](toolkit::FolderListing found, Part part) {
            const size_t n = found.Files.size();
            const double ms = TimeOnce([&] { receive(std::move(found), part); });
            if (getenv("OPTIONS_BENCH_PARTS"))
                std::printf("      part of %zu files, %.1f ms%s\n", n, ms,
                            part == Part::Last ? " (last)" : part == Part::Show ? " (shown)" : "");
            ++parts;
            receivingMs += ms;
            longestMs = std::max(longestMs, ms);
        });
    }
};

int Listing(const std::vector<std::string>& dirs) {
    testsupport::TempDir temp("options-bench");
    const std::string program = temp.File("program");
    CreateDirectoryW(win32::Widen(program).c_str(), nullptr);
    for (const std::string& dir : dirs) {
        win32::WinFileSystem files;
        const size_t all = files.ListFiles(dir).size();
        std::printf("%s: %zu files\n", dir.c_str(), all);
        int plainCount = 0;
        Time("baseline: FindFirstFile into a sorted list box", 3, [&] { plainCount = PlainSortedListing(dir); });

        ConfigureRun run(program);
        CountingLister counting(run.lister);
        toolkit::Machine machine{run.windows, run.dialogs, run.files, run.pictures, run.players, counting};
        options::Options window(run.host, machine, run.storage);
        run.windows.Load(window);
        run.windows.Show(window);
        auto filled = [&] { return !window.Dir1.Filling() && !window.File1.Filling(); };
        PumpUntil(filled);
        Time("Dir1 opens it: until Dir1, File1 and both real lists are filled", 3, [&] {
            window.Dir1.SetPath(program);
            PumpUntil(filled);
            counting.parts = 0;
            counting.receivingMs = counting.longestMs = 0;
            window.Dir1.SetPath(dir);
            PumpUntil(filled);
            UpdateWindow(reinterpret_cast<HWND>(window.Handle()));
        });
        std::printf("    (the last time in %d parts; the window thread took them in over %.1f ms, at most %.1f ms)\n",
                    counting.parts, counting.receivingMs, counting.longestMs);
        if (window.File1.ListCount() != plainCount)
            std::fprintf(stderr, "File1 holds %d pictures, the baseline %d\n", window.File1.ListCount(), plainCount);
        Time("  WinFileSystem::Unreadable", 3, [&] { (void)run.files.Unreadable(dir); });
        Time("  the lister's one pass (ReadFolderInBlocks), names kept", 3, [&] {
            toolkit::FolderListing kept;
            win32::ReadFolderInBlocks(dir, [&](toolkit::FolderListing& block) {
                for (std::string& name : block.Files) kept.Files.push_back(std::move(name));
                for (toolkit::FolderEntry& folder : block.Folders) kept.Folders.push_back(std::move(folder));
                return true;
            });
        });
        Time("  the show's one pass (WinFileSystem::ListFolder)", 3, [&] { (void)run.files.ListFolder(dir); });
        toolkit::Form owner;
        NamesInMemory memory;
        memory.dir = dir;
        memory.names = run.files.ListFiles(dir);
        toolkit::FileListBox inMemory(owner, "File1", memory, settings::PicturePattern, program);
        Time("  FileListBox filtering and sorting, names in memory", 3, [&] { inMemory.SetPath(dir); });
        window.RequestClose(toolkit::CloseReason::Program);
        Pump();
    }
    return 0;
}

// When the window being timed finished its first paint. The hook goes at once: under
// Wine it slows every message down.
HWND gTimedWindow = nullptr;
HHOOK gPaintHook = nullptr;
Clock::time_point gFirstPaint{};

LRESULT CALLBACK AfterMessage(int code, WPARAM wp, LPARAM lp) {
    const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lp);
    const LRESULT next = CallNextHookEx(nullptr, code, wp, lp);
    if (code == HC_ACTION && message->message == WM_PAINT && message->hwnd == gTimedWindow && gPaintHook) {
        gFirstPaint = Clock::now();
        UnhookWindowsHookEx(gPaintHook);
        gPaintHook = nullptr;
    }
    return next;
}

// pictures: the custom list's entries; songs: the song list's.
int Filling(const std::vector<std::pair<int, int>>& sizes) {
    for (const auto& [pictures, songs] : sizes) {
        testsupport::TempDir temp("options-bench");
        const std::string program = temp.File("program");
        CreateDirectoryW(win32::Widen(program).c_str(), nullptr);
        // Short paths: a file of 400 000 entries stays under 8 MB.
        std::string ini = "0010\r\n" + std::to_string(pictures) + "\r\n";
        ini.reserve(static_cast<size_t>(pictures + songs) * 18 + 64);
        for (int i = 0; i < pictures; ++i) ini += "C:\\P\\" + std::to_string(100000 + i) + ".jpg\r\n";
        ini += std::to_string(songs) + "\r\n";
        for (int i = 0; i < songs; ++i) ini += "C:\\M\\" + std::to_string(100000 + i) + ".mp3\r\n";
        ini += "1000\r\nTrue\r\nTrue\r\nTrue\r\n";
        const std::string path = toolkit::JoinPath(program, settings::FileName);
        if (!testsupport::WriteBytes(path, ini)) {
            std::fprintf(stderr, "options_bench: cannot write the settings\n");
            return 1;
        }
        std::printf("%d pictures and %d songs (%.1f MB of settings)\n", pictures, songs, ini.size() / 1e6);

        ConfigureRun run(program);
        settings::SettingsStatus status{};
        Say("ReadSettings alone", TimeOnce([&] {
                status = settings::ReadSettings(run.storage, path).Status;
            }));
        if (status != settings::SettingsStatus::Complete) std::printf("  (the reader did not read the file whole)\n");
        const auto start = Clock::now();
        options::Options window(run.host, run.machine, run.storage);
        run.windows.Load(window);
        const double loaded = Milliseconds(Clock::now() - start);
        const HWND hwnd = reinterpret_cast<HWND>(window.Handle());
        gTimedWindow = hwnd;
        gFirstPaint = Clock::time_point{};
        gPaintHook = SetWindowsHookExW(WH_CALLWNDPROCRET, AfterMessage, nullptr, GetCurrentThreadId());
        run.windows.Show(window);
        UpdateWindow(hwnd);
        Pump();
        UpdateWindow(hwnd);
        const double filled = Milliseconds(Clock::now() - start);
        if (gPaintHook) UnhookWindowsHookEx(gPaintHook);
        gPaintHook = nullptr;
        Say("creation and load", loaded);
        Say("the window's first paint", Milliseconds(gFirstPaint - start));
        Say("every list filled and drawn", filled);
        if (window.List1.ListCount() != pictures || window.List2.ListCount() != songs)
            std::fprintf(stderr, "the lists hold %d and %d entries\n", window.List1.ListCount(),
                         window.List2.ListCount());
        Say("the MP3 page shown", TimeOnce([&] {
                window.SSTab1.SetTab(1);
                UpdateWindow(hwnd);
                Pump();
                UpdateWindow(hwnd);
            }));
        window.RequestClose(toolkit::CloseReason::Program);
        Pump();
    }
    return 0;
}

// --- Whole processes ---------------------------------------------------------------

using namespace std::chrono_literals;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Polls condition about every millisecond until it holds or bound passes.
bool Poll(const std::function<bool()>& condition, std::chrono::milliseconds bound) {
    const auto end = Clock::now() + bound;
    while (!condition()) {
        if (Clock::now() > end) return false;
        Sleep(1);
    }
    return true;
}

// The visible window of the program once its client area's middle is painted (the
// screen behind is black); null when that did not come.
HWND PaintedWindow(const driver::Program& program) {
    HWND painted = nullptr;
    Poll(
        [&] {
            for (HWND w : program.Windows()) {
                const driver::Rect c = driver::ClientRectOnScreen(w);
                if (driver::ScreenPixel((c.left + c.right) / 2, (c.top + c.bottom) / 2) != 0x000000) painted = w;
            }
            return painted != nullptr || !program.Running();
        },
        30s);
    return painted;
}

void CloseAndWait(driver::Program& program, HWND window) {
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!program.WaitForExit(10s)) std::fprintf(stderr, "options_bench: %s\n", program.Describe().c_str());
}

LRESULT CountOf(HWND list) {
    DWORD_PTR n = 0;
    if (!list || !SendMessageTimeoutW(list, LB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 2000, &n)) return -1;
    return static_cast<LRESULT>(n);
}

std::string SelfPath() {
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return win32::Narrow(path, static_cast<int>(n));
}

int ListOnce(const std::string& dir) {
    win32::WinFileSystem files;
    return files.ListFolder(dir).Files.empty() ? 1 : 0;
}

// A Lumora.scr to time: what to call it, and where it is.
struct Build {
    std::string label, path;
};

// One Lumora.scr /c: how soon its window was painted, and its lists filled (-1: never).
struct Opened {
    double painted = 0, filled = 0;
};

Opened OpenOnce(const std::string& scr, const std::string& program, LRESULT pictures, LRESULT folders) {
    Opened opened;
    const auto start = Clock::now();
    driver::Program options(scr, "/c", program);
    HWND w = PaintedWindow(options);
    opened.painted = Milliseconds(Clock::now() - start);
    const bool full = Poll(
        [&] {
            return CountOf(driver::FindControl(w, "File1")) == pictures &&
                   CountOf(driver::FindControl(w, "Dir1")) == folders;
        },
        60s);
    opened.filled = full ? Milliseconds(Clock::now() - start) : -1;
    CloseAndWait(options, w);
    return opened;
}

int Opening(int runs, const std::vector<Build>& builds, const std::vector<std::string>& dirs) {
    for (const std::string& dir : dirs) {
        win32::WinFileSystem files;
        const toolkit::FolderListing listing = files.ListFolder(dir);
        LRESULT pictures = 0;
        for (const std::string& name : listing.Files) pictures += toolkit::MatchesPatternList(name, settings::PicturePattern);
        // Dir1: the root and each folder down to dir, then dir's subfolders.
        LRESULT folders = static_cast<LRESULT>(listing.Folders.size()) + 1;
        for (char c : dir.substr(toolkit::PathRoot(dir).size())) folders += c == '\\';
        if (dir.size() > toolkit::PathRoot(dir).size()) ++folders;
        std::printf("%s: %zu files, %ld pictures, %zu folders; %d runs, in turns\n", dir.c_str(), listing.Files.size(),
                    static_cast<long>(pictures), listing.Folders.size(), runs);

        // Each build in a directory of its own, with settings that choose dir.
        driver::TempDirectory temp("options-bench");
        std::vector<std::string> programs, copies;
        const std::string ini = "1000\r\n" + dir + "\r\n0\r\n1000\r\nTrue\r\nTrue\r\nTrue\r\n";
        for (size_t b = 0; b < builds.size(); ++b) {
            programs.push_back(temp.File("program" + std::to_string(b)));
            CreateDirectoryW(win32::Widen(programs.back()).c_str(), nullptr);
            copies.push_back(driver::CopyInto(builds[b].path, programs.back()));
            if (copies.back().empty() ||
                !testsupport::WriteBytes(toolkit::JoinPath(programs.back(), settings::FileName), ini)) {
                std::fprintf(stderr, "options_bench: cannot prepare %s\n", builds[b].path.c_str());
                return 1;
            }
        }
        std::vector<double> bare, listed;
        std::vector<std::vector<Opened>> opened(builds.size());
        for (int run = 0; run < runs; ++run) {
            auto start = Clock::now();
            driver::Program window(BARE_WINDOW_EXE, "", programs.front());
            HWND w = PaintedWindow(window);
            bare.push_back(Milliseconds(Clock::now() - start));
            CloseAndWait(window, w);
            for (size_t b = 0; b < builds.size(); ++b)
                opened[b].push_back(OpenOnce(copies[b], programs[b], pictures, folders));
            start = Clock::now();
            driver::Program once(SelfPath(), "list-once \"" + dir + "\"", programs.front());
            once.WaitForExit(60s);
            listed.push_back(Milliseconds(Clock::now() - start));
        }
        Say("a bare window painted (median)", Median(bare));
        Say("a process listing the folder once as the show does (median)", Median(listed));
        for (size_t b = 0; b < builds.size(); ++b) {
            std::vector<double> painted, filled, paintedRatio, filledRatio;
            for (int run = 0; run < runs; ++run) {
                const Opened& o = opened[b][static_cast<size_t>(run)];
                painted.push_back(o.painted);
                filled.push_back(o.filled);
                paintedRatio.push_back(o.painted / bare[static_cast<size_t>(run)]);
                filledRatio.push_back(o.filled / listed[static_cast<size_t>(run)]);
            }
            const std::string label = builds[b].label + ": ";
            Say((label + "window painted (median)").c_str(), Median(painted));
            Say((label + "Dir1 and File1 filled (median)").c_str(), Median(filled));
            std::printf("  %-52s %8.2f\n", (label + "painted / bare window").c_str(), Median(paintedRatio));
            std::printf("  %-52s %8.2f\n", (label + "filled / listing once").c_str(), Median(filledRatio));
        }
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    auto arg = [&](int i) { return win32::Narrow(argv[i], static_cast<int>(wcslen(argv[i]))); };
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string mode = argc > 1 ? arg(1) : "";
    if (mode == "opening" && argc > 3) {
        // "--before=<Lumora.scr>": another build, timed in the same turns.
        std::vector<Build> builds{{"Lumora.scr /c", driver::LumoraPath()}};
        std::vector<std::string> dirs;
        for (int i = 3; i < argc; ++i) {
            const std::string a = arg(i);
            if (a.rfind("--before=", 0) == 0) {
                builds.front().label = "Lumora.scr /c, this build";
                builds.insert(builds.begin(), Build{"Lumora.scr /c, before", a.substr(9)});
            } else {
                dirs.push_back(a);
            }
        }
        return Opening(std::max(1, std::atoi(arg(2).c_str())), builds, dirs);
    }
    if (mode == "list-once" && argc == 3) return ListOnce(arg(2));
    if (mode == "listing" && argc > 2) {
        std::vector<std::string> dirs;
        for (int i = 2; i < argc; ++i) dirs.push_back(arg(i));
        return Listing(dirs);
    }
    if (mode == "filling" && argc > 2) {
        // "50000+50000": pictures and songs; "400000": pictures alone.
        std::vector<std::pair<int, int>> sizes;
        for (int i = 2; i < argc; ++i) {
            const std::string size = arg(i);
            const size_t plus = size.find('+');
            sizes.emplace_back(std::max(0, std::atoi(size.c_str())),
                               plus == std::string::npos ? 0 : std::max(0, std::atoi(size.c_str() + plus + 1)));
        }
        return Filling(sizes);
    }
    std::fprintf(stderr, "usage: options_bench opening <runs> [--before=<scr>] <dir>... | listing <dir>... | "
                         "filling <pictures>[+<songs>]...\n");
    return 2;
}
