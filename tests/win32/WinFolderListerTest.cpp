// The folder lister against real folders: one pass gives what a folder listing gives, in
// parts that come on the window thread from its message loop, never inside List, the last
// marked so; a listing abandoned gives nothing more, whether it was reading or waiting at
// the gate; a folder that cannot be read gives one empty last part.
#include "win32/platform/WinFolderLister.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowTesting.h"
#include "support/PictureWriter.h"
#include "support/TempDir.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/Utf8.h"
#include "win32/platform/WinFileSystem.h"

namespace {

using Names = std::vector<std::string>;
using Part = toolkit::FolderLister::Part;

// Everything a listing gave, part by part.
struct Received {
    toolkit::FolderListing all;
    std::vector<Part> parts;
    std::vector<DWORD> threads;
    bool Done() const { return !parts.empty() && parts.back() == Part::Last; }
    toolkit::FolderLister::Receive Into() {
        return [this](toolkit::FolderListing found, Part part) {
            all.Files.insert(all.Files.end(), found.Files.begin(), found.Files.end());
            all.Folders.insert(all.Folders.end(), found.Folders.begin(), found.Folders.end());
            parts.push_back(part);
            threads.push_back(GetCurrentThreadId());
        };
    }
};

Names Lines(const toolkit::FolderListing& listing) {
    Names lines;
    for (const std::string& f : listing.Files) lines.push_back("file " + f);
    for (const toolkit::FolderEntry& e : listing.Folders) lines.push_back("folder " + e.Name + (e.Hidden ? " hidden" : ""));
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct WinFolderListerTest : ::testing::Test {
    testsupport::TempDir temp{"lister"};
    std::string small, big;

    void SetUp() override {
        ASSERT_TRUE(temp.Ok());
        small = temp.File("small");
        big = temp.File("big");
        for (const std::string& d : {small, big, big + "\\Album", big + "\\Hidden", big + "\\Ünïcode"})
            ASSERT_TRUE(CreateDirectoryW(win32::Widen(d).c_str(), nullptr)) << d;
        ASSERT_TRUE(SetFileAttributesW(win32::Widen(big + "\\Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN));
        ASSERT_TRUE(testsupport::WriteBytes(small + "\\one.jpg", ""));
        // Several blocks of names.
        for (int i = 0; i < 1500; ++i) ASSERT_TRUE(testsupport::WriteBytes(big + "\\picture " + std::to_string(i) + ".jpg", ""));
    }
};

TEST_F(WinFolderListerTest, OnePassGivesTheFolderListingInPartsOnTheWindowThread) {
    win32::WinFolderLister lister;
    Received got;
    auto job = lister.List(big, got.Into());
    EXPECT_TRUE(got.parts.empty()) << "nothing comes inside List";
    ASSERT_TRUE(testpump::PumpUntil([&] { return got.Done(); }));
    EXPECT_EQ(Lines(got.all), Lines(win32::WinFileSystem().ListFolder(big)));
    EXPECT_EQ(std::count(got.parts.begin(), got.parts.end(), Part::Last), 1);
    for (DWORD thread : got.threads) EXPECT_EQ(thread, GetCurrentThreadId());

    Received none;
    auto missing = lister.List(temp.File("missing"), none.Into());
    ASSERT_TRUE(testpump::PumpUntil([&] { return none.Done(); }));
    EXPECT_EQ(none.parts, std::vector<Part>{Part::Last});
    EXPECT_TRUE(Lines(none.all).empty());
}

TEST_F(WinFolderListerTest, AListingAbandonedGivesNothingMoreWhetherAtTheGateOrReading) {
    const std::string name = "LumoraTestListingGate" + std::to_string(GetCurrentProcessId());
    win32::ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, win32::Widen(name).c_str()));
    ASSERT_TRUE(gate);
    win32::WinFolderLister lister(name);
    Received first, second;
    auto abandoned = lister.List(small, first.Into());  // the small folder would be done first
    auto kept = lister.List(big, second.Into());
    abandoned.reset();
    testpump::Pump();
    EXPECT_TRUE(second.parts.empty()) << "held at the gate";
    ASSERT_TRUE(SetEvent(gate.Get()));
    ASSERT_TRUE(testpump::PumpUntil([&] { return second.Done(); }));
    EXPECT_TRUE(first.parts.empty());
    EXPECT_EQ(Lines(second.all), Lines(win32::WinFileSystem().ListFolder(big)));

    // Abandoned after its first part: the listing that comes after it is all that arrives.
    Received partly, after;
    auto reading = lister.List(big, partly.Into());
    ASSERT_TRUE(testpump::PumpUntil([&] { return !partly.parts.empty(); }));
    const size_t parts = partly.parts.size();
    reading.reset();
    auto next = lister.List(small, after.Into());
    ASSERT_TRUE(testpump::PumpUntil([&] { return after.Done(); }));
    EXPECT_EQ(partly.parts.size(), parts);
    EXPECT_EQ(Lines(after.all), Names{"file one.jpg"});
}

TEST_F(WinFolderListerTest, TheListerGoesWhileAListingWaitsAtTheGate) {
    const std::string name = "LumoraTestListingGateGone" + std::to_string(GetCurrentProcessId());
    win32::ScopedHandle gate(CreateEventW(nullptr, TRUE, FALSE, win32::Widen(name).c_str()));
    ASSERT_TRUE(gate);
    Received got;
    std::unique_ptr<toolkit::FolderLister::Job> job;
    {
        win32::WinFolderLister lister(name);
        job = lister.List(big, got.Into());
    }
    ASSERT_TRUE(SetEvent(gate.Get()));
    testpump::Pump();
    EXPECT_TRUE(got.parts.empty());
    job.reset();  // kept past the lister: it has nothing left to abandon
}

}  // namespace
