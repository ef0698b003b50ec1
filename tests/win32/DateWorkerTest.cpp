// The date worker over real files: each job's findings reported once through the window
// thread's messages, a file the index knows as it is not opened, one that is gone said
// so, one whose data is elsewhere never opened; an urgent job before the jobs waiting; and
// nothing reported once the worker is gone.
#include "win32/platform/DateWorker.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "WindowTesting.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "tests/support/JpegWriter.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSource.h"

namespace {

using display::DateFound;
using testpump::PumpUntil;

std::string Folder(const testsupport::TempDir& dir) { return dir.Path() + "\\"; }

bool WriteDatedJpeg(const std::string& path, const std::string& taken) {
    testsupport::JpegOptions options;
    options.dateTaken = taken;
    return testsupport::WriteBytes(path, testsupport::EncodeJpeg(16, 16, std::vector<std::uint32_t>(256, 0x3080C0), options));
}

display::DateAsk Ask(const std::string& name, const media::FileStamp& known = {}) {
    display::DateAsk ask;
    ask.Name = name;
    ask.Known = known.size != 0;
    ask.Size = known.size;
    ask.WriteTime = known.writeTime;
    return ask;
}

// Opens files as the worker does, counting them; a file named in hold waits until the
// test lets it go.
struct Opens {
    std::atomic<int> count{0};
    std::string hold;
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE holding = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Opens() {
        CloseHandle(release);
        CloseHandle(holding);
    }
    win32::DateWorker::Opener Opener() {
        return [this](const std::string& path) {
            ++count;
            if (!hold.empty() && path.size() >= hold.size() && path.compare(path.size() - hold.size(), hold.size(), hold) == 0) {
                SetEvent(holding);
                WaitForSingleObject(release, 10000);
            }
            return win32::OpenFileSource(path);
        };
    }
};

TEST(DateWorker, ReadsWhatTheIndexDoesNotKnowAndSaysWhatIsGoneOrUnchanged) {
    testsupport::TempDir dir("dates");
    ASSERT_TRUE(WriteDatedJpeg(dir.File("a.jpg"), "2019:08:24 16:30:54"));
    ASSERT_TRUE(WriteDatedJpeg(dir.File("known.jpg"), "2001:01:01 00:00:00"));
    ASSERT_TRUE(testsupport::WriteSolid(dir.File("plain.bmp"), 8, 8, 0x102030));
    const media::FileStamp known = win32::ReadFileStamp(dir.File("known.jpg"));

    Opens opens;
    std::vector<display::DateReport> reports;
    DWORD reportedOn = 0;
    {
        win32::DateWorker worker(opens.Opener());
        ASSERT_TRUE(worker.Ok());
        worker.Reported = [&](std::vector<display::DateReport> r) {
            reportedOn = GetCurrentThreadId();
            for (auto& report : r) reports.push_back(std::move(report));
        };
        display::DateJob job{Folder(dir), {Ask("a.jpg"), Ask("known.jpg", known), Ask("plain.bmp"), Ask("gone.jpg")}};
        worker.Read(job, false);
        EXPECT_EQ(worker.Pending(), 1u);
        ASSERT_TRUE(PumpUntil([&] { return !reports.empty(); }));
        EXPECT_EQ(worker.Pending(), 0u);
        EXPECT_EQ(worker.FilesRead(), 2u);  // a.jpg and plain.bmp
    }
    EXPECT_EQ(reportedOn, GetCurrentThreadId());
    EXPECT_EQ(opens.count.load(), 2);
    ASSERT_EQ(reports.size(), 1u);
    const display::DateReport& report = reports[0];
    EXPECT_EQ(report.Folder, Folder(dir));
    ASSERT_EQ(report.Files.size(), 4u);
    std::map<std::string, const DateFound*> by;
    for (const DateFound& f : report.Files) by[f.Name] = &f;
    ASSERT_EQ(by.size(), 4u);
    EXPECT_EQ(by["a.jpg"]->What, DateFound::Outcome::Read);
    ASSERT_TRUE(by["a.jpg"]->Date);
    EXPECT_EQ(by["a.jpg"]->Date->year, 2019);
    EXPECT_EQ(by["a.jpg"]->Date->second, 54);
    const media::FileStamp a = win32::ReadFileStamp(dir.File("a.jpg"));
    EXPECT_EQ(by["a.jpg"]->Size, a.size);
    EXPECT_EQ(by["a.jpg"]->WriteTime, a.writeTime);
    EXPECT_EQ(by["known.jpg"]->What, DateFound::Outcome::Unchanged);
    EXPECT_EQ(by["plain.bmp"]->What, DateFound::Outcome::Read);
    EXPECT_FALSE(by["plain.bmp"]->Date);
    EXPECT_EQ(by["gone.jpg"]->What, DateFound::Outcome::Gone);
}

// A file only in the cloud (here offline, where the file system keeps that mark) is never
// opened for its date.
TEST(DateWorker, AFileOnlyInTheCloudIsNeverOpened) {
    testsupport::TempDir dir("dates");
    const std::string path = dir.File("away.jpg");
    ASSERT_TRUE(WriteDatedJpeg(path, "2019:08:24 16:30:54"));
    SetFileAttributesW(win32::Widen(path).c_str(), FILE_ATTRIBUTE_OFFLINE);
    if (!(GetFileAttributesW(win32::Widen(path).c_str()) & FILE_ATTRIBUTE_OFFLINE))
        GTEST_SKIP() << "this file system keeps no offline mark";
    Opens opens;
    std::vector<display::DateReport> reports;
    win32::DateWorker worker(opens.Opener());
    worker.Reported = [&](std::vector<display::DateReport> r) { reports = std::move(r); };
    worker.Read({Folder(dir), {Ask("away.jpg")}}, false);
    ASSERT_TRUE(PumpUntil([&] { return !reports.empty(); }));
    ASSERT_EQ(reports[0].Files.size(), 1u);
    EXPECT_EQ(reports[0].Files[0].What, DateFound::Outcome::NotRead);
    EXPECT_EQ(opens.count.load(), 0);
}

// While a read is held, a job waits and an urgent one comes after it: the urgent one is
// reported before the one that waited. A worker destroyed with jobs waiting reports none.
TEST(DateWorker, AnUrgentJobGoesBeforeTheJobsWaitingAndNothingIsReportedOnceTheWorkerIsGone) {
    testsupport::TempDir dir("dates");
    for (const char* name : {"held.jpg", "later.jpg", "now.jpg"})
        ASSERT_TRUE(WriteDatedJpeg(dir.File(name), "2019:08:24 16:30:54"));
    Opens opens;
    opens.hold = "held.jpg";
    std::vector<std::string> order;
    {
        win32::DateWorker worker(opens.Opener());
        worker.Reported = [&](std::vector<display::DateReport> r) {
            for (const auto& report : r) order.push_back(report.Files.at(0).Name);
        };
        worker.Read({Folder(dir), {Ask("held.jpg")}}, false);
        ASSERT_EQ(WaitForSingleObject(opens.holding, 10000), WAIT_OBJECT_0);
        worker.Read({Folder(dir), {Ask("later.jpg")}}, false);
        worker.Read({Folder(dir), {Ask("now.jpg")}}, true);
        EXPECT_EQ(worker.Pending(), 3u);
        SetEvent(opens.release);
        ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"held.jpg", "now.jpg", "later.jpg"}));

    order.clear();
    ResetEvent(opens.release);
    ResetEvent(opens.holding);
    {
        win32::DateWorker worker(opens.Opener());
        worker.Reported = [&](std::vector<display::DateReport>) { order.push_back("reported"); };
        worker.Read({Folder(dir), {Ask("held.jpg")}}, false);
        ASSERT_EQ(WaitForSingleObject(opens.holding, 10000), WAIT_OBJECT_0);
        for (int i = 0; i < 100; ++i) worker.Read({Folder(dir), {Ask("later.jpg")}}, false);
        SetEvent(opens.release);
    }
    testpump::Pump();  // whatever was posted went with the worker's window
    EXPECT_TRUE(order.empty());
}

}  // namespace
