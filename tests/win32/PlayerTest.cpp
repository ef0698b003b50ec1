// The song player against the real wave output (Wine's, on the test environment's null
// sink): states, the answers and the end-of-song event, files that are no songs, songs
// with a large tag or a change of format, two players at once, a handler that moves a
// song list on, calls that never wait for the output thread, and the samples that reach
// the sound server.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "WindowTesting.h"
#include "fixtures/Paths.h"
#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "media/Mp3Decoder.h"
#include "tests/support/SongLengths.h"
#include "win32/platform/Mp3Player.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"

namespace {

using Events = std::vector<std::pair<int, int>>;

using testpump::PumpFor;
using testpump::PumpUntil;

// How long a wait for songs may take before it counts as a fault: a few songs of one or
// two seconds each, under load.
constexpr int kSongsLimitMs = 30000;

const std::string kSong1 = fixtures::Path("song1.mp3");  // 1.0 s
const std::string kSong2 = fixtures::Path("song2.mp3");  // 1.3 s
const std::string kSong3 = fixtures::Path("song3.mp3");  // 2.0 s

std::string Le16(unsigned v) { return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)}; }
std::string Le32(unsigned v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A WAV file of a 440 Hz tone, 16-bit stereo at 44100 Hz.
std::string Wav(double seconds) {
    std::string samples;
    const int frames = static_cast<int>(seconds * 44100);
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<unsigned>(static_cast<int>(12000 * std::sin(i * 2 * 3.14159265 * 440 / 44100)));
        samples += Le16(v) + Le16(v);
    }
    return "RIFF" + Le32(36 + static_cast<unsigned>(samples.size())) + "WAVEfmt " + Le32(16) + Le16(1) + Le16(2) +
           Le32(44100) + Le32(44100 * 4) + Le16(4) + Le16(16) + "data" + Le32(static_cast<unsigned>(samples.size())) +
           samples;
}

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// An ID3v2.3 tag holding one picture frame of pictureBytes random bytes (sync patterns
// among them), in front of song.
std::string WithPictureTag(const std::string& song, std::size_t pictureBytes) {
    const std::string picture = std::string("\0image/jpeg\0\x03\0", 14) + RandomBytes(pictureBytes, 7);
    const auto size = static_cast<unsigned>(picture.size());
    const std::string frame = "APIC" + std::string{char(size >> 24), char(size >> 16), char(size >> 8), char(size)} +
                              std::string(2, '\0') + picture;
    const auto tag = static_cast<unsigned>(frame.size());
    const std::string header = std::string("ID3\x03\x00\x00", 6) +
                               std::string{char((tag >> 21) & 0x7F), char((tag >> 14) & 0x7F),
                                           char((tag >> 7) & 0x7F), char(tag & 0x7F)};
    return header + frame + song;
}

// The Windows build's libmpg123 has 32-bit long and off_t: it ignores an info frame's
// count past 932 067 frames itself, and its sample positions wrap past 2^31. The decoder
// uses a song's length as the native build does, for the same songs
// (tests/media/Mp3DecoderTest.cpp).
TEST(Mp3Decoder, UsesTheLengthsTheNativeBuildUses) {
    for (const testsupport::SongLength& c : testsupport::SongLengths(
             testsupport::ReadBytes(fixtures::Path("stereo48k.mp3")), testsupport::ReadBytes(fixtures::Path("mono8k.mp3"))))
        EXPECT_EQ(testsupport::LengthFault(c), "") << c.name;
}

