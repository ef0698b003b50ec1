// The picture worker, the job runner of the prepared pictures (whose policy the native
// tests cover): decoded on its own thread into a DIB section, its colours converted to the
// display's profile, or a header read there, reported once through the window thread's
// messages, a cancelled or replaced job never reported, even one whose read waits for
// bytes, a second lane's job run beside the first's, and its threads gone with it.
#include "win32/platform/PictureWorker.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <lcms2.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/support/ColourFixtures.h"
#include "tests/support/JpegWriter.h"
#include "win32/platform/DisplayProfile.h"
#include "win32/platform/WinFileSource.h"
#include "WindowTesting.h"

namespace {

using media::PictureKey;
using testsupport::PictureType;
using testpump::PumpUntil;

struct Report {
    std::uint64_t id;
    PictureKey key;
    media::Failure failure;
    HBITMAP bitmap;
    BITMAP info;
    std::uint32_t firstPixel;
    bool stampMatches;
    DWORD thread;  // where it was reported
    int pictureWidth, pictureHeight;  // a header read's
    std::vector<std::uint32_t> pixels = {};
    std::string colours = {};
};

// The threads of this process now.
int ThreadCount() {
    win32::ScopedHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    THREADENTRY32 entry{};
    entry.dwSize = sizeof entry;
    int count = 0;
    for (BOOL more = Thread32First(snapshot.Get(), &entry); more; more = Thread32Next(snapshot.Get(), &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ++count;
    return count;
}

class PictureWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testsupport::WriteSolid(a_, PictureType::Bmp, 40, 30, 0xC00000));
        ASSERT_TRUE(testsupport::WriteSolid(b_, PictureType::Jpeg, 40, 30, 0x00C000));
    }
    // A JPEG that takes long enough at its own size for a job to be replaced while it runs.
    std::string Big() {
        const std::string path = dir_.File("big.jpg");
        EXPECT_TRUE(testsupport::WritePixels(path, PictureType::Jpeg, 4000, 3000,
                                             testsupport::Quadrants(4000, 3000, 0x102030, 0x405060, 0x708090, 0xA0B0C0)));
        return path;
    }
    void Record(std::uint64_t id, media::DecodedPicture picture) {
        Report r{id, picture.key, picture.failure, nullptr, {}, 0xFFFFFFFF,
                 picture.stamp == win32::ReadFileStamp(picture.key.path), GetCurrentThreadId(),
                 picture.pictureWidth, picture.pictureHeight};
        if (picture.pixels) {
            r.bitmap = static_cast<const win32::DibPicture*>(picture.pixels.get())->Get();
            DIBSECTION dib{};
            if (GetObjectW(r.bitmap, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits) {
                r.info = dib.dsBm;
                r.firstPixel = *static_cast<const std::uint32_t*>(dib.dsBm.bmBits) & 0xFFFFFF;
                const auto* bits = static_cast<const std::uint32_t*>(dib.dsBm.bmBits);
                r.pixels.assign(bits, bits + static_cast<std::size_t>(dib.dsBm.bmWidth) * dib.dsBm.bmHeight);
            }
        }
        r.colours = picture.colours;
        reports_.push_back(r);
    }

    testsupport::TempDir dir_{"worker"};
    const std::string a_ = dir_.File("a.bmp"), b_ = dir_.File("b.jpg");
    std::vector<Report> reports_;
    win32::PictureWorker worker_{[this](std::uint64_t id, media::DecodedPicture p) { Record(id, std::move(p)); }};
};

TEST_F(PictureWorkerTest, DecodesOnItsOwnThreadIntoADibSectionAndReportsOnce) {
    const std::uint64_t id = worker_.Start({a_, 20, 15});
    ASSERT_NE(id, 0u);
    // The decode finishes while the window thread handles nothing: its report waits in
    // the window thread's queue.
    ASSERT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 5000, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0);
    EXPECT_TRUE(reports_.empty());
    ASSERT_TRUE(PumpUntil([&] { return !reports_.empty(); }));
    testpump::PumpFor(50);
    ASSERT_EQ(reports_.size(), 1u);
    const Report& r = reports_[0];
    EXPECT_EQ(r.id, id);
    EXPECT_EQ(r.failure, media::Failure::None);
    EXPECT_EQ(r.thread, GetCurrentThreadId());
    EXPECT_TRUE(r.stampMatches);
    ASSERT_NE(r.bitmap, nullptr);
    EXPECT_EQ(r.info.bmWidth, 20);  // exactly the asked size, 32 bits a pixel
    EXPECT_EQ(r.info.bmHeight, 15);
    EXPECT_EQ(r.info.bmBitsPixel, 32);
    EXPECT_EQ(r.firstPixel, 0xC00000u);

