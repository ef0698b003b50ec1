// Lumora's picture show as a user sees it (ShowWatch.h): the order of the pictures read
// off the screen by colour and their placement checked to the pixel; the start-up rules
// (second copy, unknown switch, bad handle) from outside.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include <lcms2.h>

#include "ShowWatch.h"
#include "fixtures/Paths.h"
#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "tests/support/ColourFixtures.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

using namespace showwatch;

namespace {

// The last line of the timing log at path that names name; empty when none does.
std::string LastLineNaming(const std::string& path, const std::string& name) {
    std::istringstream lines(testsupport::ReadBytes(path));
    std::string line;
    for (std::string l; std::getline(lines, l);)
        if (l.find(name) != std::string::npos) line = l;
    return line;
}

TEST_F(LumoraShow, SingleDirectoryShowsItsJpegAndGifFilesByNameWithCaseIgnored) {
    // By bytes "Cherry" would come before "banana"; the BMP is never shown.
    const std::string pics = WritePictures(
        "pics", {{"banana.GIF", 320, 240, 0x00C000}, {"Cherry.Jpeg", 200, 300, 0x2040E0},
                 {"Apple.jpg", 400, 300, 0xE00000}, {"aardvark.bmp", 500, 400, 0xF0F000}});
    ASSERT_TRUE(Start(Concat({"1000", pics}, Tail())));
    ExpectSequence({"Apple.jpg", "banana.GIF", "Cherry.Jpeg", "Apple.jpg", "banana.GIF", "Cherry.Jpeg"});
}

// Every tick selects the one entry again and shows it anew, so a changed file is seen.
TEST_F(LumoraShow, AOnePictureDirectoryShowsItsFileAnewOnEveryTick) {
    const std::string pics = WritePictures("pics", {{"only.jpg", 400, 300, 0xE00000}});
    constexpr std::uint32_t kChanged = 0x00C000;
    names[kChanged] = "changed";
    const std::string changed = Path("changed.tmp");
    ASSERT_TRUE(testsupport::WriteSolid(changed, PictureType::Jpeg, 400, 300, kChanged));
    ASSERT_TRUE(Start(Concat({"1000", pics}, Tail())));

    bool replaced = false;
    ExpectSequence({"only.jpg", "changed"}, [&](const Capture&, const std::string& label) {
        if (label != "only.jpg" || replaced) return;
        // In one step, so that the show never meets a half-written file; while the show
        // has the file open the next sample tries again.
        replaced = MoveFileExW(win32::Widen(changed).c_str(), win32::Widen(pics + "\\only.jpg").c_str(),
                               MOVEFILE_REPLACE_EXISTING) != 0;
    });
    EXPECT_TRUE(replaced) << "cannot replace " << pics << "\\only.jpg";
}

TEST_F(LumoraShow, MultiDirectoryShowsEachDirectoryInTurnAndWrapsOncePerDirectory) {
    const std::string a = WritePictures(
        "A", {{"a1.jpg", 300, 200, 0xE000E0}, {"a2.gif", 300, 200, 0x00E0E0}, {"a3.jpg", 300, 200, 0xFF8000}});
    const std::string b = WritePictures("B", {{"b1.jpg", 300, 200, 0x8000FF}, {"b2.gif", 300, 200, 0x808080}});
    ASSERT_TRUE(Start(Concat({"0100", "2", a, b}, Tail())));
    ExpectSequence({"a1.jpg", "a2.gif", "a3.jpg", "a1.jpg", "b1.jpg", "b2.gif", "b1.jpg", "a1.jpg", "a2.gif"});
}

// Every picture of a custom list, in list order and in any loadable type, fitted to the
// 1024x768 screen and centred, with the caption drawn over it.
TEST_F(LumoraShow, CustomListShowsItsEntriesInOrderEachFittedAndCentred) {
    // The square's top and bottom quarters (rows 0-319 and 960-1279, on JPEG block
    // bounds) have colours of their own: on screen the middle half runs from y 128 to
    // 640, and the quarters fill the rest of the screen.
    constexpr std::uint32_t kSquare = 0x00E0E0, kSquareTop = 0xFF8000, kSquareBottom = 0x8000FF;
    struct Case {
        Picture picture;
        std::vector<Probe> probes;  // where the fit and centre rules put it
    };
    const std::vector<Case> cases = {
        // Smaller than the screen: its own size, centred.
        {{"small.jpg", 300, 200, 0xE00000}, Placement({362, 284, 662, 484}, 0xE00000)},
        // Wider: fitted to the width (factor 0.64), centred vertically.
        {{"wide.gif", 1600, 500, 0x00C000}, Placement({0, 224, 1024, 544}, 0x00C000)},
        // Taller: fitted to the height (factor 0.64), centred horizontally.
        {{"tall.bmp", 300, 1200, 0x2040E0}, Placement({416, 0, 608, 768}, 0x2040E0)},
        // Square and larger: fitted to the width (factor 0.8), 1024 pixels high, 128 of
        // them over the top and the bottom edge each.
        {{"square.jpg", 1280, 1280, kSquare},
         {{512, 129, kSquare, "middle's top"},       {512, 126, kSquareTop, "top quarter's end"},
          {512, 638, kSquare, "middle's bottom"},    {512, 641, kSquareBottom, "bottom quarter's start"},
          {1, 384, kSquare, "left edge"},            {1022, 384, kSquare, "right edge"},
          {1, 1, kSquareTop, "top-left corner"},     {1022, 766, kSquareBottom, "bottom-right corner"}}},
    };

    const std::string pics = WritePictures("pics", {cases[0].picture, cases[1].picture, cases[2].picture});
    const Picture& sq = cases[3].picture;
    std::vector<std::uint32_t> bands(static_cast<size_t>(sq.width) * sq.height);
    for (int y = 0; y < sq.height; ++y)
        for (int x = 0; x < sq.width; ++x)
            bands[static_cast<size_t>(y) * sq.width + x] =
                0xFF000000u | (y < 320 ? kSquareTop : y >= 960 ? kSquareBottom : kSquare);
    ASSERT_TRUE(testsupport::WritePixels(pics + "\\" + sq.name, PictureType::Jpeg, sq.width, sq.height, bands));
    names[sq.rgb] = sq.name;

    std::vector<std::string> settings{"0010", std::to_string(cases.size())};
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        settings.push_back(pics + "\\" + c.picture.name);
        expected.push_back(c.picture.name);
    }
    expected.push_back(cases[0].picture.name);  // and round again
    ASSERT_TRUE(Start(Concat(settings, Tail())));

