// The window binding against real windows: what a form paints where, timers, which
// input reaches the form's handlers, closing, window styles and life as a child window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "toolkit/Form.h"
#include "toolkit/Fitting.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"
#include "toolkit/Timer.h"
#include "win32/bindings/ControlBinding.h"
#include "win32/bindings/ImageBinding.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinPictureSource.h"
#include "win32/platform/WinWindowSystem.h"
#include "WindowTesting.h"
#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/support/ColourFixtures.h"
#include "tests/support/JpegWriter.h"
#include "tests/support/PictureBytes.h"

namespace {

constexpr std::uint32_t kTop = 0xC02020;     // upper half of the test picture
constexpr std::uint32_t kBottom = 0x20A040;  // lower half
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kWhite = 0xFFFFFF;

// A 24-bit BMP, upper half kTop, lower half kBottom: a flipped drawing shows.
void WriteTwoColourBmp(const std::string& path, int w, int h) {
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(stride * h);
    std::vector<unsigned char> file(54 + imageSize, 0);
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<std::uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));  // bottom-up rows
    file[26] = 1;
    file[28] = 24;
    put32(34, imageSize);
    for (int row = 0; row < h; ++row) {
        const int y = h - 1 - row;
        const std::uint32_t c = y < h / 2 ? kTop : kBottom;
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &file[54 + static_cast<size_t>(row * stride + x * 3)];
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
        }
    }
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

std::string TempPath(const std::string& name) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return win32::Narrow(dir) + "lumora-bind-" + std::to_string(GetCurrentProcessId()) + "-" + name;
}

// Sizes every picture the way the test wrote it.
struct FixedSizePictures : toolkit::PictureSource {
    int width = 0, height = 0;
    toolkit::PictureSize ReadSize(const std::string&) override { return {width, height, {}}; }
};

// The show's steps for a picture: its own size, then fitted and centred in the box, shown.
::testing::AssertionResult ShowFitted(toolkit::Image& image, const std::string& path, float boxWidth,
                                      float boxHeight) {
    image.SetStretch(false);
    image.SetVisible(false);
    if (!image.LoadPicture(path)) return ::testing::AssertionFailure() << "cannot load " << path;
    toolkit::FitPicture(boxWidth, boxHeight, image);
    toolkit::CenterPicture(boxWidth, boxHeight, image);
    image.SetVisible(true);
    return ::testing::AssertionSuccess();
}

struct RecordingForm : toolkit::Form {
    std::vector<int> keys, buttons;
    std::vector<toolkit::CloseReason> closeRequests;
    int moves = 0, loads = 0, unloads = 0;
    bool refuse = false;
    std::function<void()> onLoad;

    void Form_Load() override {
        ++loads;
        if (onLoad) onLoad();
    }
    bool Form_QueryUnload(toolkit::CloseReason reason) override {
        closeRequests.push_back(reason);
        return refuse;
    }
    void Form_Unload() override { ++unloads; }
    void Form_KeyPress(int ch) override { keys.push_back(ch); }
    void Form_MouseUp(int button) override { buttons.push_back(button); }
    void Form_MouseMove() override { ++moves; }
};

HWND Hwnd(const toolkit::Form& form) { return reinterpret_cast<HWND>(form.Handle()); }

using testpump::Pump;
using testpump::PumpFor;
using testpump::PumpUntil;

using testpump::Capture;

