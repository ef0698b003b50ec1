// Pictures decoded ahead on the worker: what is drawn for a picture, when a prepared
// bitmap is taken and when it is not, how many bitmaps are held, and cancelled decodes.
#include "media/PreparedPictures.h"
#include "win32/platform/PictureWorker.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "WindowTesting.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"

namespace {

using testsupport::PictureType;
using media::PictureKey;

HBITMAP BitmapOf(const media::HeldPicture* picture) {
    return picture ? static_cast<const win32::DibPicture*>(picture)->Get() : nullptr;
}

using testpump::PumpUntil;

// The first pixel of a top-down 32-bit DIB section.
std::uint32_t FirstPixel(HBITMAP bitmap) {
    DIBSECTION dib{};
    if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits) return 0xFFFFFFFF;
    return *static_cast<const std::uint32_t*>(dib.dsBm.bmBits) & 0xFFFFFF;
}

// Rewrites a file and moves its last-write time on, as a copy over it would.
void Replace(const std::string& path, std::uint32_t colour, int w, int h) {
    ASSERT_TRUE(testsupport::WriteSolid(path, PictureType::Bmp, w, h, colour));
    HANDLE f = CreateFileW(std::wstring(path.begin(), path.end()).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    ULARGE_INTEGER t;
    t.LowPart = now.dwLowDateTime;
    t.HighPart = now.dwHighDateTime;
    t.QuadPart += 10 * 1000 * 1000 * 60ull;  // a minute on
    const FILETIME later{t.LowPart, t.HighPart};
    SetFileTime(f, nullptr, nullptr, &later);
    CloseHandle(f);
}

class PreparedPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        a_ = dir_.File("a.bmp");
        b_ = dir_.File("b.bmp");
        ASSERT_TRUE(testsupport::WriteSolid(a_, PictureType::Bmp, 40, 30, 0xC00000));
        ASSERT_TRUE(testsupport::WriteSolid(b_, PictureType::Bmp, 40, 30, 0x00C000));
    }
    bool Arrived(const PictureKey& key) {
        return PumpUntil([&] { return pictures_.Settled(key); });
    }
    win32::ComApartment com_;
    testsupport::TempDir dir_{"prepared"};
    std::string a_, b_;
    int arrivals_ = 0;
    win32::PictureWorker worker_{[this](std::uint64_t id, media::DecodedPicture p) { pictures_.Arrived(id, std::move(p)); }};
    media::PreparedPictures pictures_{worker_, [this] { ++arrivals_; }};
};

TEST_F(PreparedPicturesTest, AShownPictureIsDecodedOffTheWindowThreadAndReportedOnce) {
    const PictureKey a{a_, 20, 15};
    pictures_.Show(a);
    EXPECT_EQ(BitmapOf(pictures_.Picture(a)), nullptr);  // not before its decode arrived
    ASSERT_TRUE(Arrived(a));
    EXPECT_EQ(arrivals_, 1);
    EXPECT_EQ(FirstPixel(BitmapOf(pictures_.Picture(a))), 0xC00000u);
    EXPECT_FALSE(pictures_.ShownWasPrepared());
    // Another size of the same picture is another picture.
    EXPECT_EQ(BitmapOf(pictures_.Picture({a_, 10, 7})), nullptr);
    // Shown again with the file unchanged: nothing decoded anew.
    pictures_.Show(a);
    EXPECT_NE(BitmapOf(pictures_.Picture(a)), nullptr);
    EXPECT_EQ(worker_.JobsStarted(), 1u);
}