TEST(Mp3Player, ReportsItsStatesTheAnswersAndTheEndOfASongOnce) {
    win32::Mp3Player player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };

    EXPECT_EQ(player.PlayState(), 6);
    EXPECT_FALSE(player.Play());  // nothing open

    ASSERT_TRUE(player.SetFileName(kSong1)) << player.LastError();
    EXPECT_EQ(player.PlayState(), 3);  // the answer is to come
    ASSERT_TRUE(player.Play()) << player.LastError();
    EXPECT_EQ(player.PlayState(), 3);
    EXPECT_TRUE(player.Play());  // already asked
    // Changes made by the caller's own calls come later, from the message loop.
    EXPECT_TRUE(events.empty());

    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }, kSongsLimitMs));
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}}));
    EXPECT_EQ(player.PlayState(), 0);
    PumpFor(600);
    EXPECT_EQ(events.size(), 3u) << "a second end: " << ::testing::PrintToString(events);

    // A finished song plays again from its start.
    ASSERT_TRUE(player.Play()) << player.LastError();
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 6; }, kSongsLimitMs));
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}, {0, 3}, {3, 2}, {2, 0}}));

    // A file opened and not played is answered with 0.
    ASSERT_TRUE(player.SetFileName(kSong2));
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 8; }, kSongsLimitMs));
    EXPECT_EQ(events.back(), (std::pair<int, int>{3, 0}));
}

TEST(Mp3Player, StopEndsTheSongAndKeepsItOpenToPlayAgain) {
    win32::Mp3Player player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
    player.Stop();  // nothing plays: nothing happens
    ASSERT_TRUE(player.SetFileName(kSong3));
    ASSERT_TRUE(player.Play()) << player.LastError();
    ASSERT_TRUE(PumpUntil([&] { return player.PlayState() == 2; }, kSongsLimitMs));
    player.Stop();
    EXPECT_EQ(player.PlayState(), 0);
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}}));  // not inside the call
    // Past the 2.0 s song's end: the stop is its only end.
    PumpFor(2500);
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}}));

    ASSERT_TRUE(player.Play()) << player.LastError();
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 6; }, kSongsLimitMs));
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}, {0, 3}, {3, 2}, {2, 0}}));

    // A stop before the answer: the song does not play.
    ASSERT_TRUE(player.Play());
    player.Stop();
    PumpFor(1000);
    EXPECT_EQ(player.PlayState(), 0);
    EXPECT_EQ(events.size(), 6u) << ::testing::PrintToString(events);
}

// A held song stays where it is, past its end's time, and goes on from there; a stop ends
// it from where it is held.
TEST(Mp3Player, PauseHoldsTheSongAndResumeLetsItGoOn) {
    win32::Mp3Player player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
    player.Pause();  // nothing plays: nothing happens
    player.Resume();
    ASSERT_TRUE(player.SetFileName(kSong3));
    ASSERT_TRUE(player.Play()) << player.LastError();
    ASSERT_TRUE(PumpUntil([&] { return player.PlayState() == 2; }, kSongsLimitMs));
    player.Pause();
    EXPECT_EQ(player.PlayState(), 1);
    player.Pause();  // held already
    // Past the 2.0 s song's end: held, it has not ended.
    PumpFor(2500);
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 1}}));
    player.Resume();
    EXPECT_EQ(player.PlayState(), 2);
    ASSERT_TRUE(PumpUntil([&] { return events.size() >= 5; }, kSongsLimitMs));
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 1}, {1, 2}, {2, 0}}));

    ASSERT_TRUE(player.Play()) << player.LastError();
    ASSERT_TRUE(PumpUntil([&] { return player.PlayState() == 2; }, kSongsLimitMs));
    player.Pause();
    player.Stop();
    EXPECT_EQ(player.PlayState(), 0);
    // Its change is raised from the message loop, from the state the handler last saw.
    ASSERT_TRUE(PumpUntil([&] { return events.back().second == 0; }, kSongsLimitMs));
    const std::size_t ended = events.size();
    PumpFor(2500);
    EXPECT_EQ(events.size(), ended) << "a stopped song went on: " << ::testing::PrintToString(events);
}