// The form's window once its pictures have been decoded (on the binding's worker) and
// painted.
// A shown form with one image whose binding writes the timing log to a file of its own.
struct TimedImage {
    TimedImage(const std::string& logPath, toolkit::PictureSource& pictures)
        : log(logPath), image(form, "Image1", pictures) {}
    // Loads the form (its binding opens the log) and shows it; the image loads in the
    // background when asked to.
    ::testing::AssertionResult Show(bool background) {
        image.SetLoadsInBackground(background);
        SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", win32::Widen(log).c_str());
        windows.Load(form);
        SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", nullptr);
        windows.Show(form);
        binding = dynamic_cast<win32::ImageBinding*>(image.Peer());
        if (!binding) return ::testing::AssertionFailure() << "no image binding";
        return ::testing::AssertionSuccess();
    }
    // The log's lines, each with its CR.
    std::vector<std::string> Lines() const {
        std::ifstream in(log, std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    std::string log;
    RecordingForm form;
    toolkit::Image image;
    win32::WinWindowSystem windows;
    win32::ImageBinding* binding = nullptr;
};

Capture CaptureClient(const toolkit::Form& form) {
    PumpUntil([&form] {
        for (toolkit::Control* c : form.Controls()) {
            auto* binding = dynamic_cast<win32::ControlBinding*>(c->Peer());
            if (binding && binding->Waiting()) return false;
        }
        return true;
    });
    return testpump::CaptureClient(Hwnd(form));
}

bool IsWhite(std::uint32_t c) { return c == kWhite; }

class BindingsTest : public ::testing::Test {
protected:
    void TearDown() override { Pump(); }  // no quit message is left for the next test
};

// The show's layout in miniature: a picture at its own size, a stretched copy at
// fractional twips, and a transparent white caption over the first.
TEST_F(BindingsTest, PaintsPicturesAtTheirPixelBoxesAndTheCaptionOnTop) {
    const std::string path = TempPath("two.bmp");
    WriteTwoColourBmp(path, 64, 48);
    FixedSizePictures pictures;
    pictures.width = 64;
    pictures.height = 48;

    RecordingForm form;
    toolkit::Image own(form, "Image1", pictures);
    toolkit::Image stretched(form, "Image2", pictures);
    toolkit::Label caption(form, "Label1");
    win32::WinWindowSystem windows;
    windows.Load(form);
    ASSERT_NE(Hwnd(form), nullptr);
    const float tpp = form.TwipsPerPixel();
    ASSERT_FLOAT_EQ(tpp, 15.0f);  // 96 DPI

    own.SetLeft(100 * tpp);
    own.SetTop(50 * tpp);
    ASSERT_TRUE(own.LoadPicture(path));  // own size: 64 x 48 pixels
    stretched.SetStretch(true);
    ASSERT_TRUE(stretched.LoadPicture(path));
    // 7 and 8 twips are 0.47 and 0.53 pixels: the box rounds to (400, 51).
    stretched.SetBounds(400 * tpp + 7, 50 * tpp + 8, 32 * tpp, 24 * tpp);
    caption.SetBounds(100 * tpp, 80 * tpp, 200 * tpp, 17 * tpp);
    caption.SetFont({"MS Sans Serif", 9.75f, true});
    caption.SetForeColor(kWhite);
    caption.SetTransparent(true);
    caption.SetCaption("NAME:  C:\\Pictures\\a caption far too long for its box.jpg");
    windows.Show(form);

    Capture shot = CaptureClient(form);
    ASSERT_GE(shot.width, 600);
    struct Probe { int x, y; std::uint32_t colour; };
    const Probe probes[] = {
        {100, 50, kTop},  {163, 73, kTop},  {100, 74, kBottom}, {150, 97, kBottom},
        {99, 60, kBlack}, {164, 60, kBlack}, {130, 49, kBlack}, {150, 98, kBlack},
        {400, 51, kTop},  {431, 62, kTop},  {431, 63, kBottom}, {400, 74, kBottom},
        {399, 60, kBlack}, {432, 60, kBlack}, {415, 50, kBlack}, {415, 75, kBlack},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(shot.At(p.x, p.y), p.colour) << "at " << p.x << "," << p.y;

    // The caption: white over the picture, the picture still showing between the letters,
    // and nothing beyond the box's right edge although the text is longer.
    EXPECT_GT(shot.Count({100, 80, 164, 98}, IsWhite), 20);
    EXPECT_GT(shot.Count({100, 80, 164, 98}, [](std::uint32_t c) { return c == kBottom; }), 200);
    EXPECT_GT(shot.Count({164, 80, 300, 98}, IsWhite), 20);
    EXPECT_EQ(shot.Count({300, 78, 600, 110}, IsWhite), 0);
    EXPECT_EQ(shot.Count({100, 97, 300, 110}, IsWhite), 0);

    // Repaints draw the decoded bitmap again without reading the file; shown anew after
    // its file has gone, it cannot be decoded and draws nothing.
    ASSERT_TRUE(DeleteFileW(win32::Widen(path).c_str()));
    InvalidateRect(Hwnd(form), nullptr, FALSE);
    shot = CaptureClient(form);
    EXPECT_EQ(shot.At(120, 55), kTop);
    own.SetVisible(false);
    own.SetVisible(true);
    shot = CaptureClient(form);
    EXPECT_EQ(shot.At(120, 55), kBlack);
    EXPECT_EQ(shot.At(410, 55), kTop);  // the other image kept its own bitmap
}

// The picture named as next is decoded ahead at the size the fit rule will give it, and
// the show's steps for it then take that bitmap without decoding again.
TEST_F(BindingsTest, ThePictureNamedAsNextIsPreparedAndTakenWhenShown) {
    const std::string path = TempPath("next.bmp");
    WriteTwoColourBmp(path, 640, 480);
    FixedSizePictures pictures;
    pictures.width = 640;
    pictures.height = 480;
    RecordingForm form;
    toolkit::Image image(form, "Image1", pictures);
    win32::WinWindowSystem windows;
    windows.Load(form);
    windows.Show(form);
    const float tpp = form.TwipsPerPixel();
    const float boxWidth = 300 * tpp, boxHeight = 200 * tpp;
    auto* binding = dynamic_cast<win32::ImageBinding*>(image.Peer());
    ASSERT_NE(binding, nullptr);

    image.SetNextPicture(path, boxWidth, boxHeight);
    const media::PictureKey fitted{path, 300, 225};  // factor 300/640
    ASSERT_TRUE(PumpUntil([&] { return binding->Prepared().Prepared(fitted); }));

    ASSERT_TRUE(ShowFitted(image, path, boxWidth, boxHeight));
    EXPECT_TRUE(binding->Waiting());  // until the update after these steps
    ASSERT_TRUE(PumpUntil([&] { return !binding->Waiting(); }));
    EXPECT_TRUE(binding->Prepared().ShownWasPrepared());
    EXPECT_EQ(binding->Worker().JobsStarted(), 1u);
    const Capture shot = CaptureClient(form);
    EXPECT_EQ(shot.At(150, 0), kTop);      // centred: rows -12 to 212, cut at the top
    EXPECT_EQ(shot.At(150, 199), kBottom);
    DeleteFileW(win32::Widen(path).c_str());
}

// Until a picture has been decoded the window keeps its last frame; the image hears
// that its picture has arrived only once it is on the screen.
TEST_F(BindingsTest, TheImageHearsOfItsPictureOnceItIsOnTheScreen) {
    testsupport::TempDir dir("arrival");
    const std::string small = dir.File("small.bmp"), big = dir.File("big.jpg");
    WriteTwoColourBmp(small, 64, 48);
    ASSERT_TRUE(testsupport::WriteSolid(big, testsupport::PictureType::Jpeg, 4000, 3000, 0x2040E0));
    win32::WinPictureSource pictures;
    RecordingForm form;
    toolkit::Image image(form, "Image1", pictures);
    win32::WinWindowSystem windows;
    windows.Load(form);
    windows.Show(form);
    auto onScreen = [&] {
        win32::WindowDc dc(Hwnd(form));
        return GetPixel(dc.Get(), 10, 10);
    };
    std::vector<COLORREF> seen;  // the screen under the picture at each arrival
    image.OnPictureArrived = [&] { seen.push_back(onScreen()); };

    ASSERT_TRUE(image.LoadPicture(small));
    EXPECT_TRUE(image.PictureOnItsWay());
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    EXPECT_EQ(seen, (std::vector<COLORREF>{win32::ToColorRef(kTop)}));

    // Painted before its decode has even started: the last frame stays.
    ASSERT_TRUE(image.LoadPicture(big));
    RedrawWindow(Hwnd(form), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(onScreen(), win32::ToColorRef(kTop));
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    EXPECT_EQ(seen, (std::vector<COLORREF>{win32::ToColorRef(kTop), win32::ToColorRef(0x2040E0)}));
}

// LUMORA_TIMING_LOG: a line for every picture, with the reason for one that cannot be
// shown: refused before its decode, or given up while it decoded (which cancels it).
TEST_F(BindingsTest, TheTimingLogHasALineWithTheReasonForEveryPictureNotShown) {
    testsupport::TempDir dir("timing");
    const std::string log = dir.File("timing.log"), good = dir.File("good.bmp"), text = dir.File("text.jpg"),
                      missing = dir.File("missing.gif"), big = dir.File("big.jpg"), p3 = dir.File("p3.jpg"),
                      damaged = dir.File("damaged.jpg"), cloud = dir.File("cloud.jpg");
    WriteTwoColourBmp(good, 64, 48);
    // With a colour profile, and with one cut short: the line says how their colours were drawn.
    const std::string profile = testsupport::MakeProfile(testsupport::TestProfile::DisplayP3);
    const std::string jpeg =
        testsupport::EncodeJpeg(64, 48, testsupport::Quadrants(64, 48, 0xC02040, 0x20C040, 0x4020C0, 0x808080));
    ASSERT_TRUE(testsupport::WriteBytes(p3, testsupport::WithJpegProfile(jpeg, profile)));
    ASSERT_TRUE(testsupport::WriteBytes(damaged, testsupport::WithJpegProfile(jpeg, profile.substr(0, 100))));
    ASSERT_TRUE(testsupport::WriteBytes(text, "not a picture at all"));
    ASSERT_TRUE(testsupport::WriteSolid(big, testsupport::PictureType::Jpeg, 4000, 3000, 0x2040E0));
    ASSERT_TRUE(SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", win32::Widen(log).c_str()));
    win32::WinPictureSource pictures;
    RecordingForm form;
    toolkit::Image image(form, "Image1", pictures);
    win32::WinWindowSystem windows;
    windows.Load(form);  // the binding opens the log
    SetEnvironmentVariableW(L"LUMORA_TIMING_LOG", nullptr);
    windows.Show(form);
    auto* binding = dynamic_cast<win32::ImageBinding*>(image.Peer());
    ASSERT_NE(binding, nullptr);

    ASSERT_TRUE(image.LoadPicture(good));
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    for (const std::string& path : {p3, damaged}) {
        ASSERT_TRUE(image.LoadPicture(path));
        ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    }
    image.RefusePicture(cloud, "only in the cloud");
    EXPECT_FALSE(image.LoadPicture(text));
    EXPECT_FALSE(image.LoadPicture(missing));
    ASSERT_TRUE(image.LoadPicture(big));
    ASSERT_TRUE(PumpUntil([&] { return binding->Worker().JobsStarted() == 4; }));
    image.GiveUpPicture("too slow");
    EXPECT_FALSE(image.HasPicture());
    ASSERT_TRUE(PumpUntil([&] { return binding->Worker().JobsCancelled() == 1; }));
    Pump();

    std::ifstream in(log, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line.back(), '\r');
        lines.push_back(line.substr(0, line.size() - 1));
    }
    const std::string ms = "\\d+\\.\\d ms";
    const std::vector<std::string> expected = {
        "picture " + ms + " waited decode " + ms + ": .*good\\.bmp",
        "picture " + ms + " waited decode " + ms + ", colours converted: .*p3\\.jpg",
        "picture " + ms + " waited decode " + ms + ", colours as stored \\(damaged colour profile\\): .*damaged\\.jpg",
        "picture " + ms + " failed \\(only in the cloud\\) decode 0\\.0 ms: .*cloud\\.jpg",
        "picture " + ms + " failed \\(not a picture\\) decode 0\\.0 ms: .*text\\.jpg",
        "picture " + ms + " failed \\(cannot read\\) decode 0\\.0 ms: .*missing\\.gif",
        "picture " + ms + " failed \\(too slow\\) decode " + ms + ": .*big\\.jpg",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_THAT(lines[i], ::testing::MatchesRegex(expected[i]));
}

// An image that loads in the background has its header read on the worker while the
// window goes on: it hears the size and is fitted, a header that says no picture gets its
// line, and a read held by the file (a pipe that sends nothing) is given up: its line says
// so and the worker lets go of the file.
TEST_F(BindingsTest, AnImageLoadingInTheBackgroundHasItsHeaderReadOnTheWorker) {
    testsupport::TempDir dir("background");
    const std::string log = dir.File("timing.log"), good = dir.File("good.bmp"), text = dir.File("text.jpg");
    WriteTwoColourBmp(good, 640, 480);
    ASSERT_TRUE(testsupport::WriteBytes(text, "not a picture at all"));
    testsupport::HeldPipe pipe("binding");
    ASSERT_TRUE(pipe.Ok());
    FixedSizePictures pictures;  // never asked: the worker reads the headers
    TimedImage timed(log, pictures);
    ASSERT_TRUE(timed.Show(true));
    toolkit::Image& image = timed.image;
    const win32::ImageBinding* binding = timed.binding;
    const float tpp = timed.form.TwipsPerPixel();
    int sized = 0;
    image.OnPictureSized = [&] {
        ++sized;
        toolkit::FitPicture(320 * tpp, 240 * tpp, image);
        toolkit::CenterPicture(320 * tpp, 240 * tpp, image);
        image.SetVisible(true);
    };
    auto load = [&](const std::string& path) {
        image.SetStretch(false);
        image.SetVisible(false);
        return image.LoadPicture(path);
    };

    ASSERT_TRUE(load(good));
    EXPECT_TRUE(image.SizePending());
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    EXPECT_EQ(sized, 1);
    EXPECT_EQ(binding->Worker().HeadersRead(), 1u);
    const Capture shot = CaptureClient(timed.form);
    EXPECT_EQ(shot.At(160, 10), kTop);  // 320 x 240 at the top left
    EXPECT_EQ(shot.At(160, 230), kBottom);
    EXPECT_EQ(shot.At(330, 120), kBlack);

    ASSERT_TRUE(load(text));
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    EXPECT_FALSE(image.HasPicture());
    EXPECT_EQ(image.Failure(), "not a picture");

    ASSERT_TRUE(load(pipe.Path()));  // returns while the worker waits in its read
    ASSERT_TRUE(pipe.WaitForReader(5000));
    ASSERT_TRUE(pipe.Write("GIF89a"));
    Pump();
    EXPECT_TRUE(image.PictureOnItsWay());
    image.GiveUpPicture("too slow");
    ASSERT_TRUE(PumpUntil([&] { return pipe.ReaderGone(); }));
    EXPECT_EQ(sized, 1);

    const std::vector<std::string> lines = timed.Lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::string ms = "picture \\d+\\.\\d ms ";
    EXPECT_THAT(lines[0], ::testing::MatchesRegex(ms + "waited decode .*good\\.bmp\r"));
    EXPECT_THAT(lines[1], ::testing::MatchesRegex(ms + "failed \\(not a picture\\) decode .*text\\.jpg\r"));
    EXPECT_THAT(lines[2], ::testing::MatchesRegex(ms + "failed \\(too slow\\) decode .*lumora-binding.*\r"));
}

// The next picture and the one after it have their headers read ahead on the worker: the
// image hears of it and knows both sizes, nothing read on its own thread.
TEST_F(BindingsTest, AnImageHasTheHeadersOfItsNextPictureAndTheOneAfterItReadAhead) {
    testsupport::TempDir dir("ahead");
    const std::string log = dir.File("timing.log"), next = dir.File("next.bmp"), after = dir.File("after.bmp");
    WriteTwoColourBmp(next, 300, 600);
    WriteTwoColourBmp(after, 200, 100);
    FixedSizePictures pictures;  // never asked: it would say 0 x 0
    TimedImage timed(log, pictures);
    ASSERT_TRUE(timed.Show(true));
    toolkit::Image& image = timed.image;
    int told = 0;
    image.OnSizeReadAhead = [&] { ++told; };
    EXPECT_FALSE(image.KnownSize(after));
    image.SetNextPicture(next, 4500, 4500);
    image.SetPictureAfter(after);
    ASSERT_TRUE(PumpUntil([&] { return told > 0 && image.KnownSize(next) && image.KnownSize(after); }));
    EXPECT_EQ(image.KnownSize(next)->Height, 600);
    EXPECT_EQ(image.KnownSize(after)->Width, 200);
    EXPECT_EQ(timed.binding->Worker().HeadersRead(), 2u);
}

// A picture the fit rule makes less than half a pixel thick (3000 x 1 into a box 400
// pixels wide: 0.13 pixels high) is prepared, drawn one pixel thick where the centre rule
// puts it, and has its line in the timing log, as has the picture after it.
TEST_F(BindingsTest, APictureFittedToLessThanAPixelIsDrawnOnePixelThickAndLogged) {
    testsupport::TempDir dir("thin");
    const std::string log = dir.File("timing.log"), thin = dir.File("thin.bmp"), good = dir.File("good.bmp");
    WriteTwoColourBmp(thin, 3000, 1);  // its one row has the lower half's colour
    WriteTwoColourBmp(good, 64, 48);
    FixedSizePictures pictures;
    TimedImage timed(log, pictures);
    ASSERT_TRUE(timed.Show(false));
    toolkit::Image& image = timed.image;
    const win32::ImageBinding* binding = timed.binding;
    const float tpp = timed.form.TwipsPerPixel();
    const float boxWidth = 400 * tpp, boxHeight = 300 * tpp;
    auto show = [&](const std::string& path, int width, int height) {
        pictures.width = width;
        pictures.height = height;
        return ShowFitted(image, path, boxWidth, boxHeight);
    };

    image.SetNextPicture(thin, boxWidth, boxHeight);
    ASSERT_TRUE(PumpUntil([&] { return binding->Prepared().Prepared({thin, 400, 1}); }));
    ASSERT_TRUE(show(thin, 3000, 1));
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    EXPECT_TRUE(binding->Prepared().ShownWasPrepared());
    const Capture shot = CaptureClient(timed.form);
    EXPECT_EQ(shot.At(0, 150), kBottom);  // top (4500 - 2) / 2 twips: pixel row 150
    EXPECT_EQ(shot.At(399, 150), kBottom);
    EXPECT_EQ(shot.At(200, 149), kBlack);
    EXPECT_EQ(shot.At(200, 151), kBlack);
    EXPECT_EQ(shot.At(400, 150), kBlack);

    ASSERT_TRUE(show(good, 64, 48));
    ASSERT_TRUE(PumpUntil([&] { return !image.PictureOnItsWay(); }));
    Pump();
    const std::vector<std::string> lines = timed.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::MatchesRegex("picture \\d+\\.\\d ms prepared decode .*thin\\.bmp\r"));
    EXPECT_THAT(lines[1], ::testing::MatchesRegex("picture \\d+\\.\\d ms waited decode .*good\\.bmp\r"));
}

TEST_F(BindingsTest, AnOpaqueLabelCoversThePictureUnderItWithTheFormsColour) {
    const std::string path = TempPath("under.bmp");
    WriteTwoColourBmp(path, 64, 48);
    FixedSizePictures pictures;
    pictures.width = 64;
    pictures.height = 48;
    RecordingForm form;
    form.Style.BackColor = 0x000080;
    toolkit::Image image(form, "Image1", pictures);
    toolkit::Label label(form, "Label1");
    win32::WinWindowSystem windows;
    windows.Load(form);
    const float tpp = form.TwipsPerPixel();
    ASSERT_TRUE(image.LoadPicture(path));
    label.SetBounds(0, 0, 100 * tpp, 20 * tpp);
    label.SetForeColor(0xFFFF00);
    label.SetCaption("Opaque");
    windows.Show(form);
    const Capture shot = CaptureClient(form);
    auto is = [](std::uint32_t want) { return [want](std::uint32_t c) { return c == want; }; };
    EXPECT_EQ(shot.Count({0, 0, 100, 20}, is(kTop)), 0);
    EXPECT_GT(shot.Count({0, 0, 100, 20}, is(0x000080)), 1000);
    EXPECT_GT(shot.Count({0, 0, 100, 20}, is(0xFFFF00)), 20);
    EXPECT_EQ(shot.At(30, 30), kBottom);
    EXPECT_EQ(shot.At(150, 5), 0x000080u);
    DeleteFileW(win32::Widen(path).c_str());
}

TEST_F(BindingsTest, RunningTimersTickAndStoppedOnesDoNot) {
    RecordingForm form;
    toolkit::Timer running(form, "Timer1", 20, true);
    toolkit::Timer zero(form, "Timer2", 0, true);
    toolkit::Timer disabled(form, "Timer3", 20, false);
    int ticks = 0, zeroTicks = 0, disabledTicks = 0;
    running.OnTick = [&] { ++ticks; };
    zero.OnTick = [&] { ++zeroTicks; };
    disabled.OnTick = [&] { ++disabledTicks; };
    win32::WinWindowSystem windows;
    windows.Load(form);

    ASSERT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    running.SetEnabled(false);
    const int stoppedAt = ticks;
    PumpFor(150);
    EXPECT_EQ(ticks, stoppedAt);
    EXPECT_EQ(zeroTicks, 0);
    EXPECT_EQ(disabledTicks, 0);

    // Enabling and giving an interval later starts them.
    disabled.SetEnabled(true);
    zero.SetInterval(20);
    EXPECT_TRUE(PumpUntil([&] { return disabledTicks >= 2 && zeroTicks >= 2; }));
}

TEST_F(BindingsTest, OnlyCharactersButtonReleasesAndRealMovesReachTheForm) {
    RecordingForm form;
    win32::WinWindowSystem windows;
    windows.Load(form);
    windows.Show(form);
    HWND hwnd = Hwnd(form);
    Pump();
    form.moves = 0;  // whatever the window's appearance caused

    // Keys that make no character: no key press, also after translation.
    for (WPARAM vk : {VK_LEFT, VK_DOWN, VK_SHIFT, VK_F1})
        PostMessageW(hwnd, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd, WM_CHAR, 'x', 1);
    PostMessageW(hwnd, WM_CHAR, VK_ESCAPE, 1);
    PostMessageW(hwnd, WM_CHAR, 0xD83D, 1);  // one character in two halves
    PostMessageW(hwnd, WM_CHAR, 0xDE00, 1);
    // Presses and the wheel do nothing; every release counts.
    PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    PostMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), MAKELPARAM(5, 5));
    PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(hwnd, WM_MBUTTONUP, 0, MAKELPARAM(5, 5));
    PostMessageW(hwnd, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON1), MAKELPARAM(5, 5));
    Pump();
    EXPECT_EQ(form.keys, (std::vector<int>{'x', 27, 0x1F600}));
    EXPECT_EQ(form.buttons, (std::vector<int>{toolkit::LeftButton, toolkit::RightButton,
                                              toolkit::MiddleButton, 8}));

    // A move message at the pointer's known position is no movement; one elsewhere is.
    POINT at;
    GetCursorPos(&at);
    ScreenToClient(hwnd, &at);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(form.moves, 0);
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x + 3, at.y + 1));
    SendMessageW(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(at.x + 3, at.y + 1));
    EXPECT_EQ(form.moves, 1);
}

