// Lumora's background music in the whole program: a copy of Lumora.scr with a song list in
// its Lumora.ini, heard through the player log that LUMORA_LOG switches on, while two
// pictures of distinct colours show that the picture show goes on beside the music, and
// the picture timing log, written into the same file, that it goes on while a song is
// looked into for as long as the test holds it: the song is a named pipe, which the player
// reads to its end before it looks into it, and the test gives that end when it wants.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Driver.h"
#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "tests/win32/fixtures/Paths.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

constexpr std::uint32_t kRed = 0xE00000, kBlue = 0x2040E0;
constexpr int kPictureMs = 400;  // the show's duration in these tests

struct MusicCase {
    const char* name;
    std::vector<std::string> songs;  // fixture names; "missing" names no file
    // The player log as tokens: a song opened ("song1") or refused ("!broken"), "play"
    // for a start ("!play" refused), "end" when a playing song stopped. The log must
    // begin so and, when exact, hold nothing more.
    std::string heard;
    bool exact;
    // Started while Wine is told to use no audio driver: the machine has no audio device.
    bool noAudioDevice = false;
    // How long the test holds "tags" from the player once the show asks for it; the show
    // paints one picture each kPictureMs meanwhile.
    int holdMs = 0;
};

std::ostream& operator<<(std::ostream& out, const MusicCase& c) { return out << c.name; }

bool Near(std::uint32_t a, std::uint32_t b) {
    for (int shift : {0, 8, 16}) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > 24 || d < -24) return false;
    }
    return true;
}

// Wine's audio drivers switched off for the programs started meanwhile (an empty list of
// drivers, read by a program when it first plays); the setting goes again at the end.
class WineWithoutAudio {
public:
    WineWithoutAudio() {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Drivers", 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                            &key_, nullptr) == ERROR_SUCCESS)
            RegSetValueExW(key_, L"Audio", 0, REG_SZ, reinterpret_cast<const BYTE*>(L""), sizeof(wchar_t));
    }
    ~WineWithoutAudio() {
        if (!key_) return;
        RegDeleteValueW(key_, L"Audio");
        RegCloseKey(key_);
    }
    WineWithoutAudio(const WineWithoutAudio&) = delete;
    WineWithoutAudio& operator=(const WineWithoutAudio&) = delete;

private:
    HKEY key_ = nullptr;
};

class LumoraMusic : public ::testing::TestWithParam<MusicCase> {
protected:
    TempDirectory dir{"lumora-music"};
    std::map<std::string, std::string> songNames;  // path -> name, to read the log
    std::string log;