TEST(Mp3Player, RefusesFilesThatAreNoSongsWithTheReason) {
    testsupport::TempDir dir("player");
    ASSERT_TRUE(dir.Ok());
    const struct {
        std::string name;
        std::string bytes;  // written to the file unless the name is "missing"
        std::string reason;  // a part of LastError()
    } cases[] = {
        {"empty.mp3", "", "empty"},
        {"text.mp3", testsupport::ReadBytes(fixtures::Path("broken.mp3")), "no MPEG audio frame header at byte 0"},
        {"random.mp3", RandomBytes(64 * 1024, 1), "MPEG audio frame"},
        {"wave.mp3", Wav(1.0), "no MPEG audio frame header at byte 0"},
        {"only-a-tag.mp3", WithPictureTag("", 1000), "nothing but tags"},
        {"zeros.mp3", std::string(200 * 1024, '\0'), "zero bytes"},
        // Sync bits and a valid header, but the next frame is not where it points.
        {"one-header.mp3", "\xFF\xFB\x90\x64" + RandomBytes(4000, 2), "no second MPEG audio frame"},
        {"missing.mp3", "", "cannot open the file"},
    };
    win32::Mp3Player player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.File(c.name);
        if (c.name != "missing.mp3") {
            ASSERT_TRUE(testsupport::WriteBytes(path, c.bytes));
        }
        ASSERT_TRUE(player.SetFileName(kSong1)) << player.LastError();
        ASSERT_TRUE(player.Play());
        EXPECT_TRUE(player.SetFileName(path));
        EXPECT_TRUE(player.Play());
        ASSERT_TRUE(PumpUntil([&] { return player.PlayState() != 3; }));
        EXPECT_EQ(player.PlayState(), 6);  // the song before is closed as well
        EXPECT_NE(player.LastError().find(c.reason), std::string::npos) << player.LastError();
        EXPECT_EQ(events.back(), (std::pair<int, int>{3, 6}));
        EXPECT_FALSE(player.Play());
    }
    EXPECT_TRUE(player.SetFileName(""));
    ASSERT_TRUE(PumpUntil([&] { return player.PlayState() != 3; }));
    EXPECT_EQ(player.PlayState(), 6);
    EXPECT_FALSE(player.LastError().empty());
}

TEST(Mp3Player, ANewFileStopsTheSongBeforeAndTwoPlayersPlayAtOnce) {
    // The replaced player's 2.0 s song gives way to a 1.0 s one; the witness plays a
    // 2.0 s song from the same moment, so the 1.0 s song ends first.
    win32::Mp3Player replaced, witness;
    std::vector<std::string> ends;
    Events events;
    replaced.PlayStateChange = [&](int from, int to) {
        events.emplace_back(from, to);
        if (to == 0) ends.push_back("replaced");
    };
    witness.PlayStateChange = [&](int, int to) { if (to == 0) ends.push_back("witness"); };

    ASSERT_TRUE(replaced.SetFileName(kSong3));
    ASSERT_TRUE(replaced.Play()) << replaced.LastError();
    ASSERT_TRUE(witness.SetFileName(kSong3));
    ASSERT_TRUE(witness.Play()) << witness.LastError();
    ASSERT_TRUE(replaced.SetFileName(kSong1));
    ASSERT_TRUE(replaced.Play()) << replaced.LastError();

    ASSERT_TRUE(PumpUntil([&] { return ends.size() >= 2; }, kSongsLimitMs));
    EXPECT_EQ(ends, (std::vector<std::string>{"replaced", "witness"}));
    EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}}));
}

