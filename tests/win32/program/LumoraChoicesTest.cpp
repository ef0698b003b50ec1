// The show's choices as a user sees them (ShowWatch.h): Shuffle over three shows in a
// row, Subfolders reaching a picture two folders down, PNG and WebP shown with their
// choices and left out without them, and Fade's frames between two pictures.
#include <gtest/gtest.h>

#include <set>

#include "ShowWatch.h"
#include "support/WebpWriter.h"

using namespace showwatch;

namespace {

// The lines after the mode's data: no songs, the duration, the three types, the choices.
std::vector<std::string> TailWith(const std::vector<std::string>& choices, int durationMs = kDurationMs) {
    return Concat({"0", std::to_string(durationMs), "True", "True", "True"}, choices);
}

class LumoraChoices : public LumoraShow {
protected:
    // A folder of a JPEG and a picture of another type. Without the type's choice the folder
    // shows its JPEG alone, every tick anew: the other is not listed (a file that is listed
    // but cannot be decoded would show the black screen at its turn, and have its line in
    // the timing log). Four ticks are watched, as the log counts them.
    void ExpectLeftOutWithoutItsChoice(const std::string& pics, const std::string& name) {
        const std::string log = Path("left-out.log");
        DeleteFileW(win32::Widen(log).c_str());
        ScopedEnvironment timing("LUMORA_TIMING_LOG", log);
        ASSERT_TRUE(Start(Concat({"1000", pics}, TailWith({}))));
        std::vector<std::string> seen;
        std::string text;
        WaitUntil(
            [&] {
                const std::string label = Label(CaptureScreen());
                if (label != kNothing && (seen.empty() || seen.back() != label)) seen.push_back(label);
                text = ReadShared(log);
                int ticks = 0;
                for (size_t at = text.find("picture "); at != std::string::npos; at = text.find("\npicture ", at + 1))
                    ++ticks;
                return ticks >= 4 || !program->Running();
            },
            60s);
        EXPECT_EQ(Join(seen), "a.jpg") << name << " was listed without its choice";
        EXPECT_EQ(text.find(name), std::string::npos) << text;
        ASSERT_TRUE(EndShow());
    }

    // With the choice it comes in its turn, placed to the pixel (at, on the 1024x768 screen).
    void ExpectShownWithItsChoice(const std::string& pics, const std::string& choice, const Picture& picture,
                                  const Rect& at) {
        ASSERT_TRUE(Start(Concat({"1000", pics}, TailWith({choice}))));
        int placed = 0;
        std::string fault;
        ExpectSequence({"a.jpg", picture.name, "a.jpg"}, [&](const Capture& shot, const std::string& label) {
            if (label != picture.name) return;
            const std::string f = Faults(shot, Placement(at, picture.rgb));
            if (f.empty()) ++placed;
            else fault = f;
        });
        EXPECT_GT(placed, 0) << fault;
    }