    // "missing" names no file, "share" a file on a share that does not exist, "tags" the
    // pipe of empty tags one after another, which the decoder looks through to its end.
    testsupport::HeldPipe tags{"music"};
    std::string SongPath(const std::string& name) const {
        if (name == "tags") return tags.Path();
        if (name == "missing") return dir.File(name + ".mp3");
        if (name == "share") return "\\\\nosuchhost\\music\\song.mp3";
        return fixtures::Path(name + ".mp3");
    }
    static std::string ChainedTags(std::size_t bytes) {
        std::string chain;
        while (chain.size() + 10 <= bytes) chain.append("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
        return chain;
    }

    // The pictures painted since the show asked the player for the song at path and, once
    // the answer has come (answered), before it; -1 until the show asks.
    int PicturesDuringTheCheck(const std::string& path, bool* answered = nullptr) const {
        const std::string text = ReadShared(log);
        const size_t asked = text.find("SetFileName ok, state 3: " + path + "\r\n");
        if (asked == std::string::npos) return -1;
        const size_t answer = text.find("PlayStateChange 3 -> ", asked);
        if (answered) *answered = answer != std::string::npos;
        int pictures = 0;
        for (size_t at = text.find("\npicture ", asked); at < answer; at = text.find("\npicture ", at + 1)) ++pictures;
        return pictures;
    }

    // Gives the player the chained tags through the pipe once the show asks for them, and
    // their end once holdMs have passed and the show has painted the pictures due in that
    // time; false when the show stopped painting meanwhile, asked for nothing or answered
    // while the pipe was held.
    ::testing::AssertionResult ReleaseWhenChecked(int holdMs, const Program& program) {
        const std::string path = tags.Path();
        if (!WaitUntil([&] { return PicturesDuringTheCheck(path) >= 0 || !program.Running(); }, 60s))
            return ::testing::AssertionFailure() << "the show never asked for " << path;
        if (!tags.WaitForReader(60000) || !tags.Write(ChainedTags(64 * 1024)))
            return ::testing::AssertionFailure() << "the player did not take the bytes of " << path;
        const auto asked = std::chrono::steady_clock::now();
        const int due = holdMs / kPictureMs;
        bool answered = false;
        const bool painted = WaitUntil(
            [&] {
                const int pictures = PicturesDuringTheCheck(path, &answered);
                return answered || !program.Running() ||
                       (pictures >= due && std::chrono::steady_clock::now() - asked >= Millis(holdMs));
            },
            Millis(holdMs * 4 + 60000));
        if (answered || !program.Running())
            return ::testing::AssertionFailure() << "answered while held, or the program ended: " << ReadShared(log);
        if (!painted)
            return ::testing::AssertionFailure() << "the show painted " << PicturesDuringTheCheck(path) << " of the "
                                                 << due << " pictures due while " << path << " was held";
        tags.Release();
        return ::testing::AssertionSuccess();
    }

    // The log's lines after the process line, as tokens; processLines counts the lines
    // that name the process. A song is opened or refused, and played or not, when the
    // player's answer comes (the change from 3); a call refused at once counts as well.
    std::string Heard(int& processLines) const {
        std::istringstream lines(ReadShared(log));
        std::string line, heard, asked;
        processLines = 0;
        auto add = [&heard](const std::string& token) { heard += (heard.empty() ? "" : " ") + token; };
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("picture ", 0) == 0) continue;  // the timing log's
            const size_t at = line.find(" ms  ");
            if (at == std::string::npos) {
                add("?" + line);
                continue;
            }
            const std::string event = line.substr(at + 5);
            if (event.rfind("log of process ", 0) == 0) {
                ++processLines;
            } else if (event.rfind("SetFileName ", 0) == 0) {
                // The path comes last; no file name holds ": ", a reason before it may.
                const size_t colon = event.rfind(": ");
                const std::string path = colon == std::string::npos ? "" : event.substr(colon + 2);
                const auto known = songNames.find(path);
                asked = known == songNames.end() ? "<" + path + ">" : known->second;
                if (event.rfind("SetFileName ok", 0) != 0) add("!" + asked);
            } else if (event.rfind("Play ", 0) == 0) {
                if (event.rfind("Play ok", 0) != 0) add("!play");
            } else if (event.rfind("PlayStateChange 3 -> 2", 0) == 0) {
                add(asked);
                add("play");
            } else if (event.rfind("PlayStateChange 3 -> 6", 0) == 0) {
                add("!" + asked);
            } else if (event.rfind("PlayStateChange 3 -> 0", 0) == 0) {
                add(asked);
                add("!play");
            } else if (event == "PlayStateChange 2 -> 0") {
                add("end");
            } else if (event.rfind("PlayStateChange ", 0) != 0) {
                add("?" + event);
            }
        }
        return heard;
    }

    // Watches the middle of the screen until the picture there has changed twice.
    bool PicturesGoOn(const Program& program, std::string& seen) const {
        const Rect s = ScreenRect();
        std::string last;
        int changes = -1;
        seen.clear();
        WaitUntil(
            [&] {
                if (!program.Running()) return true;
                const std::uint32_t px = ScreenPixel((s.left + s.right) / 2, (s.top + s.bottom) / 2);
                const std::string now = Near(px, kRed) ? "red" : Near(px, kBlue) ? "blue" : "";
                if (!now.empty() && now != last) {
                    last = now;
                    ++changes;
                    seen += now + " ";
                }
                if (changes >= 2) return true;
                std::this_thread::sleep_for(40ms);
                return false;
            },
            15s);
        return changes >= 2;
    }
};

TEST_P(LumoraMusic, PlaysTheSongListInOrderAndLoopsWhileThePicturesGoOn) {
    const MusicCase& c = GetParam();
    ASSERT_TRUE(dir.Ok());
    const std::string pics = dir.File("pics");
    ASSERT_TRUE(CreateDirectoryW(win32::Widen(pics).c_str(), nullptr));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\a.jpg", 320, 240, kRed));
    ASSERT_TRUE(testsupport::WriteSolid(pics + "\\b.gif", 320, 240, kBlue));

    // Single directory, the songs, kPictureMs a picture.
    std::string settings = "1000\r\n" + pics + "\r\n" + std::to_string(c.songs.size()) + "\r\n";
    for (const std::string& song : c.songs) {
        settings += SongPath(song) + "\r\n";
        songNames[SongPath(song)] = song;
    }
    settings += std::to_string(kPictureMs) + "\r\nTrue\r\nTrue\r\nTrue\r\n";
    const std::string scr = CopyInto(LumoraPath(), dir.Path());
    ASSERT_FALSE(scr.empty()) << "cannot copy " << LumoraPath();
    ASSERT_TRUE(testsupport::WriteBytes(dir.File("Lumora.ini"), settings));

    const bool held = std::find(c.songs.begin(), c.songs.end(), "tags") != c.songs.end();
    ASSERT_TRUE(!held || tags.Ok());

    log = dir.File("music.log");
    std::unique_ptr<WineWithoutAudio> noAudio;
    if (c.noAudioDevice) noAudio = std::make_unique<WineWithoutAudio>();
    std::unique_ptr<Program> lumora;
    {
        ScopedEnvironment logging("LUMORA_LOG", log), timing("LUMORA_TIMING_LOG", log);
        lumora = std::make_unique<Program>(scr, "/S", dir.Path());
    }
    ASSERT_TRUE(lumora->Started()) << lumora->Describe();
    ASSERT_NE(lumora->WaitForWindow(15s), nullptr) << lumora->Describe();
    // The show goes on while the player waits for the song's file, however long.
    if (held) {
        ASSERT_TRUE(ReleaseWhenChecked(c.holdMs, *lumora));
    }

    // The songs are a second or two each: s1 s2 s3 s1 s2 takes about seven seconds.
    const std::string expected = c.heard;
    std::string heard;
    int processLines = 0;
    WaitUntil(
        [&] {
            heard = Heard(processLines);
            const size_t n = std::min(heard.size(), expected.size());
            return heard.compare(0, n, expected, 0, n) != 0 || heard.size() >= expected.size() ||
                   !lumora->Running();
        },
        45s);
    std::string seen;
    EXPECT_TRUE(PicturesGoOn(*lumora, seen)) << "pictures seen: " << seen << "; " << lumora->Describe();

    heard = Heard(processLines);
    EXPECT_EQ(processLines, 1) << "the log was not switched on, or by more than one process";
    if (c.exact) {
        EXPECT_EQ(heard, expected);
    } else {
        EXPECT_EQ(heard.substr(0, expected.size()), expected) << "the whole log: " << heard;
    }
    EXPECT_TRUE(lumora->Running()) << lumora->Describe();
    if (held) {
        EXPECT_GE(PicturesDuringTheCheck(SongPath("tags")), c.holdMs / kPictureMs) << ReadShared(log);
    }
}