TEST(Mp3Player, AReportOfTheSongBeforeIsNotTheEndOfTheNext) {
    win32::Mp3Player replaced, witness;
    std::vector<std::string> ends;
    replaced.PlayStateChange = [&](int, int to) { if (to == 0) ends.push_back("replaced"); };
    witness.PlayStateChange = [&](int, int to) { if (to == 0) ends.push_back("witness"); };

    // The 1.0 s song ends while no message is handled: its report waits in the queue
    // when the 2.0 s song takes its place. A 1.0 s song started at the same moment
    // must end first.
    ASSERT_TRUE(witness.SetFileName(kSong1));
    ASSERT_TRUE(replaced.SetFileName(kSong1));
    ASSERT_TRUE(replaced.Play());
    ASSERT_TRUE(PumpUntil([&] { return replaced.PlayState() == 2 && witness.PlayState() == 0; }, kSongsLimitMs));
    ends.clear();  // the witness's song opened and not played, answered with 0
    // Nothing else is on its way to this thread but the report of the end.
    ASSERT_TRUE(testpump::WaitUnpumped([] { return HIWORD(GetQueueStatus(QS_POSTMESSAGE)) != 0; }, kSongsLimitMs))
        << "the song never ended";
    ASSERT_TRUE(replaced.SetFileName(kSong3));
    ASSERT_TRUE(replaced.Play());
    ASSERT_TRUE(witness.Play());

    ASSERT_TRUE(PumpUntil([&] { return ends.size() >= 2; }, kSongsLimitMs));
    EXPECT_EQ(ends, (std::vector<std::string>{"witness", "replaced"}));
}

TEST(Mp3Player, AHandlerThatStartsTheNextSongPlaysTheListInOrder) {
    // Moves the list on when the player is stopped or closed, as the display does.
    win32::Mp3Player player;
    const std::string list[] = {kSong1, kSong2, kSong3};
    int index = -1;
    int depth = 0, deepest = 0;
    std::vector<int> started;
    auto nextSong = [&] {
        ++depth;
        deepest = depth > deepest ? depth : deepest;
        const int state = player.PlayState();
        if (state == 0 || state == 6) {
            index = (index + 1) % 3;
            started.push_back(index);
            player.SetFileName(list[index]);
            player.Play();
        }
        --depth;
    };
    Events events;
    player.PlayStateChange = [&](int from, int to) {
        events.emplace_back(from, to);
        nextSong();
    };

    nextSong();
    ASSERT_TRUE(PumpUntil([&] { return started.size() >= 5; }, kSongsLimitMs))
        << ::testing::PrintToString(events) << ::testing::PrintToString(started);
    EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(deepest, 1);  // no handler ran inside another
}

// Empty ID3v2 tags one after another, bytes long: a file the decoder must look through
// to its end before it finds no audio.
std::string ChainedTags(std::size_t bytes) {
    std::string tags;
    tags.reserve(bytes);
    while (tags.size() + 10 <= bytes) tags.append("ID3\x03\x00\x00\x00\x00\x00\x00", 10);
    return tags;
}

TEST(Mp3Player, TheWindowThreadGoesOnWhileASongIsCheckedAndAnotherSongIsNotHeldUpByIt) {
    {
        // The song is a pipe the test holds: the player reads it to its end before it
        // looks into it, and the end comes when the test lets go, while timer messages
        // keep coming to this thread.
        testsupport::HeldPipe held("player");
        ASSERT_TRUE(held.Ok());
        win32::Mp3Player player;
        Events events;
        int ticks = 0;
        player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
        static int* counted = nullptr;
        counted = &ticks;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++*counted; });
        ASSERT_TRUE(player.SetFileName(held.Path()));
        ASSERT_TRUE(player.Play());
        ASSERT_TRUE(held.WaitForReader(kSongsLimitMs));
        ASSERT_TRUE(held.Write(ChainedTags(64 * 1024)));
        EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }, kSongsLimitMs)) << "the timer stopped";
        EXPECT_EQ(events, (Events{{6, 3}})) << "answered while the song was held";
        held.Release();
        EXPECT_TRUE(PumpUntil([&] { return events.size() >= 2; }, kSongsLimitMs));
        KillTimer(nullptr, timer);
        EXPECT_EQ(events, (Events{{6, 3}, {3, 6}})) << player.LastError();
    }
    {
        // Replaced by a good song while its reading waits: that song plays once the held one
        // is let go, and the check given up reports nothing.
        testsupport::HeldPipe held("player");
        ASSERT_TRUE(held.Ok());
        win32::Mp3Player player;
        Events events;
        player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
        ASSERT_TRUE(player.SetFileName(held.Path()));
        ASSERT_TRUE(player.Play());
        ASSERT_TRUE(held.WaitForReader(kSongsLimitMs));
        ASSERT_TRUE(held.Write(ChainedTags(64 * 1024)));
        ASSERT_TRUE(player.SetFileName(kSong1));
        ASSERT_TRUE(player.Play());
        held.Release();
        ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }, kSongsLimitMs)) << ::testing::PrintToString(events);
        EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}}));
    }
}