TEST_F(BindingsTest, ARefusedCloseKeepsTheWindowAndTheLastCloseEndsTheLoop) {
    RecordingForm form;
    form.refuse = true;
    win32::WinWindowSystem windows;
    windows.Load(form);
    windows.Show(form);
    HWND hwnd = Hwnd(form);

    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), FALSE);
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, 0), FALSE);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_EQ(form.unloads, 0);
    EXPECT_FALSE(Pump());  // no quit while the window stays
    using R = toolkit::CloseReason;
    EXPECT_EQ(form.closeRequests, (std::vector<R>{R::CloseCommand, R::LogOff, R::Shutdown}));

    form.refuse = false;
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(form.unloads, 1);
    EXPECT_EQ(form.Handle(), 0);
    EXPECT_TRUE(Pump());
}

TEST_F(BindingsTest, ALogOffThatGoesAheadAnswersTrue) {
    RecordingForm form;
    win32::WinWindowSystem windows;
    windows.Load(form);
    HWND hwnd = Hwnd(form);
    EXPECT_EQ(SendMessageW(hwnd, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF), TRUE);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(form.unloads, 1);
}

TEST_F(BindingsTest, LoadCreatesTheWindowHiddenBeforeTheLoadHandlerAndShowRecordsThePointer) {
    RecordingForm form;
    win32::WinWindowSystem windows;
    bool hadHiddenWindow = false;
    form.onLoad = [&] { hadHiddenWindow = IsWindow(Hwnd(form)) && !IsWindowVisible(Hwnd(form)); };
    windows.Load(form);
    windows.Load(form);  // already loaded: nothing
    EXPECT_EQ(form.loads, 1);
    EXPECT_TRUE(hadHiddenWindow);
    windows.Show(form);
    EXPECT_TRUE(IsWindowVisible(Hwnd(form)));
    POINT p;
    GetCursorPos(&p);
    form.RaiseMouseMove(p.x, p.y);  // where Show saw the pointer: no movement
    EXPECT_EQ(form.moves, 0);
}