    // The pictures the screen shows, each once as it comes, until count of them have come;
    // then a key, typed while the show is held still, ends it before it can move on.
    std::vector<std::string> ShownThenEnded(size_t count) {
        std::vector<std::string> seen;
        if (!Activate(window)) {
            ADD_FAILURE() << "the show would not take the keys";
            return seen;
        }
        WaitUntil(
            [&] {
                if (!program->Running()) return true;
                Frozen frozen(*program);
                const std::string label = Label(CaptureScreen());
                if (label != kNothing && label != kUnknown && (seen.empty() || seen.back() != label))
                    seen.push_back(label);
                if (seen.size() < count) return false;
                TypeText("k");
                return true;
            },
            60s);
        EXPECT_TRUE(program->WaitForExit(10s).has_value()) << program->Describe();
        return seen;
    }
};

// Two pictures a show, three shows in a row: the six pictures of the folder, each once,
// and a fourth show begins the next round with one of them.
TEST_F(LumoraChoices, ShuffleShowsEveryPictureOnceOverThreeShowsBeforeAnyComesAgain) {
    std::vector<Picture> pictures;
    const std::uint32_t colours[] = {0xE00000, 0x00C000, 0x2040E0, 0xF0F000, 0xE000E0, 0x00E0E0};
    for (int i = 0; i < 6; ++i) pictures.push_back({"p" + std::to_string(i + 1) + ".jpg", 300, 200, colours[i]});
    const std::string pics = WritePictures("pics", pictures);
    // Two seconds a picture, for the screen's samples to see each.
    const std::vector<std::string> settings = Concat({"1000", pics}, TailWith({"Shuffle=True"}, 2000));

    std::vector<std::string> seen;
    for (int show = 0; show < 3; ++show) {
        ASSERT_TRUE(Start(settings));
        const std::vector<std::string> two = ShownThenEnded(2);
        ASSERT_EQ(two.size(), 2u) << Join(seen) << " | " << Join(two);
        seen.insert(seen.end(), two.begin(), two.end());
    }
    std::set<std::string> names;
    for (const Picture& p : pictures) names.insert(p.name);
    EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), names) << Join(seen);

    ASSERT_TRUE(Start(settings));
    const std::vector<std::string> next = ShownThenEnded(1);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(names.count(next[0])) << next[0];
    EXPECT_NE(next[0], seen.back()) << "the new round began with the picture the last one ended with";
}

// A restart goes on where its state file says: the first pictures are those its round
// has next, whether the file is of the kind written now (the place first) or of the
// first kind (the round first).
TEST_F(LumoraChoices, ARestartShowsFirstThePicturesItsStateHasNext) {
    std::vector<Picture> pictures;
    const std::uint32_t colours[] = {0xE00000, 0x00C000, 0x2040E0, 0xF0F000, 0xE000E0, 0x00E0E0};
    for (int i = 0; i < 6; ++i) pictures.push_back({"p" + std::to_string(i + 1) + ".jpg", 300, 200, colours[i]});
    const std::string pics = WritePictures("pics", pictures);
    const std::string fields = "Mode=1000\r\nLast=" + pics + "\\p5.jpg\r\nEntry=-1\r\nEntryText=\r\nNextEntry=False\r\n";
    // The round p3 p5 | p1 p6 p2 p4, the first two shown.
    const std::pair<const char*, std::string> states[] = {
        {"the place first", "Lumora show state 2\r\n" + fields + "Pictures=6\r\nShown=2\r\nFolder=" + pics +
                                "\\\r\n0\tp1.jpg\r\n0\tp6.jpg\r\n0\tp2.jpg\r\n0\tp4.jpg\r\n0\tp3.jpg\r\n0\tp5.jpg\r\n"},
        {"the round first", "Lumora show state 1\r\n" + fields + "Folders=1\r\n" + pics +
                                "\\\r\nPictures=6\r\n0\tp3.jpg\r\n0\tp5.jpg\r\n0\tp1.jpg\r\n0\tp6.jpg\r\n0\tp2.jpg\r\n"
                                "0\tp4.jpg\r\nShown=2\r\n"},
    };
    for (const auto& [kind, state] : states) {
        MakeDirectory(Path("prog"));
        ASSERT_TRUE(testsupport::WriteBytes(Path("prog\\Lumora.state"), state));
        ASSERT_TRUE(Start(Concat({"1000", pics}, TailWith({"Shuffle=True"}, 2000))));
        EXPECT_EQ(Join(ShownThenEnded(2)), "p1.jpg p6.jpg") << kind;
    }
}