TEST(Mp3Player, PlaysSongsWithALargeTagAChangeOfFormatOrLessThanOneBufferToTheirEnd) {
    testsupport::TempDir dir("player");
    ASSERT_TRUE(dir.Ok());
    const std::string song1 = testsupport::ReadBytes(kSong1);
    const std::string mono = testsupport::ReadBytes(fixtures::Path("mono22k.mp3"));
    ASSERT_FALSE(song1.empty());
    ASSERT_FALSE(mono.empty());
    const struct {
        std::string name, bytes;
    } songs[] = {
        {"picture.mp3", WithPictureTag(song1, 20 * 1024 * 1024)},
        {"two formats.mp3", song1 + mono + song1},
        {"cut short.mp3", song1.substr(0, 2000)},  // the info frame and three more, 80 ms
    };
    for (const auto& song : songs) {
        SCOPED_TRACE(song.name);
        const std::string path = dir.File(song.name);
        ASSERT_TRUE(testsupport::WriteBytes(path, song.bytes));
        win32::Mp3Player player;
        Events events;
        player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
        ASSERT_TRUE(player.SetFileName(path)) << player.LastError();
        ASSERT_TRUE(player.Play()) << player.LastError();
        ASSERT_TRUE(PumpUntil([&] { return events.size() >= 3; }, kSongsLimitMs)) << ::testing::PrintToString(events);
        PumpFor(300);
        EXPECT_EQ(events, (Events{{6, 3}, {3, 2}, {2, 0}}));
    }
}

// --- What reaches the sound server ---------------------------------------------------

constexpr std::size_t kFrameBytes = 4;  // 16-bit stereo

std::vector<std::int16_t> Samples(const std::string& bytes) {
    std::vector<std::int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Starts recording the default sink's monitor (what the sound server plays) into path,
// 16-bit stereo at 44100 Hz, until it holds bytes. Wine starts Unix programs, but gives
// no handle to wait for them: the file tells how far the recording is.
bool StartRecording(const std::string& unixPath, std::size_t bytes) {
    const std::string command =
        "Z:\\bin\\sh -c \"timeout 60 parec --raw --format=s16le --rate=44100 --channels=2 --latency-msec=200 "
        "-d @DEFAULT_MONITOR@ | head -c " + std::to_string(bytes) + " > '" + unixPath + "'\"";
    std::wstring line = win32::Widen(command);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started))
        return false;
    win32::ScopedHandle process(started.hProcess), thread(started.hThread);
    return true;
}