TEST_F(BindingsTest, StyleFollowsTheFormAndMaximizedCoversTheMonitor) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT m = monitor.rcMonitor;

    struct Case {
        const char* name;
        toolkit::FormStyle::Border border;
        bool titleBar, taskbar;
    };
    const Case cases[] = {
        {"borderless show", toolkit::FormStyle::Border::None, false, false},
        {"thin fixed border", toolkit::FormStyle::Border::FixedSingle, false, false},
        {"title bar in the task bar", toolkit::FormStyle::Border::FixedSingle, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingForm form;
        form.Style.BorderStyle = c.border;
        form.Style.TitleBar = c.titleBar;
        form.Style.ShowInTaskbar = c.taskbar;
        form.Style.Maximized = true;
        form.Style.Moveable = false;
        win32::WinWindowSystem windows;
        windows.Load(form);
        windows.Show(form);
        HWND hwnd = Hwnd(form);
        const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
        const LONG_PTR ex = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
        const bool fixed = c.border == toolkit::FormStyle::Border::FixedSingle;
        EXPECT_EQ((style & WS_POPUP) != 0, !c.titleBar);  // with a title bar: an overlapped window
        EXPECT_EQ((style & WS_BORDER) != 0, fixed || c.titleBar);
        EXPECT_EQ((style & WS_CAPTION) == WS_CAPTION, c.titleBar);
        EXPECT_EQ((style & WS_SYSMENU) != 0, c.titleBar);
        EXPECT_EQ((ex & WS_EX_TOOLWINDOW) != 0, !c.taskbar);
        RECT r;
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, m.left);
        EXPECT_EQ(r.top, m.top);
        EXPECT_EQ(r.right, m.right);
        EXPECT_EQ(r.bottom, m.bottom);
        EXPECT_FLOAT_EQ(form.Width(), static_cast<float>(m.right - m.left) * form.TwipsPerPixel());
        EXPECT_FLOAT_EQ(form.Height(), static_cast<float>(m.bottom - m.top) * form.TwipsPerPixel());
        // A move command of a form that cannot be moved is refused at once (the Escape
        // would end a move loop, should one start).
        PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
        EXPECT_EQ(SendMessageW(hwnd, WM_SYSCOMMAND, SC_MOVE, 0), 0);
        GetWindowRect(hwnd, &r);
        EXPECT_EQ(r.left, m.left);
    }
}