    // A file that cannot be decoded is reported too, with its reason and no bitmap.
    worker_.Start({dir_.File("missing.jpg"), 20, 15});
    ASSERT_TRUE(PumpUntil([&] { return reports_.size() == 2; }));
    EXPECT_EQ(reports_[1].failure, media::Failure::CannotRead);
    EXPECT_EQ(reports_[1].bitmap, nullptr);
    EXPECT_EQ(worker_.JobsStarted(), 2u);
}

// A job replaced while it waits or runs, or cancelled, is never reported; a running
// decode stops through its decoder's progress hook. The worker does one job after
// another, so the last job's report comes after any of the earlier ones would have.
TEST_F(PictureWorkerTest, ACancelledOrReplacedJobIsNeverReported) {
    worker_.Start({Big(), 4000, 3000});
    ASSERT_TRUE(PumpUntil([&] { return worker_.JobsStarted() == 1; }));
    worker_.Start({b_, 40, 30});                             // replaces the running one
    const std::uint64_t last = worker_.Start({a_, 40, 30});  // and the one waiting
    ASSERT_TRUE(PumpUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(worker_.JobsCancelled(), 1u);
    worker_.Start({b_, 20, 15});
    worker_.Cancel();
    const std::uint64_t after = worker_.Start({a_, 20, 15});
    ASSERT_TRUE(PumpUntil([&] { return reports_.size() >= 2; }));
    testpump::PumpFor(50);
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].id, last);
    EXPECT_EQ(reports_[0].key.width, 40);
    EXPECT_EQ(reports_[1].id, after);
}

// The window thread's queue refuses a report, as a full queue does: the thread posts it
// again, and the picture arrives without another job to carry it.
TEST_F(PictureWorkerTest, AReportTheQueueRefusedIsPostedAgain) {
    std::atomic<int> refusals{3};
    std::vector<std::uint64_t> reported;
    win32::PictureWorker worker([&](std::uint64_t id, media::DecodedPicture) { reported.push_back(id); },
                                [&] { return refusals-- > 0; });
    const std::uint64_t id = worker.Start({a_, 20, 15});
    ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }));
    EXPECT_EQ(reported, std::vector<std::uint64_t>{id});
    EXPECT_LT(refusals, 0);
}

// A header read on the thread reports the picture's own size, or why it cannot be loaded;
// a file that is no disk file (a pipe) is read as it comes, to its end.
TEST_F(PictureWorkerTest, ReadsAHeaderOnItsOwnThreadAndReportsTheSize) {
    const std::uint64_t id = worker_.StartHeader(b_);
    ASSERT_TRUE(PumpUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reports_[0].id, id);
    EXPECT_EQ(reports_[0].key, (PictureKey{b_, 0, 0}));
    EXPECT_EQ(reports_[0].failure, media::Failure::None);
    EXPECT_EQ(reports_[0].bitmap, nullptr);
    EXPECT_EQ(reports_[0].pictureWidth, 40);
    EXPECT_EQ(reports_[0].pictureHeight, 30);
    EXPECT_TRUE(reports_[0].stampMatches);
    EXPECT_EQ(worker_.HeadersRead(), 1u);
    EXPECT_EQ(worker_.JobsStarted(), 0u);

    testsupport::HeldPipe pipe("header");
    ASSERT_TRUE(pipe.Ok());
    worker_.StartHeader(pipe.Path());
    ASSERT_TRUE(pipe.WaitForReader(5000));
    ASSERT_TRUE(pipe.Write(testsupport::ReadBytes(a_)));
    pipe.Release();  // the end of the file
    ASSERT_TRUE(PumpUntil([&] { return reports_.size() == 2; }));
    EXPECT_EQ(reports_[1].failure, media::Failure::None);
    EXPECT_EQ(reports_[1].pictureWidth, 40);
}