std::uint64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(win32::Widen(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (std::uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// How a recording holds the reference, compared in blocks of 10 ms, each of which must
// stand in the recording sample for sample (within kTolerance).
//
// Two things of the test environment are allowed for. The sound server's monitor misses
// the first milliseconds of a stream that starts (the server rewinds its sink to mix the
// stream in at once, and the monitor has already passed that point): the comparison
// begins kSkipFrames into the reference. And when the machine keeps Wine's sound driver
// from feeding the server in time, the driver drops or repeats a few milliseconds of
// whatever it was given, at random places: a block not where the one before says is
// looked for nearby (a slip). What the player itself could get wrong shows otherwise: a
// wrong sample, rate or channel order in every block; a buffer of 100 ms lost or out of
// order as ten blocks lost in a row; a buffer played twice as a slip of exactly its
// length; a buffer played after the end as sound after the song.
constexpr long kSkipFrames = 2205;   // 50 ms
constexpr long kBlockFrames = 441;   // 10 ms
constexpr long kBufferFrames = 4410; // the player's buffers
constexpr int kTolerance = 4;

struct Match {
    int blocks = 0, matched = 0, slips = 0;
    int longestLoss = 0;       // blocks in a row not found
    bool bufferSlip = false;   // a slip of one buffer's length
    double rmsDifference = 0;  // over the blocks found
    int loudAfterEnd = -1;     // the largest sample in the half second after the song
    bool Acceptable() const {
        return blocks > 0 && matched * 10 >= blocks * 9 && longestLoss <= 6 && !bufferSlip &&
               loudAfterEnd >= 0 && loudAfterEnd <= kTolerance;
    }
};

Match Compare(const std::vector<std::int16_t>& reference, const std::vector<std::int16_t>& recording) {
    Match m;
    const long frames = static_cast<long>(reference.size() / 2), recorded = static_cast<long>(recording.size() / 2);
    auto at = [&](long frame, int channel) {
        return frame >= 0 && frame < recorded ? int(recording[frame * 2 + channel]) : 0;
    };
    // The squared difference of the block at frame of the reference and the recording
    // shifted by offset; it stops adding once past limit.
    auto difference = [&](long frame, long offset, double limit) {
        double sum = 0;
        for (long i = frame; i < frame + kBlockFrames && sum <= limit; ++i)
            for (int c = 0; c < 2; ++c) {
                const double d = at(i + offset, c) - reference[i * 2 + c];
                sum += d * d;
            }
        return sum;
    };
    auto exact = [&](long frame, long offset) {
        for (long i = frame; i < frame + kBlockFrames; ++i)
            for (int c = 0; c < 2; ++c)
                if (std::abs(at(i + offset, c) - reference[i * 2 + c]) > kTolerance) return false;
        return true;
    };
    auto nearest = [&](long frame, long from, long to) {
        long best = from;
        double bestSum = -1;
        for (long offset = from; offset <= to; ++offset) {
            const double sum = difference(frame, offset, bestSum < 0 ? 1e300 : bestSum);
            if (bestSum < 0 || sum < bestSum) {
                bestSum = sum;
                best = offset;
            }
        }
        return best;
    };

    bool aligned = false;
    long offset = 0;
    double sum = 0;
    int loss = 0;
    for (long frame = kSkipFrames; frame + kBlockFrames <= frames; frame += kBlockFrames) {
        ++m.blocks;
        bool ok = aligned && exact(frame, offset);
        if (!ok) {
            // Anywhere in the recording until the first block is found, then nearby.
            const long moved = aligned ? nearest(frame, offset - kBufferFrames - 8, offset + kBufferFrames + 8)
                                       : nearest(frame, -frame, recorded - frame - kBlockFrames);
            if (exact(frame, moved)) {
                if (aligned) {
                    ++m.slips;
                    m.bufferSlip = m.bufferSlip || std::abs(std::abs(moved - offset) - kBufferFrames) <= 8;
                }
                offset = moved;
                aligned = ok = true;
            }
        }
        loss = ok ? 0 : loss + 1;
        m.longestLoss = std::max(m.longestLoss, loss);
        if (!ok) continue;
        ++m.matched;
        sum += difference(frame, offset, 1e300);
    }
    if (!aligned) return m;
    m.rmsDifference = std::sqrt(sum / (double(m.matched) * kBlockFrames * 2));
    m.loudAfterEnd = 0;
    for (long i = frames; i < frames + 22050; ++i)
        m.loudAfterEnd = std::max({m.loudAfterEnd, std::abs(at(i + offset, 0)), std::abs(at(i + offset, 1))});
    return m;
}

#ifdef LUMORA_TEST_FIXTURES
// Plays stereo.mp3 while the sound server's monitor is recorded, and compares.
Match RecordAndCompare(const std::vector<std::int16_t>& reference, int attempt) {
    // Six seconds: the start of the recording, the 2.0 s song, and silence after it.
    const std::size_t bytes = 6 * 44100 * kFrameBytes;
    const std::string unixPath = std::string(LUMORA_TEST_FIXTURES) + "/sink-recording-" + std::to_string(attempt) + ".raw";
    const std::string recording = fixtures::WindowsPath(unixPath);
    DeleteFileW(win32::Widen(recording).c_str());
    Match none;
    EXPECT_TRUE(StartRecording(unixPath, bytes)) << "cannot start parec: error " << GetLastError();
    if (!PumpUntil([&] { return FileSize(recording) > 0; }, 10000)) {
        ADD_FAILURE() << "parec records nothing";
        return none;
    }
    win32::Mp3Player player;
    Events events;
    player.PlayStateChange = [&](int from, int to) { events.emplace_back(from, to); };
    EXPECT_TRUE(player.SetFileName(fixtures::Path("stereo.mp3"))) << player.LastError();
    EXPECT_TRUE(player.Play()) << player.LastError();
    EXPECT_TRUE(PumpUntil([&] { return events.size() >= 3; }, kSongsLimitMs));
    if (!PumpUntil([&] { return FileSize(recording) >= bytes; }, 15000)) {
        ADD_FAILURE() << "the recording stopped at " << FileSize(recording) << " bytes";
        return none;
    }
    const Match m = Compare(reference, Samples(testsupport::ReadBytes(recording)));
    std::printf("sink recording %d against the reference decode: %d of %d blocks of 10 ms found, RMS difference "
                "%.3f over them, %d slips, at most %d blocks lost in a row; largest sample after the end %d\n",
                attempt, m.matched, m.blocks, m.rmsDifference, m.slips, m.longestLoss, m.loudAfterEnd);
    return m;
}

TEST(Mp3PlayerSound, TheSamplesThatReachTheSoundServerAreThoseOfAReferenceDecode) {
    const std::vector<std::int16_t> reference = Samples(testsupport::ReadBytes(fixtures::Path("stereo.raw")));
    ASSERT_GT(reference.size(), 44100u * 2) << "no reference decode of stereo.mp3";
    // A recording that the test environment spoiled more than a little is made again,
    // up to three in all.
    Match m;
    for (int attempt = 1; attempt <= 3 && !m.Acceptable(); ++attempt) m = RecordAndCompare(reference, attempt);
    ASSERT_GT(m.matched, 0) << "the song is not in the recording";
    EXPECT_TRUE(m.Acceptable()) << m.matched << " of " << m.blocks << " blocks found, " << m.slips
                                << " slips" << (m.bufferSlip ? " (one of a buffer's length)" : "") << ", at most "
                                << m.longestLoss << " blocks lost in a row, largest sample after the end " << m.loudAfterEnd;
}

// The sound of a recording, in frames: the silences within it (from the end of a sound,
// the start of 20 quiet frames or more, to the start of the next) and how long it lasts
// from its first loud frame to its last.
struct Sound {
    std::vector<long> silences;
    long span = 0;
    // Every silence shorter than a buffer, and the whole as long as seconds of songs,
    // give or take a buffer (the driver's slips of a few milliseconds are silences too).
    bool Continuous(double seconds) const {
        return span > 0 && std::all_of(silences.begin(), silences.end(), [](long s) { return s < kBufferFrames; }) &&
               std::abs(span - static_cast<long>(seconds * 44100)) < kBufferFrames;
    }
};

Sound SoundOf(const std::vector<std::int16_t>& recording) {
    const long frames = static_cast<long>(recording.size() / 2);
    auto loud = [&](long f) { return std::abs(recording[f * 2]) > 1000 || std::abs(recording[f * 2 + 1]) > 1000; };
    Sound sound;
    long f = 0;
    while (f < frames && !loud(f)) ++f;
    const long first = f;
    for (;;) {
        for (long quiet = 0; f < frames; ++f) {
            quiet = loud(f) ? 0 : quiet + 1;
            if (quiet == 20) break;
        }
        const long end = f - 19;
        while (f < frames && !loud(f)) ++f;
        if (f >= frames) {
            sound.span = first < frames ? end - first : 0;
            return sound;
        }
        sound.silences.push_back(f - end);
    }
}

// Records what the sound server plays while a handler starts each song of songs when the
// one before ends, as the show does.
Sound RecordSongsInARow(const std::vector<std::string>& songs, const std::string& name, int attempt) {
    const std::size_t bytes = 5 * 44100 * kFrameBytes;
    const std::string unixPath = std::string(LUMORA_TEST_FIXTURES) + "/" + name + "-" + std::to_string(attempt) + ".raw";
    const std::string recording = fixtures::WindowsPath(unixPath);
    DeleteFileW(win32::Widen(recording).c_str());
    EXPECT_TRUE(StartRecording(unixPath, bytes)) << "cannot start parec: error " << GetLastError();
    if (!PumpUntil([&] { return FileSize(recording) > 0; }, 10000)) {
        ADD_FAILURE() << "parec records nothing";
        return Sound{};
    }
    win32::Mp3Player player;
    std::size_t next = 1, ends = 0;
    player.PlayStateChange = [&](int, int to) {
        if (to != 0 || ++ends >= songs.size()) return;
        EXPECT_TRUE(player.SetFileName(songs[next++])) << player.LastError();
        EXPECT_TRUE(player.Play()) << player.LastError();
    };
    EXPECT_TRUE(player.SetFileName(songs[0]));
    EXPECT_TRUE(player.Play()) << player.LastError();
    EXPECT_TRUE(PumpUntil([&] { return ends >= songs.size(); }, kSongsLimitMs));
    EXPECT_TRUE(PumpUntil([&] { return FileSize(recording) >= bytes; }, 15000));
    const Sound sound = SoundOf(Samples(testsupport::ReadBytes(recording)));
    std::printf("%s, recording %d: %.1f ms of sound; silences in it of", name.c_str(), attempt, sound.span / 44.1);
    for (long s : sound.silences) std::printf(" %ld frames (%.1f ms)", s, s / 44.1);
    std::printf("\n");
    return sound;
}

TEST(Mp3PlayerSound, TheNextSongStartedAtTheEndOfOneFollowsItWithinOneBuffer) {
    // song1 and song2 are tones from their first sample to their last: 2.3 s of sound with
    // no silence of a buffer's length. A recording that a slip of Wine's driver spoiled
    // (see above) is made again, up to three in all.
    Sound sound;
    for (int attempt = 1; attempt <= 3 && !sound.Continuous(2.3); ++attempt)
        sound = RecordSongsInARow({kSong1, kSong2}, "gap-recording", attempt);
    EXPECT_TRUE(sound.Continuous(2.3)) << sound.span << " frames of sound, silences "
                                       << ::testing::PrintToString(sound.silences);
}

TEST(Mp3PlayerSound, SongsOfOtherRatesAndChannelsFollowEachOtherWithinOneBuffer) {
    // 22050 Hz mono (0.5 s), 44100 Hz stereo and 48000 Hz stereo (1.0 s each), all played
    // in the output's one format: the device is not opened again between them.
    const std::vector<std::string> songs{fixtures::Path("mono22k.mp3"), kSong1, fixtures::Path("stereo48k.mp3")};
    Sound sound;
    for (int attempt = 1; attempt <= 3 && !sound.Continuous(2.5); ++attempt)
        sound = RecordSongsInARow(songs, "formats-recording", attempt);
    EXPECT_TRUE(sound.Continuous(2.5)) << sound.span << " frames of sound, silences "
                                       << ::testing::PrintToString(sound.silences);
}
#endif

}  // namespace