TEST_F(BindingsTest, EndProgramStopsEveryEventAndEndsTheLoop) {
    RecordingForm form;
    toolkit::Timer timer(form, "Timer1", 10, true);
    int ticks = 0;
    timer.OnTick = [&] { ++ticks; };
    win32::WinWindowSystem windows;
    windows.Load(form);
    windows.Show(form);
    windows.EndProgram();
    EXPECT_TRUE(windows.Ended());
    HWND hwnd = Hwnd(form);
    PostMessageW(hwnd, WM_CHAR, 'x', 0);
    PostMessageW(hwnd, WM_LBUTTONUP, 0, 0);
    SendMessageW(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpFor(100));
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(form.keys.empty());
    EXPECT_TRUE(form.buttons.empty());
    EXPECT_TRUE(form.closeRequests.empty());
    EXPECT_TRUE(IsWindow(hwnd));
}

// The preview: the start-up code makes the form's window a child of a host pane.
TEST_F(BindingsTest, AsAChildOfAPaneItPaintsReadsItsSizeLiveAndEndsWithThePane) {
    const std::string path = TempPath("pane.bmp");
    WriteTwoColourBmp(path, 40, 40);
    FixedSizePictures pictures;
    pictures.width = 40;
    pictures.height = 40;

    HWND pane = CreateWindowExW(0, L"STATIC", L"pane", WS_POPUP | WS_VISIBLE, 200, 150, 152, 112,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(pane, nullptr);
    win32::ScopedWindow paneOwner(pane);

    RecordingForm form;
    toolkit::Image image(form, "Image1", pictures);
    win32::WinWindowSystem windows;
    windows.Load(form);
    ASSERT_TRUE(image.LoadPicture(path));
    HWND hwnd = Hwnd(form);
    const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
    SetWindowLongPtrW(hwnd, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
    SetParent(hwnd, pane);
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(pane));
    HWND focusBefore = GetFocus();
    SetWindowPos(hwnd, nullptr, 0, 0, 152, 112, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);

    EXPECT_TRUE(IsChild(pane, hwnd));
    EXPECT_NE(GetFocus(), hwnd);
    EXPECT_EQ(GetFocus(), focusBefore);
    const float tpp = form.TwipsPerPixel();
    EXPECT_FLOAT_EQ(form.Width(), 152 * tpp);
    EXPECT_FLOAT_EQ(form.Height(), 112 * tpp);
    image.SetLeft((form.Width() - image.Width()) / 2);  // centred in the pane
    image.SetTop((form.Height() - image.Height()) / 2);
    const Capture shot = CaptureClient(form);
    EXPECT_EQ(shot.At(56, 36), kTop);
    EXPECT_EQ(shot.At(95, 75), kBottom);
    EXPECT_EQ(shot.At(55, 36), kBlack);
    EXPECT_EQ(shot.At(96, 75), kBlack);

    paneOwner.Reset();  // the host closes its pane
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(form.unloads, 0);  // nothing of the form runs; the program just ends
    EXPECT_TRUE(Pump());
    DeleteFileW(win32::Widen(path).c_str());
}

}  // namespace
