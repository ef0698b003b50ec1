// Drowsel's window over fakes: picture order, grace period, centring, missing pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "fixedshow/DrowselWindow.h"

namespace {

// Everything the window asks of the machine, in the order it asks.
struct Recorder {
    std::vector<std::string> log;
};

struct FakePeer : toolkit::FormPeer {
    float tpp = 15, width = 15360, height = 11520;
    float TwipsPerPixel() const override { return tpp; }
    float Width() const override { return width; }
    float Height() const override { return height; }
    void Redraw() override {}
    void Destroy() override {}
    std::intptr_t Handle() const override { return 1; }
};

struct FakeWindows : toolkit::WindowSystem {
    Recorder& rec;
    FakePeer peer;
    explicit FakeWindows(Recorder& r) : rec(r) {}
    void Load(toolkit::Form& form) override {
        form.AttachPeer(&peer);
        form.Form_Load();
    }
    void Show(toolkit::Form&) override { rec.log.push_back("show"); }
    void EndProgram() override { rec.log.push_back("end"); }
    std::vector<toolkit::Monitor> Monitors() override { return {}; }
};

struct FakePictures : toolkit::PictureSource {
    Recorder& rec;
    std::map<std::string, std::pair<int, int>> sizes;  // path -> pixels
    explicit FakePictures(Recorder& r) : rec(r) {}
    toolkit::PictureSize ReadSize(const std::string& path) override {
        rec.log.push_back(path);
        auto it = sizes.find(path);
        if (it == sizes.end()) return {0, 0, "cannot read"};
        return {it->second.first, it->second.second, {}};
    }
};

struct Drowsel : ::testing::Test {
    Recorder rec;
    FakeWindows windows{rec};
    FakePictures pictures{rec};
    fixedshow::MainForm form{windows, pictures, "D:\\Saver"};