    std::map<std::string, int> placed, captioned;
    std::map<std::string, std::string> faults;
    ExpectSequence(expected, [&](const Capture& shot, const std::string& label) {
        for (const Case& c : cases) {
            if (c.picture.name != label) continue;
            const std::string fault = Faults(shot, c.probes);
            if (fault.empty()) ++placed[label];
            else faults[label] = fault;
            if (CaptionPixels(shot) > 20) ++captioned[label];
        }
    });
    for (const Case& c : cases) {
        EXPECT_GT(placed[c.picture.name], 0) << c.picture.name << " was never where the rules put it: "
                                             << faults[c.picture.name];
        EXPECT_GT(captioned[c.picture.name], 0) << "no caption over " << c.picture.name;
    }
}

// A missing file and a damaged one: black screen with the caption naming the file,
// clipped to its box, and the show goes on.
TEST_F(LumoraShow, APictureThatCannotBeLoadedLeavesOnlyTheCaptionOnABlackScreen) {
    const std::string pics =
        WritePictures("pics", {{"one.jpg", 400, 300, 0xE00000}, {"two.gif", 400, 300, 0x00C000}});
    ASSERT_TRUE(testsupport::WriteCorrupt(pics + "\\damaged.jpg", PictureType::Jpeg, 400, 300));
    // Long enough that an unclipped caption would run past its box.
    const std::string missing = pics + "\\" + std::string(120, 'm') + ".jpg";
    ASSERT_TRUE(Start(Concat({"0010", "4", pics + "\\one.jpg", missing, pics + "\\two.gif", pics + "\\damaged.jpg"},
                             Tail())));

    int blackFrames = 0;
    std::string stray;
    ExpectSequence({"one.jpg", kNothing, "two.gif", kNothing, "one.jpg"},
                   [&](const Capture& shot, const std::string& label) {
                       if (label != kNothing) return;
                       ++blackFrames;
                       if (CaptionPixels(shot) < 20) stray += "no caption; ";
                       const std::string pixel = StrayPixel(shot);
                       if (!pixel.empty()) stray += pixel + "; ";
                   });
    EXPECT_GT(blackFrames, 0);
    EXPECT_EQ(stray, "");
}

