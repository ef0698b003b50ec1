// library_bench.exe [files [directory]]: what a large picture directory costs Lumora's show.
// Writes a directory of small files (20000 by default, most of them pictures, in mixed
// types and letter cases), then times the directory listing, the file list's filtering and
// sorting, the display window's load over the directory and one tick per picture all round
// it. A directory given is kept, and files already in it are not written again: Wine
// creates files in a large directory slowly (minutes for 20000), so later runs can skip it.
// Run it inside scripts/wine-env: the display window needs a screen.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench/NamesInMemory.h"
#include "bench/Timing.h"
#include "bench/ShowBench.h"
#include "display/MainForm.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "settings/Settings.h"
#include "toolkit/FileListBox.h"
#include "toolkit/FileSystem.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinDialogs.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinPlayerFactory.h"
#include "win32/platform/WinSettingsStorage.h"
#include "win32/platform/WinWindowSystem.h"

namespace {

using bench::NamesInMemory;
using bench::Time;
using bench::TimeOnce;
using bench::RunHost;

struct Library {
    std::vector<std::string> names;  // in the order they were written
    int pictures = 0;                // names the show's pattern takes
};

bool Exists(const std::string& path) {
    return GetFileAttributesW(win32::Widen(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Names in a shuffled order, so that neither the listing nor the writing sorts them.
// One in eleven is a BMP and one a text file, which the show's pattern leaves out. Files
// that exist are left as they are.
bool WriteLibrary(const std::string& dir, const std::string& scratch, int count, Library& library) {
    const char* const extensions[] = {".jpg", ".jpg", ".JPG", ".jpg", ".Jpeg", ".jpg",
                                      ".gif", ".GIF", ".jpg", ".bmp", ".txt"};
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(20240601));

    const std::string jpeg = scratch + "\\sample.jpg", gif = scratch + "\\sample.gif";
    if (!testsupport::WriteSolid(jpeg, 64, 48, 0x3080C0) || !testsupport::WriteSolid(gif, 64, 48, 0xC08030))
        return false;
    const std::string jpegBytes = testsupport::ReadBytes(jpeg), gifBytes = testsupport::ReadBytes(gif);

    char name[64];
    for (int i = 0; i < count; ++i) {
        const int n = order[static_cast<size_t>(i)];
        const std::string ext = extensions[n % 11];
        std::snprintf(name, sizeof name, "%s %05d%s", n % 3 == 0 ? "Holiday" : "holiday", n, ext.c_str());
        const bool isGif = ext == ".gif" || ext == ".GIF";
        const bool isPicture = ext != ".bmp" && ext != ".txt";
        const std::string path = dir + "\\" + name;
        if (!Exists(path) && !testsupport::WriteBytes(path, isGif ? gifBytes : isPicture ? jpegBytes : "text"))
            return false;
        library.names.push_back(name);
        if (isPicture) ++library.pictures;
    }
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int count = argc > 1 ? std::max(1, _wtoi(argv[1])) : 20000;
    testsupport::TempDir temp;
    const std::string dir = argc > 2 ? win32::Narrow(std::wstring(argv[2])) : temp.File("pictures");
    const std::string program = temp.File("program");
    CreateDirectoryW(win32::Widen(dir).c_str(), nullptr);
    CreateDirectoryW(win32::Widen(program).c_str(), nullptr);

    Library library;
    const double writing = TimeOnce([&] {
        if (!WriteLibrary(dir, temp.Path(), count, library)) library.pictures = -1;
    });
    if (library.pictures < 0) {
        std::fprintf(stderr, "library_bench: could not write the files into %s\n", dir.c_str());
        return 1;
    }
    std::printf("%d files, %d of them pictures the show takes, in %s (ready in %.0f ms)\n", count,
                library.pictures, dir.c_str(), writing);

    win32::WinFileSystem files;
    Time("WinFileSystem::ListFiles", 5, [&] {
        if (files.ListFiles(dir).size() != library.names.size()) std::fprintf(stderr, "listing is short\n");
    });

    // The toolkit alone: the same names from memory, filtered and sorted.
    toolkit::Form owner;
    NamesInMemory memory;
    memory.dir = dir;
    memory.names = library.names;
    toolkit::FileListBox inMemory(owner, "File1", memory, settings::PicturePattern, program);
    Time("FileListBox filter and sort (names in memory)", 5, [&] { inMemory.SetPath(dir); });
    toolkit::FileListBox onDisk(owner, "File1", files, settings::PicturePattern, program);
    Time("FileListBox over the directory", 5, [&] { onDisk.SetPath(dir); });
    if (onDisk.ListCount() != library.pictures)
        std::fprintf(stderr, "the file list holds %d pictures, not %d\n", onDisk.ListCount(), library.pictures);

    // What each tick of the show reads of a picture: its size from the header.
    win32::WinPictureSource pictures;
    const int sized = std::min(onDisk.ListCount(), 1000);
    const double sizing = TimeOnce([&] {
        for (int i = 0; i < sized; ++i)
            if (!pictures.ReadSize(toolkit::JoinPath(dir, onDisk.List(i))).Failure.empty())
                std::fprintf(stderr, "no size\n");
    });
    std::printf("  %-44s %9.1f ms  (%.1f us a picture, %d pictures)\n", "WinPictureSource::ReadSize", sizing,
                sizing * 1000.0 / sized, sized);

    // The display window over the directory: real files, pictures, settings and window;
    // no songs. Load reads the settings, lists the directory and shows the first picture.
    const std::string settings = "1000\r\n" + dir + "\r\n0\r\n1000\r\nTrue\r\nTrue\r\nTrue\r\n";
    if (!testsupport::WriteBytes(toolkit::JoinPath(program, settings::FileName), settings)) {
        std::fprintf(stderr, "library_bench: could not write the settings\n");
        return 1;
    }
    bench::RunHost host;
    host.programDir = program;
    win32::WinWindowSystem windows;
    win32::WinPlayerFactory players(nullptr);  // no songs: the player stays closed
    win32::WinDialogs dialogs;
    win32::WinSettingsStorage storage;
    toolkit::ListerAtOnce lister{files};  // the show lists its folders itself
    toolkit::Machine machine{windows, dialogs, files, pictures, players, lister};
    display::MainForm form(host, machine, storage);

    const double load = TimeOnce([&] { windows.Load(form); });
    std::printf("  %-44s %9.1f ms\n", "MainForm load over the directory", load);
    if (!form.Timer1.Running() || form.File1.ListCount() != library.pictures) {
        std::fprintf(stderr, "library_bench: the show did not start over the directory\n");
        return 1;
    }

    // One tick per picture: all round the list and back to the first.
    const int ticks = form.File1.ListCount();
    const double cycle = TimeOnce([&] {
        for (int i = 0; i < ticks; ++i) form.Timer1.Tick();
    });
    std::printf("  %-44s %9.1f ms  (%.1f us a tick, %d ticks)\n", "MainForm ticks, once round", cycle,
                cycle * 1000.0 / ticks, ticks);
    if (form.File1.ListIndex() != 0) std::fprintf(stderr, "the show did not come round to the first picture\n");

    // With the window shown, each tick also paints: the picture is decoded and drawn.
    windows.Show(form);
    const HWND window = reinterpret_cast<HWND>(form.Handle());
    const int painted = std::min(ticks, 500);
    const double paintedCycle = TimeOnce([&] {
        for (int i = 0; i < painted; ++i) {
            form.Timer1.Tick();
            UpdateWindow(window);
        }
    });
    std::printf("  %-44s %9.1f ms  (%.1f us a tick, %d ticks)\n", "MainForm ticks with painting", paintedCycle,
                paintedCycle * 1000.0 / painted, painted);

    form.RequestClose(toolkit::CloseReason::Program);
    return 0;
}
