// dates_bench.exe [directory]: what the show's dates cost. Writes a tree of 100 000 small
// JPEGs in 5000 folders (50 folders of 100, 20 pictures each), each with an EXIF date in
// front, the dates in no order of the tree (a directory given is kept, and a tree already
// written there is used again); then measures the bytes a date read fetches, and the real
// program over the tree at one picture a second with Subfolders: By Date Taken filling
// the index from nothing (until Lumora.dates holds every picture) against the same show
// without dates, each picture's tick-to-paint from the timing log; the index read and
// written whole; and the start to the first picture with the full index against the start
// without dates. Run it inside scripts/wine-env (bench/dates-bench does).
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "bench/PictureTree.h"
#include "bench/Timing.h"
#include "media/PhotoDate.h"
#include "settings/DateIndex.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/support/JpegWriter.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSource.h"
#include "win32/platform/WinSettingsStorage.h"

namespace {

using bench::Clock;
using bench::Milliseconds;
using bench::TimeOnce;
using namespace std::chrono_literals;

constexpr int kAll = bench::kTreeAll;

// The date of picture i: minutes from 2000 on, in an order the tree's does not follow.
std::string DateOf(int i) {
    const long minutes = (static_cast<long>(i) * 7919L) % kAll * 37L;
    const std::int64_t days = media::DaysFromCivil(2000, 1, 1) + minutes / 1440;
    // Back from days since 1970 to the calendar (the inverse of DaysFromCivil).
    const std::int64_t z = days + 719468, era = z / 146097, doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100), mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1), month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2));
    char text[24];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d %02ld:%02ld:00", year, month, day, minutes % 1440 / 60, minutes % 60);
    return text;
}

// The tree, each picture one small JPEG with its own date written into its EXIF.
bool WriteTree(const std::string& root) {
    testsupport::JpegOptions options;
    options.dateTaken = DateOf(0);
    const std::string sample = testsupport::EncodeJpeg(64, 48, std::vector<std::uint32_t>(64 * 48, 0x3080C0), options);
    const std::size_t at = sample.find(options.dateTaken);
    if (sample.empty() || at == std::string::npos) return false;
    return bench::WriteTree(root, "dated-tree-written.txt", [&](int i) {
        std::string bytes = sample;
        return bytes.replace(at, options.dateTaken.size(), DateOf(i));
    });
}

// The pictures the index file at path holds, as its header says; -1 when there is none.
long IndexedPictures(const std::string& path) {
    const std::string text = driver::ReadShared(path);
    const std::size_t at = text.find("\r\nPictures=");
    if (at == std::string::npos) return -1;
    return std::strtol(text.c_str() + at + 11, nullptr, 10);
}

// The tick-to-paint of each line of a timing log, in order.
std::vector<double> TickToPaint(const std::string& log) {
    std::vector<double> ms;
    std::istringstream in(testsupport::ReadBytes(log));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("picture ", 0) == 0) ms.push_back(std::strtod(line.c_str() + 8, nullptr));
    return ms;
}

std::string Summary(std::vector<double> ms) {
    if (ms.empty()) return "no pictures";
    std::sort(ms.begin(), ms.end());
    char text[160];
    std::snprintf(text, sizeof text, "%zu pictures, median %.1f ms, 90th %.1f ms, max %.1f ms", ms.size(), ms[ms.size() / 2],
                  ms[ms.size() * 9 / 10], ms.back());
    return text;
}

struct Show {
    std::string dir, scr;
    // A program directory of its own with Lumora.scr and a settings file of these choice lines.
    Show(const std::string& d, const std::string& root, const std::string& choices) : dir(d) {
        CreateDirectoryW(win32::Widen(dir).c_str(), nullptr);
        scr = driver::CopyInto(driver::LumoraPath(), dir);
        testsupport::WriteBytes(dir + "\\Lumora.ini", "1000\r\n" + root + "\r\n0\r\n1000\r\nTrue\r\nTrue\r\nTrue\r\n" + choices);
    }
    std::unique_ptr<driver::Program> Start(const std::string& log = {}) {
        if (!log.empty()) SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", win32::Widen(log).c_str());
        auto program = std::make_unique<driver::Program>(scr, "/S", dir);
        SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", nullptr);
        return program;
    }
    static void End(driver::Program& program) {
        if (HWND window = program.WaitForWindow(1s)) driver::Activate(window);
        driver::TypeText("k");
        if (!program.WaitForExit(20s)) std::fprintf(stderr, "dates_bench: the show did not end on a key\n");
    }
    // From the start to the first picture at the middle of the screen, in ms; -1 when none came.
    double FirstPicture() {
        const auto start = Clock::now();
        auto program = Start();
        const driver::Rect s = driver::ScreenRect();
        const bool shown =
            driver::WaitUntil([&] { return driver::ScreenPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2) != 0; }, 20s);
        const double ms = Milliseconds(Clock::now() - start);
        End(*program);
        return shown ? ms : -1;
    }
};

