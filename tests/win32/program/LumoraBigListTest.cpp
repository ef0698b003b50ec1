// Lumora.scr /S over a custom list of 50 000 entries, most of them missing files, at
// 100 ms a picture: the window and the first caption come, and a typed key ends the show,
// as with a short list. Also one file of 400 000 lines, which the reader cuts at 8 MiB.
// The times are printed for the record, not judged.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "Driver.h"
#include "support/PictureWriter.h"

using namespace driver;
using namespace std::chrono_literals;

namespace {

// How many white pixels the caption's box holds (the caption is white on black).
int CaptionPixels() {
    const Capture shot(Rect{8, 8, 8 + 400, 8 + 17});
    int white = 0;
    for (int y = 8; y < 25; ++y)
        for (int x = 8; x < 408; ++x)
            if ((shot.Pixel(x, y) & 0xE0E0E0) == 0xE0E0E0) ++white;
    return white;
}

double Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct BigList : ::testing::TestWithParam<int> {};

TEST_P(BigList, TheShowStartsAndAKeyEndsIt) {
    const int entries = GetParam();
    TempDirectory dir("lumora-biglist");
    ASSERT_TRUE(dir.Ok());
    ASSERT_TRUE(testsupport::WriteSolid(dir.File("real.jpg"), testsupport::PictureType::Jpeg, 64, 48, 0x3060A0));
    std::string ini = "0010\r\n" + std::to_string(entries) + "\r\n";
    ini.reserve(static_cast<size_t>(entries) * 40);
    for (int i = 0; i < entries; ++i)
        ini += i % 100 == 0 ? dir.File("real.jpg") + "\r\n"
                            : dir.File("missing\\picture" + std::to_string(i) + ".jpg") + "\r\n";
    ini += "0\r\n100\r\nTrue\r\nTrue\r\nTrue\r\n";
    ASSERT_TRUE(testsupport::WriteBytes(dir.File("Lumora.ini"), ini));
    const std::string scr = CopyInto(LumoraPath(), dir.Path());
    ASSERT_FALSE(scr.empty());

    const std::string log = dir.File("timing.log");
    const auto start = std::chrono::steady_clock::now();
    ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
    Program lumora(scr, "/S", dir.Path());
    ASSERT_TRUE(lumora.Started()) << lumora.Describe();
    const HWND window = lumora.WaitForWindow(20s);
    ASSERT_TRUE(window) << lumora.Describe();
    const double windowMs = Since(start);
    ASSERT_TRUE(WaitUntil([] { return CaptionPixels() > 20; }, 20s)) << "no caption: " << lumora.Describe();
    const double captionMs = Since(start);

    // Twenty pictures into the show, the key must still be taken and acted on.
    ASSERT_TRUE(WaitUntil(
        [&] {
            const std::string text = ReadShared(log);
            int pictures = 0;
            for (size_t at = text.find("picture "); at != std::string::npos; at = text.find("\npicture ", at + 1))
                ++pictures;
            return pictures >= 20;
        },
        60s))
        << "the show does not go on: " << ReadShared(log);
    ASSERT_TRUE(Activate(window)) << "the show would not take the keys";
    const auto typed = std::chrono::steady_clock::now();
    TypeText("x");
    const auto code = lumora.WaitForExit(10s);
    ASSERT_TRUE(code.has_value()) << "a typed key did not end the show: " << lumora.Describe();
    std::printf("%d entries: window after %.0f ms, caption after %.0f ms, ended %.0f ms after the key\n",
                entries, windowMs, captionMs, Since(typed));
}

INSTANTIATE_TEST_SUITE_P(Entries, BigList, ::testing::Values(50000, 400000));

}  // namespace