// The folder's own picture, then the one two folders down; never the hidden folder's.
TEST_F(LumoraChoices, SubfoldersShowAPictureTwoFoldersDown) {
    const std::string pics = WritePictures("pics", {{"top.jpg", 400, 300, 0xE00000}});
    WritePictures("pics\\a", {});
    WritePictures("pics\\a\\b", {{"deep.gif", 300, 400, 0x2040E0}});
    WritePictures("pics\\hidden", {{"never.jpg", 300, 200, 0x00C000}});
    ASSERT_TRUE(SetFileAttributesW(win32::Widen(Path("pics\\hidden")).c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(Start(Concat({"1000", pics}, TailWith({"Subfolders=True"}))));
    ExpectSequence({"top.jpg", "deep.gif", "top.jpg", "deep.gif"});
}

const Picture kJpeg{"a.jpg", 400, 300, 0xE00000};

TEST_F(LumoraChoices, PngIsShownWithItsChoiceAndLeftOutWithout) {
    const Picture png{"b.png", 500, 250, 0x00C000};
    const std::string pics = WritePictures("pics", {kJpeg, png});
    ExpectLeftOutWithoutItsChoice(pics, png.name);
    ExpectShownWithItsChoice(pics, "PNG=True", png, {262, 259, 762, 509});
}

// The WebP is written by the test itself (a lossless picture of one colour).
TEST_F(LumoraChoices, WebpIsShownWithItsChoiceAndLeftOutWithout) {
    const Picture webp{"c.webp", 320, 200, 0x2080E0};
    const std::string pics = WritePictures("pics", {kJpeg});
    const std::string path = pics + "\\" + webp.name;
    ASSERT_TRUE(testsupport::WriteSolidWebp(path, webp.width, webp.height, webp.rgb));
    names[webp.rgb] = webp.name;
    ExpectLeftOutWithoutItsChoice(pics, webp.name);
    ExpectShownWithItsChoice(pics, "WebP=True", webp, {352, 284, 672, 484});
}

// Two pictures of one exact colour each (BMP): between them the middle of the screen
// shows colours on the way from one to the other, then the new one exactly.
TEST_F(LumoraChoices, FadeDrawsFramesBetweenTheTwoPicturesThenTheNewOneExactly) {
    constexpr std::uint32_t kRed = 0xE00000, kBlue = 0x0000E0;
    const std::string pics = WritePictures("pics", {{"a.bmp", 400, 300, kRed}, {"b.bmp", 400, 300, kBlue}});
    ASSERT_TRUE(Start(Concat({"0010", "2", pics + "\\a.bmp", pics + "\\b.bmp"}, TailWith({"Fade=True"}, 1500))));
    const Rect s = ScreenRect();
    const int x = (s.left + s.right) / 2, y = (s.top + s.bottom) / 2;
    // The pixel as it goes: from black to red, to blue, to red again.
    std::vector<std::uint32_t> samples;
    WaitUntil(
        [&] {
            const std::uint32_t px = ScreenPixel(x, y);
            if (samples.empty() || samples.back() != px) samples.push_back(px);
            // Done once blue has come and gone again to red.
            const auto blue = std::find(samples.begin(), samples.end(), kBlue);
            return blue != samples.end() && std::find(blue, samples.end(), kRed) != samples.end();
        },
        15s);
    auto describe = [&] {
        std::string text;
        for (std::uint32_t px : samples) text += ColorText(px) + " ";
        return text;
    };
    const auto blue = std::find(samples.begin(), samples.end(), kBlue);
    ASSERT_NE(blue, samples.end()) << "never exactly the new picture: " << describe();
    const auto red = std::find(samples.begin(), blue, kRed);
    ASSERT_NE(red, blue) << describe();
    // Between red and blue: a mix of the two, well away from both.
    int between = 0;
    for (auto it = red + 1; it != blue; ++it) {
        const int r = static_cast<int>((*it >> 16) & 0xFF), g = static_cast<int>((*it >> 8) & 0xFF),
                  b = static_cast<int>(*it & 0xFF);
        if (g < 8 && r > 0x20 && r < 0xC0 && b > 0x20 && b < 0xC0 && std::abs(r + b - 0xE0) < 16) ++between;
    }
    EXPECT_GE(between, 2) << describe();
    EXPECT_TRUE(program->Running()) << program->Describe();
}

}  // namespace