// A photo in Display P3 (a JPEG carrying its profile, as phones write them) is drawn in
// the screen's colours: Wine names sRGB's profile for its monitor, so the colours are
// lcms2's conversion of P3 to sRGB; the same pixels without a profile are drawn as stored.
TEST_F(LumoraShow, APhotoWithAColourProfileIsDrawnInTheScreensColours) {
    const std::string pics = Path("pics");
    MakeDirectory(pics);
    // Colours P3 has and sRGB must change to show: each quadrant moves by 12 or more.
    const std::uint32_t stored[4] = {0xDC3C28, 0x3CB446, 0xC8AA3C, 0x963CA0};
    testsupport::JpegOptions options;
    options.quality = 95;
    options.fullChroma = true;
    const std::string jpeg = testsupport::EncodeJpeg(
        400, 300, testsupport::Quadrants(400, 300, stored[0], stored[1], stored[2], stored[3]), options);
    const std::string p3 = testsupport::MakeProfile(testsupport::TestProfile::DisplayP3);
    ASSERT_TRUE(testsupport::WriteBytes(pics + "\\phone.jpg", testsupport::WithJpegProfile(jpeg, p3)));
    ASSERT_TRUE(testsupport::WriteBytes(pics + "\\plain.jpg", jpeg));
    std::uint32_t converted[4];
    cmsHPROFILE from = cmsOpenProfileFromMem(p3.data(), static_cast<cmsUInt32Number>(p3.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    ASSERT_NE(t, nullptr);
    cmsDoTransform(t, stored, converted, 4);
    cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);

    // The quadrants' middles of the picture centred on the 1024 x 768 screen.
    const int xs[2] = {412, 612}, ys[2] = {309, 459};
    auto shows = [&](const Capture& shot, const std::uint32_t (&colours)[4]) {
        for (int q = 0; q < 4; ++q) {
            const std::uint32_t px = shot.Pixel(xs[q % 2], ys[q / 2]);
            for (int shift : {0, 8, 16})
                if (std::abs(int((px >> shift) & 0xFF) - int((colours[q] >> shift) & 0xFF)) > 6) return false;
        }
        return true;
    };
    ASSERT_TRUE(Start(Concat({"0010", "2", pics + "\\phone.jpg", pics + "\\plain.jpg"}, Tail())));
    bool sawConverted = false, sawStored = false, sawOther = false;
    WaitUntil(
        [&] {
            const Capture shot = CaptureScreen();
            if (shot.Pixel(xs[0], ys[0]) == kBlack) return false;
            if (shows(shot, converted)) sawConverted = true;
            else if (shows(shot, stored)) sawStored = true;
            else sawOther = true;
            std::this_thread::sleep_for(50ms);
            return (sawConverted && sawStored) || !program->Running();
        },
        Millis(8 * kDurationMs + 10000));
    EXPECT_TRUE(sawConverted) << "the photo with its profile was never drawn in sRGB's colours";
    EXPECT_TRUE(sawStored) << "the photo without a profile was never drawn as stored";
    EXPECT_TRUE(program->Running()) << program->Describe();
    (void)sawOther;  // a fade or a half-drawn frame between the two
}

// A picture whose decode would take seconds (a crafted JPEG: its scans visit every
// coefficient of every block, nearly free in file bytes) never holds the show: it is
// refused for its work, or given up 2 s after its showing, the show goes on, and the
// timing log says why it was not shown.
TEST_F(LumoraShow, APictureThatWouldTakeSecondsToDecodeLeavesTheShowGoingOn) {
    const std::string pics =
        WritePictures("pics", {{"one.jpg", 400, 300, 0xE00000}, {"two.gif", 400, 300, 0x00C000}});
    const std::string slow = pics + "\\slow.jpg";
    ASSERT_TRUE(testsupport::WriteBytes(slow, testsupport::EncodeSlowJpeg(5120, 5120)));
    const std::string log = Path("timing.log");
    ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
    ASSERT_TRUE(Start(Concat({"0010", "3", pics + "\\one.jpg", slow, pics + "\\two.gif"}, Tail())));

    // What the screen shows in turn, leaving out the black screen (before the first
    // picture, and for as long as the slow picture's caption stands alone).
    std::vector<std::string> seen;
    WaitUntil(
        [&] {
            if (!program->Running()) return true;
            const std::string label = Label(CaptureScreen());
            if (label != kNothing && (seen.empty() || seen.back() != label)) seen.push_back(label);
            if (seen.size() >= 3) return true;
            std::this_thread::sleep_for(50ms);
            return false;
        },
        30s);
    EXPECT_EQ(Join(seen), "one.jpg two.gif one.jpg") << program->Describe();
    const std::string line = LastLineNaming(log, "slow.jpg");
    EXPECT_TRUE(line.find(" failed (too much work) ") != std::string::npos ||
                line.find(" failed (too slow) ") != std::string::npos)
        << line;
}

// A picture whose file holds its reader (a pipe that sends a GIF's first bytes, then
// nothing) never holds the window: the previous picture stays while its header is read,
// as for a slow decode; two seconds after its showing it is given up, its caption on black,
// and the show goes on.
TEST_F(LumoraShow, APictureWhoseFileHoldsItsReadIsGivenUpAndTheShowGoesOn) {
    const std::string pics =
        WritePictures("pics", {{"one.jpg", 400, 300, 0xE00000}, {"two.gif", 400, 300, 0x00C000}});
    testsupport::HeldPipe pipe("show");
    ASSERT_TRUE(pipe.Ok());
    const std::string log = Path("timing.log");
    ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
    ASSERT_TRUE(Start(Concat({"0010", "3", pics + "\\one.jpg", pipe.Path(), pics + "\\two.gif"}, Tail())));
    ASSERT_TRUE(pipe.WaitForReader(15000)) << program->Describe();
    ASSERT_TRUE(pipe.Write("GIF89a"));

    // Held, then given up: its caption on black until the next tick (which may come at
    // once), then the next picture.
    std::vector<std::string> seen =
        Watch({"one.jpg", kNothing, "two.gif"}, 30s, [&](const Capture& shot, const std::string& label) {
            if (label == kNothing) {
                EXPECT_GT(CaptionPixels(shot), 20) << "no caption";
            }
        });
    seen.erase(std::remove(seen.begin(), seen.end(), kNothing), seen.end());
    EXPECT_EQ(Join(seen), "one.jpg two.gif") << program->Describe();
    EXPECT_TRUE(pipe.ReaderGone());
    EXPECT_NE(LastLineNaming(log, pipe.Path()).find(" failed (too slow) "), std::string::npos)
        << LastLineNaming(log, pipe.Path());
}

// A key typed while a picture's file holds its reader ends the show at once: the program
// is gone while the test still holds the file. The same where the show pairs portraits,
// which takes their sizes as the worker reads them.
TEST_F(LumoraShow, AKeyTypedWhileAPicturesFileHoldsItsReadEndsTheShowAtOnce) {
    for (const std::vector<std::string> choices : {std::vector<std::string>{}, {"PortraitPairs=True"}}) {
        SCOPED_TRACE(choices.empty() ? "without choices" : choices[0]);
        testsupport::HeldPipe pipe("key");
        ASSERT_TRUE(pipe.Ok());
        ASSERT_TRUE(Start(Concat(Concat({"0010", "1", pipe.Path()}, Tail()), choices)));
        ASSERT_TRUE(pipe.WaitForReader(15000)) << program->Describe();
        ASSERT_TRUE(pipe.Write("GIF89a"));
        ASSERT_TRUE(Activate(window));
        TypeText("k");
        EXPECT_TRUE(program->WaitForExit(10s)) << program->Describe();
    }
}

// Pictures of four quadrants with a square of a colour of their own in the middle, by
// which the screen tells them apart (the WebP fixtures of tests/win32/fixtures are drawn
// the same).
constexpr std::uint32_t kQuarters[4] = {0xE00000, 0x00C000, 0x2040E0, 0xF0F000};

std::vector<std::uint32_t> MarkedQuadrants(int width, int height, std::uint32_t marker) {
    std::vector<std::uint32_t> pixels =
        testsupport::Quadrants(width, height, kQuarters[0], kQuarters[1], kQuarters[2], kQuarters[3]);
    for (int y = height * 9 / 20; y <= height * 11 / 20; ++y)
        for (int x = width * 9 / 20; x <= width * 11 / 20; ++x)
            pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | marker;
    return pixels;
}

// Probes for such a picture covering exactly r: each quadrant's colour at its outer corner
// and inside, black two pixels past each edge within the screen, the marker in the middle.
std::vector<Probe> QuadrantProbes(const Rect& r, std::uint32_t marker) {
    const Rect s = ScreenRect();
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<Probe> probes{{r.left + 1, r.top + 1, kQuarters[0], "top-left corner"},
                              {r.right - 2, r.top + 1, kQuarters[1], "top-right corner"},
                              {r.left + 1, r.bottom - 2, kQuarters[2], "bottom-left corner"},
                              {r.right - 2, r.bottom - 2, kQuarters[3], "bottom-right corner"},
                              {r.left + w / 4, r.top + h / 4, kQuarters[0], "top-left quarter"},
                              {r.left + 3 * w / 4, r.top + h / 4, kQuarters[1], "top-right quarter"},
                              {r.left + w / 4, r.top + 3 * h / 4, kQuarters[2], "bottom-left quarter"},
                              {r.left + 3 * w / 4, r.top + 3 * h / 4, kQuarters[3], "bottom-right quarter"},
                              {r.left + w / 2, r.top + h / 2, marker, "middle"}};
    if (r.left > s.left + 1) probes.push_back({r.left - 2, r.top + h / 4, kBlack, "left of it"});
    if (r.right < s.right - 1) probes.push_back({r.right + 1, r.top + h / 4, kBlack, "right of it"});
    if (r.top > s.top + 1) probes.push_back({r.left + w / 4, r.top - 2, kBlack, "above it"});
    if (r.bottom < s.bottom - 1) probes.push_back({r.left + w / 4, r.bottom + 1, kBlack, "below it"});
    return probes;
}

// PNG, BMP, WebP, HEIC and AVIF pictures in a custom list, each shown by pixel, fitted and
// centred; what a file holds decides how it is read, whatever its name says: a WebP named
// .jpg, a PNG named .gif, a BMP named .webp, a HEIC named .png, an AVIF named .heic.
TEST_F(LumoraShow, PngBmpWebPHeicAndAvifPicturesAreShownByTheirContentWhateverTheirNames) {
    const std::string pics = Path("pics");
    MakeDirectory(pics);
    const Rect centred{312, 234, 712, 534}, screen{0, 0, 1024, 768};
    struct Entry {
        std::string name;
        std::uint32_t marker;
        Rect placed;
        std::function<bool(const std::string& path)> write;
    };
    auto written = [](PictureType type, int width, int height, std::uint32_t marker) {
        return [=](const std::string& path) {
            return testsupport::WritePixels(path, type, width, height, MarkedQuadrants(width, height, marker));
        };
    };
    auto copied = [](const std::string& fixture) {
        return [=](const std::string& path) {
            return CopyFileW(win32::Widen(fixtures::Path(fixture)).c_str(), win32::Widen(path).c_str(), FALSE) != 0;
        };
    };
    // The fixtures' markers: 0xFF00FF (WebP, 400 x 300), 0x804000 (WebP, 2000 x 1500),
    // 0xFF8000 (HEIC) and 0x0080FF (AVIF).
    const std::vector<Entry> entries = {
        {"quadrants.png", 0x808080, centred, written(PictureType::Png, 400, 300, 0x808080)},
        {"quadrants.webp", 0xFF00FF, centred, copied("quadrants.webp")},
        {"quadrants.bmp", 0x00FFFF, centred, written(PictureType::Bmp, 400, 300, 0x00FFFF)},
        {"large.webp", 0x804000, screen, copied("large.webp")},
        {"large.png", 0x8000FF, screen, written(PictureType::Png, 2000, 1500, 0x8000FF)},
        {"webp-named.jpg", 0xFF00FF, centred, copied("quadrants.webp")},
        {"png-named.gif", 0xFF8080, centred, written(PictureType::Png, 400, 300, 0xFF8080)},
        {"bmp-named.webp", 0x80FF80, centred, written(PictureType::Bmp, 400, 300, 0x80FF80)},
        {"heic-named.png", 0xFF8000, centred, copied("quadrants.heic")},
        {"avif-named.heic", 0x0080FF, centred, copied("quadrants.avif")},
    };
    std::vector<std::string> settings{"0010", std::to_string(entries.size())};
    std::vector<std::string> expected;
    for (const Entry& e : entries) {
        ASSERT_TRUE(e.write(pics + "\\" + e.name)) << e.name;
        settings.push_back(pics + "\\" + e.name);
        // The WebP named .jpg shows the marker of the one it copies.
        if (!names.count(e.marker)) names[e.marker] = e.name;
        expected.push_back(names[e.marker]);
    }
    expected.push_back(entries[0].name);  // and round again
    ASSERT_TRUE(Start(Concat(settings, Tail())));

    std::map<std::string, int> placed;
    std::map<std::string, std::string> faults;
    int index = 0;  // the entry on the screen, by the order seen
    std::string last;
    ExpectSequence(expected, [&](const Capture& shot, const std::string& label) {
        if (label == kNothing || label == kUnknown) return;
        if (!last.empty() && label != last) ++index;
        last = label;
        if (index >= static_cast<int>(entries.size())) return;
        const Entry& e = entries[static_cast<std::size_t>(index)];
        const std::string fault = Faults(shot, QuadrantProbes(e.placed, e.marker));
        if (fault.empty()) ++placed[e.name];
        else faults[e.name] = fault;
    });
    for (const Entry& e : entries)
        EXPECT_GT(placed[e.name], 0) << e.name << " was never shown as it should be: " << faults[e.name];
}

// A 108 MP photo (12000 x 9000, what phone cameras write) decodes at an eighth of its size
// and is shown fitted, within the show's memory target: the program's peak working set
// stays under 64 MB.
TEST_F(LumoraShow, AHundredMegapixelJpegIsShownFittedWithinTheMemoryTarget) {
    const std::string pics = Path("pics");
    MakeDirectory(pics);
    const std::string photo = pics + "\\photo.jpg";
    constexpr int kWidth = 12000, kHeight = 9000;
    constexpr std::uint32_t kMarker = 0x808080;
    ASSERT_TRUE(testsupport::WriteBytes(photo, testsupport::EncodeJpegRows(kWidth, kHeight, [](int y, std::uint32_t* row) {
        const bool bottom = y >= kHeight / 2, middleRows = y >= kHeight * 9 / 20 && y <= kHeight * 11 / 20;
        for (int x = 0; x < kWidth; ++x) {
            const bool right = x >= kWidth / 2;
            row[x] = middleRows && x >= kWidth * 9 / 20 && x <= kWidth * 11 / 20 ? kMarker
                                                                                   : kQuarters[(bottom ? 2 : 0) + (right ? 1 : 0)];
        }
    })));
    names[kMarker] = "photo.jpg";
    // Two copies, so that each tick decodes a picture of that size afresh.
    ASSERT_TRUE(CopyFileW(win32::Widen(photo).c_str(), win32::Widen(pics + "\\again.jpg").c_str(), FALSE));
    const std::string log = Path("timing.log");
    ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
    ASSERT_TRUE(Start(Concat({"0010", "2", photo, pics + "\\again.jpg"}, Tail())));

    int placed = 0;
    std::string fault;
    ExpectSequence({"photo.jpg"}, nullptr);
    // Several ticks, each showing one of the two, as the timing log counts them, and the
    // photo seen where it belongs.
    auto painted = [&] {
        const std::string text = ReadShared(log);
        int n = 0;
        for (size_t at = text.find("picture "); at != std::string::npos; at = text.find("\npicture ", at + 1)) ++n;
        return n;
    };
    WaitUntil(
        [&] {
            if (!program->Running()) return true;
            const Capture shot = CaptureScreen();
            if (Label(shot) == "photo.jpg") {
                const std::string f = Faults(shot, QuadrantProbes({0, 0, 1024, 768}, kMarker));
                if (f.empty()) ++placed;
                else fault = f;
            }
            return placed > 0 && painted() >= 6;
        },
        60s);
    EXPECT_GE(painted(), 6) << ReadShared(log);
    EXPECT_GT(placed, 0) << "never shown as it should be: " << fault;
    win32::ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, program->Id()));
    ASSERT_TRUE(process) << program->Describe();
    PROCESS_MEMORY_COUNTERS memory{};
    memory.cb = sizeof memory;
    ASSERT_TRUE(GetProcessMemoryInfo(process.Get(), &memory, sizeof memory));
    EXPECT_GT(memory.PeakWorkingSetSize, 0u);
    EXPECT_LT(memory.PeakWorkingSetSize, 64u << 20) << "peak working set " << (memory.PeakWorkingSetSize >> 10) << " KB";
    std::printf("peak working set showing 12000 x 9000 JPEGs: %zu KB\n", static_cast<std::size_t>(memory.PeakWorkingSetSize >> 10));
}