// A key typed while the first song is still being looked into ends the show at once: the
// program is gone before the player has answered, while the test still holds the song.
TEST_F(LumoraMusic, AKeyTypedWhileTheFirstSongIsCheckedEndsTheShowAtOnce) {
    ASSERT_TRUE(dir.Ok());
    const std::string song = SongPath("tags");  // held until the end
    ASSERT_TRUE(tags.Ok());
    const std::string scr = CopyInto(LumoraPath(), dir.Path());
    ASSERT_FALSE(scr.empty());
    ASSERT_TRUE(testsupport::WriteBytes(dir.File("Lumora.ini"),
                                        "0001\r\n1\r\n" + song + "\r\n" + std::to_string(kPictureMs) +
                                            "\r\nTrue\r\nTrue\r\nTrue\r\n"));
    log = dir.File("music.log");
    std::unique_ptr<Program> lumora;
    {
        ScopedEnvironment logging("LUMORA_LOG", log);
        lumora = std::make_unique<Program>(scr, "/S", dir.Path());
    }
    const HWND window = lumora->WaitForWindow(15s);
    ASSERT_NE(window, nullptr) << lumora->Describe();
    ASSERT_TRUE(WaitUntil([&] { return ReadShared(log).find("SetFileName ok, state 3: " + song) != std::string::npos; },
                          10s));
    ASSERT_TRUE(Activate(window));
    TypeText("k");
    const std::optional<DWORD> code = lumora->WaitForExit(10s);
    ASSERT_TRUE(code) << lumora->Describe();
    EXPECT_EQ(ReadShared(log).find("PlayStateChange 3 -> "), std::string::npos)
        << "the show waited for the check: " << ReadShared(log);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, LumoraMusic,
    ::testing::Values(
        MusicCase{"ThreeSongs",
                  {"song1", "song2", "song3"},
                  "song1 play end song2 play end song3 play end song1 play end song2 play",
                  false},
        MusicCase{"OneSongRepeats", {"song1"}, "song1 play end song1 play end song1 play", false},
        // Songs that cannot be opened are passed over, there and on the next round.
        MusicCase{"UnplayableSongsSkipped",
                  {"song1", "broken", "empty", "missing", "song2"},
                  "song1 play end !broken !empty !missing song2 play end song1 play end !broken !empty "
                  "!missing song2 play",
                  false},
        // Songs that hold no audio, one of them looked into for 50 ms or for 20 s, or that
        // cannot be reached, each between two good ones: the music goes on with the next
        // song, and the pictures go on meanwhile.
        MusicCase{"QuickCheckAndUnreachableSongsSkipped",
                  {"song1", "layer2", "song2", "tags", "song3", "share"},
                  "song1 play end !layer2 song2 play end !tags song3 play end !share song1 play end !layer2 song2 play",
                  false, false, 50},
        MusicCase{"SlowAndUnreachableSongsSkipped",
                  {"song1", "layer2", "song2", "tags", "song3", "share"},
                  "song1 play end !layer2 song2 play end !tags song3 play end !share song1 play end !layer2 song2 play",
                  false, false, 20000},
        // Nothing is given to the player.
        MusicCase{"EmptyList", {}, "", true},
        // The first song fails during the load: the show runs on its fallback, silent.
        MusicCase{"FirstSongUnplayable", {"broken", "song1"}, "!broken", true},
        // The first song opens and cannot play: the same fallback.
        MusicCase{"NoAudioDevice", {"song1", "song2"}, "song1 !play", true, true}),
    [](const ::testing::TestParamInfo<MusicCase>& info) { return std::string(info.param.name); });

}  // namespace