    static std::string Pic(int n) { return "D:\\Saver\\" + std::to_string(n) + ".jpg"; }
    void AddAll() {
        for (int n = 1; n <= 9; ++n) pictures.sizes[Pic(n)] = {100 + n, 50 + n};
    }
    int Ends() const { return static_cast<int>(std::count(rec.log.begin(), rec.log.end(), "end")); }
    int moveX = 0;
    void Move() { form.RaiseMouseMove(++moveX, 0); }
};

TEST_F(Drowsel, WindowStyleIsDarkBlueMaximizedWithoutTitleBar) {
    const toolkit::FormStyle& s = form.Style;
    EXPECT_EQ(s.BackColor, 0x000080u);
    EXPECT_EQ(s.BorderStyle, toolkit::FormStyle::Border::FixedSingle);
    EXPECT_EQ(s.Caption, "");
    EXPECT_FALSE(s.TitleBar);
    EXPECT_TRUE(s.Maximized);
    EXPECT_FALSE(s.ShowInTaskbar);
    EXPECT_FALSE(s.Moveable);
    EXPECT_EQ(form.Timer1.Interval(), 100);
    EXPECT_TRUE(form.Timer1.Running());
    EXPECT_EQ(form.PictureChanger.Interval(), 1000);
    EXPECT_TRUE(form.PictureChanger.Running());
    EXPECT_FALSE(form.Image1.Stretch());
}

TEST_F(Drowsel, ShowsTheWindowThenPictureTwoThenCyclesThroughNine) {
    AddAll();
    windows.Load(form);
    std::vector<std::string> expected{"show", Pic(2)};
    for (int n : {3, 4, 5, 6, 7, 8, 9, 1, 2, 3}) {
        form.PictureChanger.Tick();
        expected.push_back(Pic(n));
    }
    EXPECT_EQ(rec.log, expected);
    EXPECT_EQ(form.PicNo, 3);
    EXPECT_EQ(form.Image1.PicturePath(), Pic(3));
}

TEST_F(Drowsel, PicturesOfAProgramInADriveRootAreNamedWithOneBackslash) {
    Recorder r;
    FakeWindows w{r};
    FakePictures p{r};
    fixedshow::MainForm f{w, p, "D:\\"};
    w.Load(f);
    f.PictureChanger.Tick();
    EXPECT_EQ(r.log, (std::vector<std::string>{"show", "D:\\2.jpg", "D:\\3.jpg"}));
}

TEST_F(Drowsel, WithoutItsDirectoryItReadsNoPictureAndShowsTheBackground) {
    Recorder r;
    FakeWindows w{r};
    FakePictures p{r};
    p.sizes["\\2.jpg"] = {10, 10};  // not the root of the current drive either
    fixedshow::MainForm f{w, p, ""};
    w.Load(f);
    f.PictureChanger.Tick();
    EXPECT_EQ(r.log, std::vector<std::string>{"show"});
    EXPECT_FALSE(f.Image1.HasPicture());
    EXPECT_EQ(f.PicNo, 3);
}

TEST_F(Drowsel, MovesAreIgnoredForTwelveTicksThenTheFirstEndsTheProgram) {
    AddAll();
    windows.Load(form);
    form.SetPointerPosition(0, 0);
    Move();  // before the first tick
    for (int tick = 1; tick <= 11; ++tick) {
        form.Timer1.Tick();
        Move();
        form.PictureChanger.Tick();  // pictures change during the grace period too
    }
    EXPECT_EQ(Ends(), 0);
    form.RaiseMouseMove(moveX, 0);  // not a real move: the pointer stayed where it was
    form.Timer1.Tick();
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(form.TickCount, 12);
    form.Timer1.Tick();  // a stopped timer no longer counts
    EXPECT_EQ(form.TickCount, 12);

    // Keys and clicks are not handled; the same pointer position is no movement.
    form.Form_KeyPress('a');
    form.Form_MouseUp(toolkit::LeftButton);
    form.RaiseMouseMove(moveX, 0);
    EXPECT_EQ(Ends(), 0);
    Move();
    EXPECT_EQ(Ends(), 1);
}

TEST_F(Drowsel, CentresOnTheOuterSizeAtOwnSizeKeepingFractions) {
    struct Case {
        float tpp, winW, winH;
        int picW, picH;
        float left, top;
    };
    const Case cases[] = {
        {15, 15360, 11520, 301, 201, 5422.5f, 4252.5f},      // smaller: centred
        {15, 15360, 11520, 1100, 900, -570.0f, -990.0f},     // larger: cut off, not scaled
        {10, 10245.5f, 7683, 1, 3, 5117.75f, 3826.5f},       // odd outer size
        {15, 15360, 11520, 1024, 768, 0.0f, 0.0f},           // exactly the window
    };
    for (const Case& c : cases) {
        Recorder r;
        FakeWindows w{r};
        FakePictures p{r};
        w.peer.tpp = c.tpp;
        w.peer.width = c.winW;
        w.peer.height = c.winH;
        p.sizes["X\\2.jpg"] = {c.picW, c.picH};
        fixedshow::MainForm f{w, p, "X"};
        w.Load(f);
        SCOPED_TRACE(testing::Message() << c.picW << "x" << c.picH << " in " << c.winW << "x" << c.winH);
        EXPECT_FLOAT_EQ(f.Image1.Width(), c.picW * c.tpp);
        EXPECT_FLOAT_EQ(f.Image1.Height(), c.picH * c.tpp);
        EXPECT_FLOAT_EQ(f.Image1.Left(), c.left);
        EXPECT_FLOAT_EQ(f.Image1.Top(), c.top);
    }
}

TEST_F(Drowsel, MissingPictureShowsOnlyTheBackgroundAndTheShowStepsOn) {
    AddAll();
    pictures.sizes.erase(Pic(2));
    pictures.sizes.erase(Pic(4));
    windows.Load(form);
    EXPECT_FALSE(form.Image1.HasPicture());
    form.PictureChanger.Tick();
    EXPECT_EQ(form.Image1.PicturePath(), Pic(3));
    form.PictureChanger.Tick();
    EXPECT_FALSE(form.Image1.HasPicture());
    EXPECT_EQ(form.PicNo, 4);
    form.PictureChanger.Tick();
    EXPECT_EQ(form.Image1.PicturePath(), Pic(5));
}

}  // namespace