TEST_F(PreparedPicturesTest, APreparedPictureIsTakenOnlyWhileItsFileIsUnchanged) {
    const PictureKey a{a_, 20, 15}, b{b_, 20, 15};
    pictures_.Show(a);
    ASSERT_TRUE(Arrived(a));
    pictures_.Prepare(b);
    ASSERT_TRUE(PumpUntil([&] { return pictures_.Prepared(b); }));
    EXPECT_EQ(pictures_.PicturesHeld(), 2);
    const int arrivalsBefore = arrivals_;

    pictures_.Show(b);
    ASSERT_NE(BitmapOf(pictures_.Picture(b)), nullptr);  // at once: no decode, no arrival
    EXPECT_TRUE(pictures_.ShownWasPrepared());
    EXPECT_EQ(FirstPixel(BitmapOf(pictures_.Picture(b))), 0x00C000u);
    EXPECT_EQ(BitmapOf(pictures_.Picture(a)), nullptr);
    EXPECT_EQ(arrivals_, arrivalsBefore);
    EXPECT_EQ(worker_.JobsStarted(), 2u);

    // Prepared, then the file is replaced: the show decodes the new one.
    pictures_.Prepare(a);
    ASSERT_TRUE(PumpUntil([&] { return pictures_.Prepared(a); }));
    Replace(a_, 0x0000C0, 40, 30);
    pictures_.Show(a);
    EXPECT_EQ(BitmapOf(pictures_.Picture(a)), nullptr);
    ASSERT_TRUE(Arrived(a));
    EXPECT_FALSE(pictures_.ShownWasPrepared());
    EXPECT_EQ(FirstPixel(BitmapOf(pictures_.Picture(a))), 0x0000C0u);

    // The shown picture's own file replaced: shown again, it is decoded again.
    Replace(a_, 0xFFFFFF, 40, 30);
    pictures_.Show(a);
    EXPECT_EQ(BitmapOf(pictures_.Picture(a)), nullptr);
    ASSERT_TRUE(Arrived(a));
    EXPECT_EQ(FirstPixel(BitmapOf(pictures_.Picture(a))), 0xFFFFFFu);
}

TEST_F(PreparedPicturesTest, APictureThatCannotBeDecodedIsSettledWithoutABitmap) {
    const PictureKey missing{dir_.File("missing.bmp"), 20, 15};
    pictures_.Prepare(missing);
    pictures_.Show(missing);
    ASSERT_TRUE(Arrived(missing));
    EXPECT_EQ(BitmapOf(pictures_.Picture(missing)), nullptr);
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
}

// Shown and next at most, whatever order the show asks in; the preparation waits for
// the picture the show is waiting for.
TEST_F(PreparedPicturesTest, HoldsAtMostTwoBitmaps) {
    const std::string c = dir_.File("c.bmp");
    ASSERT_TRUE(testsupport::WriteSolid(c, PictureType::Bmp, 40, 30, 0x0000C0));
    const PictureKey keys[] = {{a_, 20, 15}, {b_, 20, 15}, {c, 20, 15}, {a_, 40, 30}};
    int most = 0;
    for (int round = 0; round < 12; ++round) {
        const PictureKey& shown = keys[round % 4];
        const PictureKey& next = keys[(round + 1 + round / 4) % 4];
        pictures_.Show(shown);
        most = std::max(most, pictures_.PicturesHeld());
        pictures_.Prepare(next);
        most = std::max(most, pictures_.PicturesHeld());
        ASSERT_TRUE(PumpUntil([&] {
            most = std::max(most, pictures_.PicturesHeld());
            return pictures_.Settled(shown) && (shown == next || pictures_.Prepared(next));
        })) << "round " << round;
        EXPECT_NE(BitmapOf(pictures_.Picture(shown)), nullptr) << "round " << round;
    }
    EXPECT_LE(most, 2);
    pictures_.Clear();
    EXPECT_EQ(pictures_.PicturesHeld(), 0);
}

// A big preparation still running when the show asks for another picture is cancelled
// through the decoder's progress hook: the shown picture does not wait for it.
TEST_F(PreparedPicturesTest, AWantedPictureCancelsAPreparationStillRunning) {
    const std::string big = dir_.File("big.jpg");
    ASSERT_TRUE(testsupport::WritePixels(big, PictureType::Jpeg, 4000, 3000,
                                         testsupport::Quadrants(4000, 3000, 0x102030, 0x405060, 0x708090, 0xA0B0C0)));
    const PictureKey next{big, 4000, 3000}, a{a_, 20, 15};
    pictures_.Prepare(next);
    ASSERT_TRUE(PumpUntil([&] { return worker_.JobsStarted() == 1; }));
    pictures_.Show(a);
    ASSERT_TRUE(Arrived(a));
    EXPECT_EQ(worker_.JobsCancelled(), 1u);
    // The preparation is started again behind it.
    EXPECT_TRUE(PumpUntil([&] { return worker_.JobsStarted() == 3; }));
}

}  // namespace