// Without Lumora.ini: the pictures of the working directory, not the program's own, one
// a second, from the first tick on.
TEST_F(LumoraShow, WithoutSettingsShowsThePicturesOfTheWorkingDirectory) {
    WritePictures("prog", {{"beside-the-program.jpg", 300, 200, 0xF0F000}});
    const std::string pics =
        WritePictures("pics", {{"c1.jpg", 400, 300, 0xE00000}, {"c2.gif", 400, 300, 0x2040E0}});
    ASSERT_TRUE(Start({}, pics));
    EXPECT_EQ(Join(Watch({"c1.jpg", "c2.gif", "c1.jpg", "c2.gif"}, 20s)), "c1.jpg c2.gif c1.jpg c2.gif")
        << program->Describe();
}

// A top-level window titled as the system's display-settings dialog, for as long as it lives.
class DisplayPropertiesWindow {
public:
    DisplayPropertiesWindow()
        : window_(CreateWindowExW(0, L"STATIC", L"Display Properties", WS_OVERLAPPED, 0, 0, 100, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
    bool Ok() const { return static_cast<bool>(window_); }

private:
    win32::ScopedWindow window_;
};

// A second run-mode start ends at once, without a window, unless the display-settings
// dialog is open; either way the first copy runs on.
TEST(LumoraSecondCopy, EndsAtOnceUnlessTheDisplaySettingsDialogIsOpen) {
    for (const bool dialogOpen : {false, true}) {
        SCOPED_TRACE(dialogOpen ? "with \"Display Properties\"" : "without \"Display Properties\"");
        TempDirectory dir("lumora-second");
        const std::string scr = CopyInto(LumoraPath(), dir.Path());
        ASSERT_FALSE(scr.empty()) << "cannot copy " << LumoraPath();
        ASSERT_EQ(FindWindowA(nullptr, "Display Properties"), nullptr) << "one is open already";
        Program first(scr, "/S", dir.Path());
        ASSERT_NE(first.WaitForWindow(15s), nullptr) << first.Describe();

        std::unique_ptr<DisplayPropertiesWindow> dialog;
        if (dialogOpen) {
            dialog = std::make_unique<DisplayPropertiesWindow>();
            ASSERT_TRUE(dialog->Ok());
        }
        Program second(scr, "/s", dir.Path());
        ASSERT_TRUE(second.Started()) << second.Describe();
        if (dialogOpen) {
            EXPECT_NE(second.WaitForWindow(15s), nullptr) << second.Describe();
        } else {
            bool shown = false;
            WaitUntil([&] { shown = shown || !second.Windows().empty(); return !second.Running(); }, 10s);
            EXPECT_TRUE(second.WaitForExit(1s).has_value()) << second.Describe();
            EXPECT_FALSE(shown) << "the second copy showed a window";
        }
        EXPECT_TRUE(first.Running()) << first.Describe();
    }
}

// Switches that run nothing: a message box with OK only, and the program ends once it
// is dismissed, having shown no other window.
TEST(LumoraMessages, UnknownSwitchesAndBadHandlesAreReportedThenTheProgramEnds) {
    struct Case {
        const char* arguments;
        const char* text;  // the whole message, or with exact false a part of it
        bool exact;
    };
    const Case cases[] = {
        {"/x", "/X", true},
        {"s", "S ", true},
        {"", "  ", true},
        {"/p abc", "abc", false},
        {"/a xyz", "xyz", false},
    };
    TempDirectory dir("lumora-messages");
    const std::string scr = CopyInto(LumoraPath(), dir.Path());
    ASSERT_FALSE(scr.empty()) << "cannot copy " << LumoraPath();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("arguments \"") + c.arguments + "\"");
        Program lumora(scr, c.arguments, dir.Path());
        HWND box = lumora.WaitForMessageBox(15s);
        ASSERT_NE(box, nullptr) << lumora.Describe();
        const std::string text = MessageBoxText(box);
        if (c.exact) EXPECT_EQ("\"" + text + "\"", "\"" + std::string(c.text) + "\"");
        else EXPECT_NE(text.find(c.text), std::string::npos) << "\"" << text << "\"";
        EXPECT_EQ(lumora.Windows().size(), 1u) << "a window besides the message box";
        int buttons = 0;
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (ClassName(child) == "Button" && IsWindowVisible(child)) ++buttons;
        EXPECT_EQ(buttons, 1);
        ASSERT_TRUE(DismissMessageBox(box));
        EXPECT_TRUE(lumora.WaitForExit(10s).has_value()) << lumora.Describe();
    }
}

}  // namespace