// A read that waits for bytes that do not come (a pipe the test holds) ends at a cancel:
// the worker lets go of the file, reports nothing, and takes the next job; destroyed
// while such a read waits, it ends its thread all the same.
TEST_F(PictureWorkerTest, ACancelEndsAReadThatWaitsForBytes) {
    testsupport::HeldPipe pipe("cancel");
    ASSERT_TRUE(pipe.Ok());
    worker_.StartHeader(pipe.Path());
    ASSERT_TRUE(pipe.WaitForReader(5000));
    ASSERT_TRUE(pipe.Write("GIF89a"));
    worker_.Cancel();
    ASSERT_TRUE(PumpUntil([&] { return pipe.ReaderGone(); }));
    const std::uint64_t id = worker_.Start({a_, 20, 15});
    ASSERT_TRUE(PumpUntil([&] { return !reports_.empty(); }));
    EXPECT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0].id, id);

    pipe.Release();
    const int before = ThreadCount();
    {
        win32::PictureWorker worker([&](std::uint64_t, media::DecodedPicture) { ADD_FAILURE() << "reported"; });
        worker.Start({pipe.Path(), 20, 15});
        ASSERT_TRUE(pipe.WaitForReader(5000));
    }
    EXPECT_EQ(ThreadCount(), before);
    EXPECT_TRUE(pipe.ReaderGone());
}

// Pixels of many colours, as a JPEG carrying profile (none when empty).
std::string ColourfulJpeg(int width, int height, const std::string& profile) {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb[static_cast<std::size_t>(y) * width + x] = (std::uint32_t(x * 255 / (width - 1)) << 16) |
                                                           (std::uint32_t(y * 255 / (height - 1)) << 8) | 0x60;
    testsupport::JpegOptions options;
    options.quality = 95;
    options.fullChroma = true;
    const std::string jpeg = testsupport::EncodeJpeg(width, height, rgb, options);
    return profile.empty() ? jpeg : testsupport::WithJpegProfile(jpeg, profile);
}

// lcms2's own conversion of pixels from profile to sRGB.
std::vector<std::uint32_t> ToSrgb(std::vector<std::uint32_t> pixels, const std::string& profile) {
    cmsHPROFILE from = cmsOpenProfileFromMem(profile.data(), static_cast<cmsUInt32Number>(profile.size()));
    cmsHPROFILE to = cmsCreate_sRGBProfile();
    cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_BGRA_8, to, TYPE_BGRA_8, INTENT_PERCEPTUAL, 0);
    if (t) cmsDoTransform(t, pixels.data(), pixels.data(), static_cast<cmsUInt32Number>(pixels.size()));
    if (t) cmsDeleteTransform(t);
    cmsCloseProfile(from);
    cmsCloseProfile(to);
    return pixels;
}

int LargestDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)));
    return largest;
}

// A picture with a profile comes out in the display's colours: sRGB's where the display
// names no profile of its own (the display's profile here, as Windows names it, is
// sRGB's under Wine), the picture's own where the display has the same profile; a
// damaged profile is left unapplied, and the report says so.
TEST_F(PictureWorkerTest, ColoursAreConvertedToTheDisplaysProfile) {
    const std::string p3 = testsupport::MakeProfile(testsupport::TestProfile::DisplayP3);
    const std::string tagged = dir_.File("p3.jpg"), untagged = dir_.File("plain.jpg"), broken = dir_.File("broken.jpg");
    ASSERT_TRUE(testsupport::WriteBytes(tagged, ColourfulJpeg(64, 48, p3)));
    ASSERT_TRUE(testsupport::WriteBytes(untagged, ColourfulJpeg(64, 48, "")));
    ASSERT_TRUE(testsupport::WriteBytes(broken, ColourfulJpeg(64, 48, p3.substr(0, p3.size() / 2))));
    const std::string p3File = dir_.File("p3.icc");
    ASSERT_TRUE(testsupport::WriteBytes(p3File, p3));
    auto decode = [&](const std::string& path) {
        worker_.Start({path, 64, 48});
        const std::size_t before = reports_.size();
        EXPECT_TRUE(PumpUntil([&] { return reports_.size() > before; }));
        return reports_.empty() ? Report{} : reports_.back();
    };
    const Report plain = decode(untagged);
    EXPECT_EQ(plain.colours, "");
    // The same pixels, as stored: the JPEG's profile changes nothing of the decode itself.
    const std::vector<std::uint32_t> stored = plain.pixels;
    ASSERT_EQ(stored.size(), 64u * 48u);

    for (const std::string& display : {std::string(), win32::DisplayProfilePath(GetDesktopWindow())}) {
        SCOPED_TRACE("display profile '" + display + "'");
        worker_.SetDisplayProfile(display);
        const Report converted = decode(tagged);
        EXPECT_EQ(converted.colours, "colours converted");
        EXPECT_GT(LargestDifference(converted.pixels, stored), 10);
        EXPECT_LE(LargestDifference(converted.pixels, ToSrgb(stored, p3)), 1);
    }
    worker_.SetDisplayProfile(p3File);
    const Report same = decode(tagged);
    EXPECT_EQ(same.colours, "");
    EXPECT_EQ(LargestDifference(same.pixels, stored), 0);
    const Report damaged = decode(broken);
    EXPECT_EQ(damaged.colours, "colours as stored (damaged colour profile)");
    EXPECT_EQ(LargestDifference(damaged.pixels, stored), 0);
}

