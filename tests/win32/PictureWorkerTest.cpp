// The picture worker, the job runner of the prepared pictures (whose policy the native
// tests cover): decoded on its own thread into a DIB section, or a header read there,
// reported once through the window thread's messages, a cancelled or replaced job never
// reported, even one whose read waits for bytes, and its thread gone with it.
#include "win32/platform/PictureWorker.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <atomic>
#include <string>
#include <vector>

#include "support/HeldPipe.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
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
            }
        }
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
