// The show's choices of each turn as a user sees them (ShowWatch.h): Whole Picture placing
// a picture all on screen where the show's own rule lets it overhang, a broken file passed
// over without a black screen, two portraits side by side, the soft background around a
// picture, Right, Left and Space during a show with music, and a fade's caption drawn once.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <thread>

#include "ShowWatch.h"
#include "fixtures/Paths.h"

using namespace showwatch;

namespace {

std::vector<std::string> TailWith(const std::vector<std::string>& choices, int durationMs = kDurationMs) {
    return Concat({"0", std::to_string(durationMs), "True", "True", "True"}, choices);
}

class LumoraTurns : public LumoraShow {
protected:
    // Waits until every probe holds on one sample of the screen; the faults of the last
    // sample otherwise.
    std::string WaitForProbes(const std::vector<Probe>& probes, Millis bound = 15s) {
        std::string fault = "never sampled";
        WaitUntil(
            [&] {
                fault = Faults(CaptureScreen(), probes);
                return fault.empty() || !program->Running();
            },
            bound);
        return fault;
    }

    // Waits for the picture at the middle of the screen to be name.
    bool WaitForLabel(const std::string& name, Millis bound = 10s) {
        return WaitUntil([&] { return Label(CaptureScreen()) == name; }, bound);
    }
};

// A picture less wide than the 1024 x 768 screen but taller (1000 x 900): the show's own
// rule compares its longer side only, leaves it as it is and lets it overhang the top and
// bottom; the whole picture is scaled to the screen's height, every edge on the screen,
// black beside it.
TEST_F(LumoraTurns, WholePicturePutsAllOfAPictureOnScreenWhereTheShowsOwnRuleLetsItOverhang) {
    constexpr std::uint32_t kColour = 0x00C000;
    const std::string pics = WritePictures("pics", {{"a.bmp", 1000, 900, kColour}});
    const struct {
        const char* what;
        std::vector<std::string> choices;
        Rect at;
    } cases[] = {
        {"whole", {"WholePicture=True"}, {85, 0, 938, 768}},
        {"the show's own rule", {}, {12, -66, 1012, 834}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(Start(Concat({"0010", "1", pics + "\\a.bmp"}, TailWith(c.choices))));
        EXPECT_EQ(WaitForProbes(Placement(c.at, kColour)), "") << program->Describe();
        ASSERT_TRUE(EndShow());
    }
}

// A missing file and a damaged one between two good ones: with the choice the screen goes
// from one picture to the next, never black; without it, black for each of them.
TEST_F(LumoraTurns, ABrokenFileIsPassedOverAtOnce) {
    const std::string pics =
        WritePictures("pics", {{"one.jpg", 400, 300, 0xE00000}, {"two.gif", 400, 300, 0x00C000}});
    ASSERT_TRUE(testsupport::WriteCorrupt(pics + "\\damaged.jpg", PictureType::Jpeg, 400, 300));
    const std::vector<std::string> list{"0010", "4", pics + "\\one.jpg", pics + "\\missing.jpg", pics + "\\damaged.jpg",
                                        pics + "\\two.gif"};
    ASSERT_TRUE(Start(Concat(list, TailWith({"PassOverBroken=True"}))));
    ExpectSequence({"one.jpg", "two.gif", "one.jpg", "two.gif"});
    ASSERT_TRUE(EndShow());
    ASSERT_TRUE(Start(Concat(list, TailWith({}))));
    ExpectSequence({"one.jpg", kNothing, "two.gif", "one.jpg"});
}

// Two portraits of 300 x 600 on the 1024 x 768 screen: halves of 504 pixels with 16 between
// them, each picture centred in its own, black around and between them, a caption over each.
TEST_F(LumoraTurns, TwoPortraitsAreShownSideBySideEachCentredInItsHalf) {
    constexpr std::uint32_t kLeft = 0xE00000, kRight = 0x2040E0;
    const std::string pics = WritePictures("pics", {{"a.bmp", 300, 600, kLeft}, {"b.bmp", 300, 600, kRight}});
    ASSERT_TRUE(Start(Concat({"0010", "2", pics + "\\a.bmp", pics + "\\b.bmp"}, TailWith({"PortraitPairs=True"}))));
    std::vector<Probe> probes = Placement({102, 84, 402, 684}, kLeft);
    for (const Probe& p : Placement({622, 84, 922, 684}, kRight)) probes.push_back(p);
    probes.push_back({512, 384, kBlack, "the gap"});
    EXPECT_EQ(WaitForProbes(probes), "") << program->Describe();
    // Each half's caption, in white, at its corner.
    const Capture shot = CaptureScreen();
    int left = 0, right = 0;
    for (int y = 8; y < 25; ++y)
        for (int x = 0; x < 1024; ++x)
            if (White(shot.Pixel(x, y))) ++(x < 512 ? left : right);
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    ASSERT_TRUE(EndShow());
}

// Around a picture of one colour, its colour darkened; the picture itself exact.
TEST_F(LumoraTurns, TheSoftBackgroundFillsTheScreenAroundThePictureWithItDarkened) {
    constexpr std::uint32_t kColour = 0xE08040;
    const std::string pics = WritePictures("pics", {{"a.bmp", 400, 300, kColour}});
    ASSERT_TRUE(Start(Concat({"0010", "1", pics + "\\a.bmp"}, TailWith({"SoftBackground=True"}))));
    const std::uint32_t dark = ((0xE0 * 115 / 256) << 16) | ((0x80 * 115 / 256) << 8) | (0x40 * 115 / 256);
    std::vector<Probe> probes{{512, 384, kColour, "the picture"}, {313, 384, kColour, "its left edge"},
                              {2, 384, dark, "the left edge"},    {1021, 384, dark, "the right edge"},
                              {512, 200, dark, "above it"},       {512, 766, dark, "the bottom edge"},
                              {900, 40, dark, "a corner"}};
    EXPECT_EQ(WaitForProbes(probes), "") << program->Describe();
    ASSERT_TRUE(EndShow());
}

// Right and Left step through the show, Space holds its music (and its pictures) and lets
// them go on; none of these keys ends the show, while any other does. The pictures stay
// long enough for no tick to come meanwhile: the steps are the keys' alone.
TEST_F(LumoraTurns, RightLeftAndSpaceStepThroughAndHoldAShowWithMusic) {
    const std::string pics = WritePictures(
        "pics", {{"a.jpg", 400, 300, 0xE00000}, {"b.jpg", 400, 300, 0x00C000}, {"c.jpg", 400, 300, 0x2040E0}});
    const std::string log = Path("music.log");
    ScopedEnvironment logging("LUMORA_LOG", log);
    ASSERT_TRUE(Start({"1000", pics, "1", fixtures::Path("song3.mp3"), "60000", "True", "True", "True",
                       "StepKeys=True"}));
    auto logged = [&](const std::string& what) {
        return WaitUntil([&] { return ReadShared(log).find(what) != std::string::npos; }, 10s);
    };
    ASSERT_TRUE(WaitForLabel("a.jpg")) << program->Describe();
    ASSERT_TRUE(logged("PlayStateChange 3 -> 2")) << ReadShared(log);
    ASSERT_TRUE(Activate(window));
    const struct {
        WORD key;
        const char* shows;
    } steps[] = {{VK_RIGHT, "b.jpg"}, {VK_RIGHT, "c.jpg"}, {VK_LEFT, "b.jpg"}, {VK_LEFT, "a.jpg"},
                 {VK_LEFT, "a.jpg"},  // nothing before the first
                 {VK_RIGHT, "b.jpg"}};
    for (const auto& step : steps) {
        PressKey(step.key);
        EXPECT_TRUE(WaitForLabel(step.shows)) << step.shows << ": " << program->Describe();
        if (step.key == VK_LEFT && std::string(step.shows) == "b.jpg") {
            PressKey(VK_SPACE);  // held in the middle of it all
            EXPECT_TRUE(logged("Pause, state")) << ReadShared(log);
        }
    }
    PressKey(VK_SPACE);
    EXPECT_TRUE(logged("Resume, state")) << ReadShared(log);
    PressKey(VK_RIGHT);
    EXPECT_TRUE(WaitForLabel("c.jpg")) << program->Describe();
    EXPECT_TRUE(program->Running()) << "a step key ended the show";
    ASSERT_TRUE(EndShow());
}

// A fade from a picture with a short caption to one with a long caption: every sample of
// the caption's box while the picture is between the two shows one caption exactly, the
// new one, never the two drawn over each other.
TEST_F(LumoraTurns, AFadeDrawsTheNewCaptionOnceNeverTheTwoOverEachOther) {
    constexpr std::uint32_t kRed = 0xE00000, kBlue = 0x0000E0;
    const std::string pics = WritePictures("pics", {{"a.bmp", 400, 300, kRed},
                                                    {"bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.bmp", 400, 300, kBlue}});
    ASSERT_TRUE(Start(Concat({"0010", "2", pics + "\\a.bmp", pics + "\\bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb.bmp"},
                             TailWith({"Fade=True"}, 1500))));
    auto box = [](const Capture& shot) {
        std::vector<std::uint32_t> pixels;
        for (int y = kCaptionBox.top; y < kCaptionBox.bottom; ++y)
            for (int x = kCaptionBox.left; x < kCaptionBox.right; ++x) pixels.push_back(shot.Pixel(x, y));
        return pixels;
    };
    std::map<std::uint32_t, std::vector<std::uint32_t>> atRest;  // the caption once each picture is at rest
    std::vector<std::vector<std::uint32_t>> between;              // the caption while the picture is mixed
    WaitUntil(
        [&] {
            const Capture shot = CaptureScreen();
            const std::uint32_t middle = shot.Pixel(512, 384);
            if (middle == kRed || middle == kBlue) {
                // The first time each picture is seen whole: the caption of that picture.
                atRest.emplace(middle, box(shot));
            } else if (middle != kBlack && !atRest.empty()) {
                between.push_back(box(shot));
            }
            return atRest.size() == 2 && between.size() >= 3 && atRest.count(kRed) && atRest.count(kBlue);
        },
        20s);
    ASSERT_EQ(atRest.size(), 2u) << program->Describe();
    ASSERT_GE(between.size(), 1u) << "no sample during a fade";
    EXPECT_NE(atRest[kRed], atRest[kBlue]);
    int mixed = 0;
    for (const auto& caption : between) mixed += caption != atRest[kRed] && caption != atRest[kBlue];
    EXPECT_EQ(mixed, 0) << "of " << between.size() << " samples during a fade";
}

}  // namespace
