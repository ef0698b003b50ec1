// Lumora left running: a custom list of pictures of every type, broken ones among them,
// shown at 50 ms a picture, while a list of short songs, unplayable ones among them, plays
// round and round. The process's kernel handles, private memory and (where the system
// counts them) GDI objects are sampled once the show has settled and again well over a
// hundred pictures and dozens of songs later; a leak per picture or per song adds up to
// more than the bounds allow. The player log counts the songs that played meanwhile.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "support/PictureWriter.h"
#include "tests/win32/fixtures/Paths.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

using namespace driver;
using namespace std::chrono_literals;
using testsupport::PictureType;

namespace {

struct Usage {
    DWORD gdiObjects = 0;
    DWORD handles = 0;
    SIZE_T privateBytes = 0;
};

// The kernel handles a process holds, counted in the system's handle list: Wine's
// GetProcessHandleCount answers 0, its list is complete. Entries as Windows lays them out
// for the handle list (information class 16).
struct HandleEntry {
    ULONG ownerPid;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    PVOID object;
    ULONG access;
};
using NtQuerySystemInformationFn = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);

bool CountHandles(DWORD pid, DWORD& count) {
    const auto query = reinterpret_cast<NtQuerySystemInformationFn>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return false;
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<std::uint8_t> buffer(1 << 20);
    for (int tries = 0; tries < 8; ++tries) {
        ULONG needed = 0;
        const LONG status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == kLengthMismatch) {
            buffer.resize(std::max<std::size_t>(buffer.size() * 2, needed + 4096));
            continue;
        }
        if (status < 0) return false;
        const ULONG entries = *reinterpret_cast<const ULONG*>(buffer.data());
        const auto* entry = reinterpret_cast<const HandleEntry*>(buffer.data() + sizeof(ULONG_PTR));
        count = 0;
        for (ULONG i = 0; i < entries; ++i)
            if (entry[i].ownerPid == pid) ++count;
        return true;
    }
    return false;
}

// GetGuiResources answers 0 under Wine, and PrivateUsage too; there PagefileUsage is the
// private memory in use (on Windows it is the same figure as PrivateUsage).
bool Sample(HANDLE process, DWORD pid, Usage& usage) {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof memory;
    usage.gdiObjects = GetGuiResources(process, GR_GDIOBJECTS);
    if (!GetProcessHandleCount(process, &usage.handles) || usage.handles == 0) {
        if (!CountHandles(pid, usage.handles)) return false;
    }
    if (!GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory))
        return false;
    usage.privateBytes = memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage;
    return usage.handles != 0 && usage.privateBytes != 0;
}