// The working set of the running program now, and its peak, as "now / peak MB".
std::string WorkingSet(const driver::Program& program) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program.Id());
    if (!process) return "unknown";
    PROCESS_MEMORY_COUNTERS m{};
    const bool ok = GetProcessMemoryInfo(process, &m, sizeof m);
    CloseHandle(process);
    if (!ok) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f / %.1f MB", static_cast<double>(m.WorkingSetSize) / (1024 * 1024),
                  static_cast<double>(m.PeakWorkingSetSize) / (1024 * 1024));
    return text;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    testsupport::TempDir temp("dates-bench");
    const std::string root = argc > 1 ? win32::Narrow(std::wstring(argv[1])) : temp.File("tree");
    const double writing = TimeOnce([&] {
        if (!WriteTree(root)) std::fprintf(stderr, "dates_bench: could not write the tree into %s\n", root.c_str());
    });
    std::printf("%d pictures in %d folders under %s (ready in %.0f ms)\n", kAll,
                bench::kTreeTops * bench::kTreeSubs + bench::kTreeTops, root.c_str(), writing);

    // The bytes a date read fetches: a small JPEG of the tree, and a 12 MP photo, each with
    // its EXIF in front.
    {
        testsupport::JpegOptions options;
        options.dateTaken = "2019:08:24 16:30:54";
        const std::string photo = temp.File("photo.jpg");
        testsupport::WriteBytes(photo, testsupport::EncodeJpegRows(4000, 3000, [](int y, std::uint32_t* rgb) {
            for (int x = 0; x < 4000; ++x) rgb[x] = static_cast<std::uint32_t>((x * 7 + y * 13) & 0xFFFFFF);
        }, options));
        for (const std::string& path : {root + "\\folder 0\\trip 0\\IMG_1000.jpg", photo}) {
            std::unique_ptr<media::ByteSource> source = win32::OpenFileSource(path);
            if (!source) continue;
            const media::DateRead read = media::ReadPhotoDate(*source, win32::ReadFileStamp(path).writeTime);
            std::printf("  date read of a %llu-byte JPEG: %s, %llu bytes fetched\n",
                        static_cast<unsigned long long>(source->Size()), read.date ? "dated" : "no date",
                        static_cast<unsigned long long>(read.bytesRead));
        }
    }

    // The same show, by date and not: the same caption, so that each paint draws as much.
    Show dated(temp.File("dated"), root, "Subfolders=True\r\nByDate=True\r\nCaption=Name\r\n");
    Show plain(temp.File("plain"), root, "Subfolders=True\r\nCaption=Name\r\n");
    const std::string index = dated.dir + "\\" + settings::DateIndexFileName;

    // The index filled from nothing while the show runs (a minute at least), then the same
    // show without dates for as long.
    double filledMs = -1, ranMs = 0;
    {
        const std::string log = temp.File("dated.log");
        const auto start = Clock::now();
        auto program = dated.Start(log);
        if (driver::WaitUntil([&] { return IndexedPictures(index) >= kAll || !program->Running(); }, 300s) &&
            IndexedPictures(index) >= kAll)
            filledMs = Milliseconds(Clock::now() - start);
        while (Milliseconds(Clock::now() - start) < 60000 && program->Running()) std::this_thread::sleep_for(100ms);
        ranMs = Milliseconds(Clock::now() - start);
        const std::string memory = WorkingSet(*program);
        Show::End(*program);
        std::printf("  working set now / at its peak, By Date Taken over the tree: %s\n", memory.c_str());
        std::printf("  index of %d pictures filled from nothing in %.1f s (written at the first picture after; -1: not)\n",
                    kAll, filledMs / 1000);
        std::printf("  tick-to-paint, By Date Taken while the index fills: %s\n", Summary(TickToPaint(log)).c_str());
    }
    {
        const std::string log = temp.File("plain.log");
        auto program = plain.Start(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(static_cast<long>(ranMs)));  // as long as the other
        const std::string memory = WorkingSet(*program);
        Show::End(*program);
        std::printf("  working set now / at its peak, the same show without dates: %s\n", memory.c_str());
        std::printf("  tick-to-paint, the same show without dates:        %s\n", Summary(TickToPaint(log)).c_str());
    }

    // The index as the show reads it at its start and writes it at its end.
    {
        win32::WinSettingsStorage storage;
        settings::DateIndex read;
        const double loading = TimeOnce([&] { read = settings::LoadDateIndex(storage, index); });
        std::string text;
        const double making = TimeOnce([&] { text = settings::WriteDateIndex(read); });
        const double writing2 = TimeOnce([&] { storage.WriteText(temp.File("copy.dates"), text); });
        std::printf("  index of %zu pictures (%zu bytes): read %.1f ms, its text made %.1f ms, written %.1f ms\n",
                    read.Pictures(), text.size(), loading, making, writing2);
    }

    // A restart with the full index against the show without dates: to the first picture.
    std::vector<double> withDates, without;
    for (int i = 0; i < 5; ++i) {
        withDates.push_back(dated.FirstPicture());
        without.push_back(plain.FirstPicture());
    }
    std::printf("  Lumora.scr /S to its first picture, By Date Taken with the full index: median %.0f ms (", Median(withDates));
    for (double ms : withDates) std::printf(" %.0f", ms);
    std::printf(" )\n  Lumora.scr /S to its first picture, without dates:                  median %.0f ms (", Median(without));
    for (double ms : without) std::printf(" %.0f", ms);
    std::printf(" )\n");
    return 0;
}
