// fade_bench.exe [--fades N]: what a fade costs the show on the screen it finds. In this
// process, over the real window system, a display window shows two pictures of one colour
// each in turn with Fade on (and, for comparison, off), a tick at a time: for each of N
// ticks, how long after the tick the middle of the window first leaves the old picture's
// colour (the first mixed frame) and reaches the new one exactly, and the window thread's
// processor time from the tick until the fade is over, as a share of the fade's time.
// Pictures: landscapes of the screen's size, so that the whole screen changes, and
// portraits of its height. Run it inside scripts/wine-env with LUMORA_SCREEN set
// (bench/fade-bench does).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ShowBench.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Utf8.h"

namespace {

using bench::Clock;
using bench::Milliseconds;

// The fade's time in the show, and how long after a tick the bench watches.
constexpr double kFadeMs = 500;
constexpr DWORD kWatchMs = 650;

double ThreadCpuMs() {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
    auto ms = [](const FILETIME& t) {
        return static_cast<double>((static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

double Median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::uint32_t Rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

struct Result {
    std::vector<double> firstChange, end;
    double cpuMs = 0;
    int ticks = 0;
};

// N ticks of a show of the two pictures, alternating; fade on or off.
Result Run(const std::string& program, const std::string& a, const std::string& b, bool fade, int n) {
    const std::string settings = "0010\r\n2\r\n" + a + "\r\n" + b + "\r\n0\r\n60000\r\nTrue\r\nTrue\r\nTrue\r\n" +
                                 (fade ? "Fade=True\r\n" : "");
    bench::ShowWindow show(program, settings);
    show.Load();
    show.UntilPainted();
    const HWND window = show.Window();
    RECT client;
    GetClientRect(window, &client);
    const int x = client.right / 2, y = client.bottom / 2;
    HDC dc = GetDC(window);
    Result r;
    // The first tick shows the first picture; the measured ones fade between the two.
    show.form->Timer1.Tick();
    for (const auto until = Clock::now() + std::chrono::seconds(2); Clock::now() < until;) bench::PumpMessages(10);
    for (int i = 0; i < n; ++i) {
        const std::uint32_t old = Rgb(GetPixel(dc, x, y));
        const auto tick = Clock::now();
        const double cpu = ThreadCpuMs();
        show.form->Timer1.Tick();
        // The middle looked at after each message the thread handles: waiting sleeps, so
        // the watching costs the thread nothing between the fade's steps.
        double first = -1, end = -1;
        std::uint32_t last = old;
        for (double at = 0; at < kWatchMs; at = Milliseconds(Clock::now() - tick)) {
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(kWatchMs - at) + 1, QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
            MSG msg;
            if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            const std::uint32_t px = Rgb(GetPixel(dc, x, y));
            const double now = Milliseconds(Clock::now() - tick);
            if (first < 0 && px != old) first = now;
            if (px != last) end = now;
            last = px;
        }
        r.cpuMs += ThreadCpuMs() - cpu;
        r.firstChange.push_back(first);
        r.end.push_back(end);
        ++r.ticks;
        // The next picture is decoded ahead meanwhile.
        for (const auto until = Clock::now() + std::chrono::milliseconds(300); Clock::now() < until;)
            bench::PumpMessages(10);
    }
    ReleaseDC(window, dc);
    show.form->RequestClose(toolkit::CloseReason::Program);
    return r;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    int fades = 10;
    for (int i = 1; i + 1 < argc; i += 2)
        if (std::wstring(argv[i]) == L"--fades") fades = std::max(1, _wtoi(argv[i + 1]));
    testsupport::TempDir temp;
    const std::string program = temp.File("program");
    CreateDirectoryW(win32::Widen(program).c_str(), nullptr);
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    struct Pair {
        const char* name;
        int width, height;
    };
    const Pair pairs[] = {{"landscapes filling the screen", w, h}, {"portraits of the screen's height", h * 2 / 3, h}};
    std::printf("fades of %.0f ms on a %dx%d screen, %d ticks each (medians; the processor time is the window "
                "thread's from the tick to %u ms after it)\n",
                kFadeMs, w, h, fades, static_cast<unsigned>(kWatchMs));
    std::printf("  %-34s %-5s %18s %14s %16s\n", "pictures", "fade", "first change after", "last after",
                "share of a core");
    for (const Pair& p : pairs) {
        const std::string a = temp.File(std::string(p.name).substr(0, 4) + "-a.bmp");
        const std::string b = temp.File(std::string(p.name).substr(0, 4) + "-b.bmp");
        if (!testsupport::WriteSolid(a, testsupport::PictureType::Bmp, p.width, p.height, 0xE00000) ||
            !testsupport::WriteSolid(b, testsupport::PictureType::Bmp, p.width, p.height, 0x0000E0)) {
            std::fprintf(stderr, "fade_bench: cannot write the pictures\n");
            return 1;
        }
        for (const bool fade : {true, false}) {
            const Result r = Run(program, a, b, fade, fades);
            std::printf("  %-34s %-5s %15.1f ms %11.1f ms %16.3f\n", p.name, fade ? "on" : "off", Median(r.firstChange),
                        Median(r.end), r.cpuMs / r.ticks / kFadeMs);
            std::fflush(stdout);
        }
    }
    return 0;
}