// How often the log holds what.
int Count(const std::string& log, const std::string& what) {
    const std::string text = ReadShared(log);
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
// Songs the player log says have ended, and pictures the timing log says were shown or
// failed.
int SongsEnded(const std::string& log) { return Count(log, "PlayStateChange 2 -> 0"); }
int Pictures(const std::string& log) { return Count(log, "\npicture "); }

std::string Text(const Usage& u) {
    return "GDI objects " + std::to_string(u.gdiObjects) + ", handles " + std::to_string(u.handles) +
           ", private " + std::to_string(u.privateBytes / 1024) + " KB";
}

TEST(LumoraLongRun, NoGdiObjectHandleOrMemoryGrowthOverManyPicturesAndSongs) {
    TempDirectory dir("lumora-longrun");
    ASSERT_TRUE(dir.Ok());
    const std::string pics = dir.File("pics");
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(pics).c_str(), nullptr));

    // Good pictures of each type, some larger than the screen (scaled), and broken ones:
    // damaged content, cut short, a header claiming 60000 x 60000, a file that is missing.
    std::vector<std::string> list;
    auto add = [&](const std::string& name, bool written) {
        EXPECT_TRUE(written) << "cannot write " << name;
        list.push_back(pics + "\\" + name);
    };
    add("a.jpg", testsupport::WriteSolid(pics + "\\a.jpg", PictureType::Jpeg, 1600, 1200, 0xE00000));
    add("b.gif", testsupport::WriteSolid(pics + "\\b.gif", PictureType::Gif, 320, 240, 0x00C000));
    add("c.bmp", testsupport::WriteSolid(pics + "\\c.bmp", PictureType::Bmp, 1300, 700, 0x2040E0));
    add("d.png", testsupport::WriteSolid(pics + "\\d.png", PictureType::Png, 500, 900, 0xE0E000));
    add("damaged.jpg", testsupport::WriteCorrupt(pics + "\\damaged.jpg", PictureType::Jpeg, 400, 300));
    add("damaged.png", testsupport::WriteCorrupt(pics + "\\damaged.png", PictureType::Png, 400, 300));
    add("cut.gif", testsupport::WriteTruncated(pics + "\\cut.gif", PictureType::Gif, 400, 300, 0x808080, 200));
    add("cut.jpg", testsupport::WriteTruncated(pics + "\\cut.jpg", PictureType::Jpeg, 800, 600, 0x808080, 900));
    add("huge.bmp", testsupport::WriteOversizedHeader(pics + "\\huge.bmp", PictureType::Bmp));
    add("huge.jpg", testsupport::WriteOversizedHeader(pics + "\\huge.jpg", PictureType::Jpeg));
    list.push_back(pics + "\\missing.jpg");

    // Songs of 0.3 and 0.4 s; a broken one and a missing one are skipped on every round.
    const std::string songs[] = {fixtures::Path("short1.mp3"), fixtures::Path("broken.mp3"),
                                 fixtures::Path("short2.mp3"), pics + "\\missing.mp3"};

    std::string settings = "0010\r\n" + std::to_string(list.size()) + "\r\n";
    for (const std::string& p : list) settings += p + "\r\n";
    settings += std::to_string(std::size(songs)) + "\r\n";
    for (const std::string& song : songs) settings += song + "\r\n";
    settings += "50\r\nTrue\r\nTrue\r\nTrue\r\n";

    const std::string prog = dir.File("prog");
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(prog).c_str(), nullptr));
    const std::string scr = CopyInto(LumoraPath(), prog);
    ASSERT_FALSE(scr.empty());
    ASSERT_TRUE(testsupport::WriteBytes(prog + "\\Lumora.ini", settings));

    const std::string log = dir.File("music.log");
    std::unique_ptr<Program> started;
    {
        ScopedEnvironment logging("LUMORA_LOG", log), timing("LUMORA_TIMING_LOG", log);
        started = std::make_unique<Program>(scr, "/S", prog);
    }
    Program& lumora = *started;
    ASSERT_TRUE(lumora.Started()) << lumora.Describe();
    ASSERT_TRUE(lumora.WaitForWindow(15s)) << lumora.Describe();
    win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, lumora.Id()));
    ASSERT_TRUE(process) << "cannot open the process: error " << GetLastError();

    // Every picture has come round several times and songs have played before the first
    // sample, so decoders and caches loaded once are in it.
    const int entries = static_cast<int>(list.size());
    ASSERT_TRUE(WaitUntil([&] { return Pictures(log) >= 5 * entries && SongsEnded(log) >= 4; }, 120s))
        << Pictures(log) << " pictures, " << SongsEnded(log) << " songs; " << lumora.Describe();
    Usage early, late;
    ASSERT_TRUE(Sample(process.Get(), lumora.Id(), early)) << lumora.Describe();
    const int songsEarly = SongsEnded(log), picturesEarly = Pictures(log);
    // Then 150 pictures and 20 songs more; meanwhile the middle of the screen goes through
    // the good pictures' colours.
    std::set<std::uint32_t> colours;
    WaitUntil(
        [&] {
            const Rect screen = ScreenRect();
            colours.insert(ScreenPixel((screen.left + screen.right) / 2, (screen.top + screen.bottom) / 2));
            if (!lumora.Running()) return true;
            if (Pictures(log) - picturesEarly >= 150 && SongsEnded(log) - songsEarly >= 20 && colours.size() >= 4)
                return true;
            std::this_thread::sleep_for(50ms);
            return false;
        },
        300s);
    ASSERT_TRUE(lumora.Running()) << lumora.Describe();
    ASSERT_TRUE(Sample(process.Get(), lumora.Id(), late)) << lumora.Describe();
    const int songsPlayed = SongsEnded(log) - songsEarly, picturesShown = Pictures(log) - picturesEarly;

    const std::string both = "early: " + Text(early) + "; late: " + Text(late) + "; " +
                             std::to_string(picturesShown) + " pictures and " + std::to_string(songsPlayed) +
                             " songs in between";
    std::printf("%s\n", both.c_str());
    // Wine answers 0 for GetGuiResources; on Windows the count is checked as well.
    if (early.gdiObjects != 0) {
        EXPECT_LE(late.gdiObjects, early.gdiObjects + 20) << both;
    }
    EXPECT_LE(late.handles, early.handles + 20) << both;
    EXPECT_LE(late.privateBytes, early.privateBytes + 8u * 1024 * 1024) << both;
    EXPECT_GE(colours.size(), 4u) << "the show stood still: " << colours.size() << " colours seen";
    EXPECT_GE(picturesShown, 150) << "the show did not go on: " << both;
    EXPECT_GE(songsPlayed, 20) << "the music did not go on: " << both;
    EXPECT_TRUE(lumora.Running()) << lumora.Describe();
}

}  // namespace