// The display's profile as Windows gives it: none, or a file that holds an ICC profile.
TEST(DisplayProfile, IsNoneOrAnIccProfileFile) {
    const std::string path = win32::DisplayProfilePath(GetDesktopWindow());
    if (path.empty()) return;
    const std::string bytes = testsupport::ReadBytes(path);
    ASSERT_GE(bytes.size(), 128u) << path;
    EXPECT_EQ(bytes.substr(36, 4), "acsp") << path;
}

// Where the machine has two processors, a job in the second lane runs and is reported
// while the first lane's waits for bytes that do not come (a pipe the test holds); a job
// started or cancelled in one lane leaves the other's alone; both threads end with it.
TEST_F(PictureWorkerTest, ASecondLaneRunsBesideTheFirst) {
    const int before = ThreadCount();
    {
        std::vector<std::uint64_t> reported;
        win32::PictureWorker worker([&](std::uint64_t id, media::DecodedPicture p) {
            if (p.failure == media::Failure::None) reported.push_back(id);
        });
        if (worker.Lanes() < 2) GTEST_SKIP() << "a machine of one processor has one lane";
        testsupport::HeldPipe pipe("lanes");
        ASSERT_TRUE(pipe.Ok());
        const std::string bmp = testsupport::ReadBytes(a_);
        const std::uint64_t held = worker.Start({pipe.Path(), 20, 15}, 0);
        ASSERT_TRUE(pipe.WaitForReader(5000));
        ASSERT_TRUE(pipe.Write(bmp.substr(0, bmp.size() / 2)));
        const std::uint64_t beside = worker.Start({b_, 20, 15}, 1);
        ASSERT_TRUE(PumpUntil([&] { return !reported.empty(); }));
        EXPECT_EQ(reported, std::vector<std::uint64_t>{beside});
        ASSERT_TRUE(pipe.Write(bmp.substr(bmp.size() / 2)));
        pipe.Release();
        ASSERT_TRUE(PumpUntil([&] { return reported.size() == 2; }));
        EXPECT_EQ(reported[1], held);

        // Cancelled in the first lane, the held read ends and is never reported; the
        // second lane's job is.
        worker.Start({pipe.Path(), 20, 15}, 0);
        ASSERT_TRUE(pipe.WaitForReader(5000));
        const std::uint64_t second = worker.Start({a_, 20, 15}, 1);
        worker.Cancel(0);
        ASSERT_TRUE(PumpUntil([&] { return pipe.ReaderGone() && reported.size() == 3; }));
        testpump::PumpFor(50);
        EXPECT_EQ(reported.size(), 3u);
        EXPECT_EQ(reported[2], second);
        EXPECT_EQ(ThreadCount(), before + 2);
    }
    EXPECT_EQ(ThreadCount(), before);
}

TEST_F(PictureWorkerTest, ItsThreadEndsWithIt) {
    const std::string big = Big();
    const int before = ThreadCount();
    int reported = 0;
    {
        win32::PictureWorker worker([&](std::uint64_t, media::DecodedPicture) { ++reported; });
        EXPECT_EQ(ThreadCount(), before + 1);
        worker.Start({big, 4000, 3000});
        ASSERT_TRUE(PumpUntil([&] { return worker.JobsStarted() == 1; }));
    }  // destroyed while it decodes
    EXPECT_EQ(ThreadCount(), before);
    testpump::PumpFor(50);
    EXPECT_EQ(reported, 0);
}

}  // namespace
