// The settings storage against the real file system: missing, read-only, locked and
// large files, a directory in the file's place, ANSI, UTF-8 and UTF-16 text (kept by a
// save), saves that fail before or halfway through writing, the temporary file a killed
// save leaves, and writes made behind on the storage's thread.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "settings/Settings.h"
#include "support/TempDir.h"
#include "win32/platform/WinFileSystem.h"
#include "win32/platform/Scoped.h"
#include "win32/platform/WinSettingsStorage.h"
#include "win32/platform/Utf8.h"
#include "WindowTesting.h"

using win32::WinSettingsStorage;

namespace {

// Each test works in a fresh directory, removed with everything in it (read-only files too).
class SettingsFileTest : public ::testing::Test {
protected:
    // A fatal ASSERT in SetUp makes gtest skip the test body, so no test runs without a directory.
    // The path is kept wide for the direct Win32 calls; Path() narrows it to UTF-8 for the
    // storage.
    void SetUp() override {
        ASSERT_TRUE(temp_.Ok());
        dir_ = win32::Widen(temp_.Path());
    }

    std::wstring Full(const std::wstring& name) const { return dir_ + L"\\" + name; }
    std::string Path(const std::wstring& name = L"Lumora.ini") const { return win32::Narrow(Full(name)); }

    // Writes the bytes directly through Win32, so a test controls the encoding without help from
    // the storage it checks. CREATE_ALWAYS drops the old contents but fails on an existing
    // read-only file, so the attribute has to be cleared before a second Put. The handle shares
    // nothing and closes on return, which lets the storage open the file next. A failed ASSERT
    // here leaves just this helper: the test is marked failed but runs on.
    void Put(const std::string& bytes, const std::wstring& name = L"Lumora.ini") const {
        win32::ScopedFile f(CreateFileW(Full(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(f);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(f.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
        ASSERT_EQ(written, bytes.size());
    }

    // The file's whole text through the storage; nothing when it cannot be opened or read,
    // and reason then says why (empty: there is no file).
    std::optional<std::string> ReadAll(const std::string& path, std::string* reason = nullptr) {
        std::string why;
        std::unique_ptr<settings::TextStream> stream = storage_.OpenText(path, why);
        // Copied before the stream is looked at, so a missing file hands back the empty reason and
        // a refused one hands back its error text.
        if (reason) *reason = why;
        if (!stream) return std::nullopt;
        std::string text, piece;
        do {
            // A successful Read that yields an empty piece marks the end, while false marks an
            // error. An error midway discards the text gathered so far, so a caller cannot take a
            // partial file for a whole one.
            if (!stream->Read(piece, why)) {
                if (reason) *reason = why;
                return std::nullopt;
            }
            text += piece;
        } while (!piece.empty());
        return text;
    }

    // Reads the raw bytes past the storage, so a test sees the encoding really on disk. If the
    // file cannot be opened, the marker text stands in for the contents and makes a comparison
    // with expected bytes fail visibly.
    std::string Bytes(const std::wstring& name = L"Lumora.ini") const {
        win32::ScopedFile f(CreateFileW(Full(name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
        if (!f) return "<cannot open>";
        std::string out;
        char buf[65536];
        DWORD got = 0;
        while (ReadFile(f.Get(), buf, sizeof buf, &got, nullptr) && got > 0) out.append(buf, got);
        return out;
    }

    // The names in the directory: a failed save must leave no temporary file behind.
    std::vector<std::wstring> Names() const {
        // Names come in the order the system finds them, unsorted. That is enough here, because
        // the tests expect either one name or none. An empty directory still yields "." and "..",
        // hence the filter below.
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        win32::ScopedFind find(FindFirstFileW((dir_ + L"\\*").c_str(), &found));
        if (!find) return names;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") names.push_back(name);
        } while (FindNextFileW(find.Get(), &found));
        return names;
    }

    // Declared first and so destroyed last: the directory is removed after storage_ is gone.
    testsupport::TempDir temp_{"settings"};
    std::wstring dir_;
    WinSettingsStorage storage_;
};

const std::vector<std::wstring> kOnlyTheFile{L"Lumora.ini"};
// Mode "0001" is followed by one counted list, where SampleRecord's "0010" is written with two. It
// is a complete record as it stands, and it differs from the sample in mode, list and duration, so
// old and new contents cannot be confused.
const std::string kOld = "0001\r\n1\r\nC:\\old song.mp3\r\n1500\r\nTrue\r\nFalse\r\nTrue\r\n";

// The comma, the space and the quotes in the picture names must reach the file and come back
// unchanged, since a value ends at the line break and not at punctuation. The middle flag differs
// from its neighbours, so swapping it with either one shows in the bytes.
settings::Settings SampleRecord() {
    settings::Settings s;
    s.ModeCode = "0010";
    s.PictureList = {"C:\\Pics\\a, b.jpg", "C:\\Pics\\\"quoted\".gif"};
    s.SongList = {"D:\\Music\\one.mp3"};
    s.DurationText = "2500";
    s.JpgFlag = settings::Flag::On;
    s.GifFlag = settings::Flag::Off;
    s.BmpFlag = settings::Flag::On;
    return s;
}

TEST_F(SettingsFileTest, AMissingFileOrDirectoryReadsAsNoFile) {
    // The first path lacks the file, the second its directory too. Windows has separate error
    // codes for the two, and both have to come out as NoFile with no reason.
    for (const std::string& path : {Path(), Path(L"missing\\Lumora.ini")}) {
        std::string reason = "unchanged";
        EXPECT_FALSE(ReadAll(path, &reason)) << path;
        EXPECT_EQ(reason, "") << path;
        const settings::ReadResult r = settings::ReadSettings(storage_, path);
        EXPECT_EQ(r.Status, settings::SettingsStatus::NoFile) << path;
        EXPECT_EQ(r.Unreadable, "") << path;
    }
}

TEST_F(SettingsFileTest, ASaveIntoAMissingDirectoryFails) {
    const settings::WriteResult saved = settings::WriteSettings(storage_, Path(L"missing\\Lumora.ini"), SampleRecord());
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason, win32::ErrorText(ERROR_PATH_NOT_FOUND));
    // The failed save must not create the missing directory on its way, nor leave a temporary file
    // in the parent.
    EXPECT_TRUE(Names().empty());
}

TEST_F(SettingsFileTest, ASaveReplacesTheFileWholeAndReadsBack) {
    Put(kOld + std::string(5000, 'x'));  // longer than what replaces it
    ASSERT_TRUE(settings::WriteSettings(storage_, Path(), SampleRecord()));
    // Pins the layout byte for byte: the mode, then each list as its count followed by one name
    // per line, then the duration and the three flags as True or False, with CRLF after every
    // value. If the old file were overwritten in place without being cut, its run of x would still
    // follow the last flag.
    EXPECT_EQ(Bytes(),
              "0010\r\n2\r\nC:\\Pics\\a, b.jpg\r\nC:\\Pics\\\"quoted\".gif\r\n1\r\nD:\\Music\\one.mp3\r\n"
              "2500\r\nTrue\r\nFalse\r\nTrue\r\n");
    EXPECT_EQ(Names(), kOnlyTheFile);
    const settings::ReadResult r = settings::ReadSettings(storage_, Path());
    EXPECT_EQ(r.Status, settings::SettingsStatus::Complete);
    EXPECT_EQ(r.Record.PictureList, SampleRecord().PictureList);
    EXPECT_EQ(r.Record.SongList, SampleRecord().SongList);
}

TEST_F(SettingsFileTest, AReadOnlyFileIsKeptByteForByte) {
    Put(kOld);
    ASSERT_TRUE(SetFileAttributesW(Full(L"Lumora.ini").c_str(), FILE_ATTRIBUTE_READONLY));
    const settings::WriteResult saved = settings::WriteSettings(storage_, Path(), SampleRecord());
    EXPECT_FALSE(saved);
    // The read-only case has its own sentence rather than ErrorText, so the user learns the cause
    // and not a bare access error.
    EXPECT_EQ(saved.Reason, "The file is read-only.");
    EXPECT_EQ(Bytes(), kOld);
    EXPECT_EQ(Names(), kOnlyTheFile);
    EXPECT_EQ(settings::ReadSettings(storage_, Path()).Status, settings::SettingsStatus::Complete);
}

TEST_F(SettingsFileTest, AFileLockedByAnotherHandleNeitherReadsNorIsReplaced) {
    Put(kOld);
    {
        // A share mode of 0 makes other attempts to open the file fail with a sharing violation
        // while this handle lives. The inner scope closes it before Bytes() below, which would
        // otherwise return its "<cannot open>" marker.
        win32::ScopedFile lock(CreateFileW(Full(L"Lumora.ini").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(lock);
        const settings::ReadResult r = settings::ReadSettings(storage_, Path());
        // The status is the same as for a missing file; the non-empty Unreadable is what tells a
        // caller that a file is there but could not be read.
        EXPECT_EQ(r.Status, settings::SettingsStatus::NoFile);
        EXPECT_EQ(r.Unreadable, win32::ErrorText(ERROR_SHARING_VIOLATION));
        const settings::WriteResult saved = settings::WriteSettings(storage_, Path(), SampleRecord());
        EXPECT_FALSE(saved);
        // Windows reports the lock as a sharing violation, Wine 8 as access denied.
        EXPECT_THAT(saved.Reason, ::testing::AnyOf(win32::ErrorText(ERROR_SHARING_VIOLATION),
                                                   win32::ErrorText(ERROR_ACCESS_DENIED)));
    }
    EXPECT_EQ(Bytes(), kOld);
    EXPECT_EQ(Names(), kOnlyTheFile);
}

TEST_F(SettingsFileTest, ADirectoryInTheFilesPlaceIsNoFileAndStays) {
    ASSERT_TRUE(CreateDirectoryW(Full(L"Lumora.ini").c_str(), nullptr));
    const settings::ReadResult r = settings::ReadSettings(storage_, Path());
    EXPECT_EQ(r.Status, settings::SettingsStatus::NoFile);
    // Reading treats the directory like a missing file, with no reason given, whereas saving over
    // it reports access denied.
    EXPECT_EQ(r.Unreadable, "");
    const settings::WriteResult saved = settings::WriteSettings(storage_, Path(), SampleRecord());
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason, win32::ErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Names(), kOnlyTheFile);
    // INVALID_FILE_ATTRIBUTES has every bit set, so this check would also hold for a missing
    // entry. It counts because Names() has just shown that the entry is still there.
    EXPECT_TRUE(GetFileAttributesW(Full(L"Lumora.ini").c_str()) & FILE_ATTRIBUTE_DIRECTORY);
}

// Fails after writing the first half of the bytes to the temporary file.
class HalfWritingStorage : public WinSettingsStorage {
protected:
    bool WriteBytes(void* file, const char* data, std::size_t size) override {
        // The sample record comes to 95 bytes, so if it is handed over in one call, 47 of them
        // reach the file. The base call's result is ignored because this write fails in either
        // case.
        WinSettingsStorage::WriteBytes(file, data, size / 2);
        // Set after the base call, which may change the last error itself. The test expects the
        // save to report this code's text as its reason.
        SetLastError(ERROR_DISK_FULL);
        return false;
    }
};

TEST_F(SettingsFileTest, ASaveThatFailsHalfwayKeepsTheOldFileAndNoTemporaryFile) {
    Put(kOld);
    HalfWritingStorage failing;
    const settings::WriteResult saved = settings::WriteSettings(failing, Path(), SampleRecord());
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason, win32::ErrorText(ERROR_DISK_FULL));
    EXPECT_EQ(Bytes(), kOld);
    EXPECT_EQ(Names(), kOnlyTheFile);
}

// Holds every write in its first bytes until the test lets it go.
class HeldWritingStorage : public WinSettingsStorage {
public:
    win32::ScopedHandle release{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::atomic<int> writes{0};
    std::atomic<DWORD> thread{0};  // where the last write was made

protected:
    bool WriteBytes(void* file, const char* data, std::size_t size) override {
        thread = GetCurrentThreadId();
        ++writes;
        WaitForSingleObject(release.Get(), 10000);
        return WinSettingsStorage::WriteBytes(file, data, size);
    }
};

// A write behind is made on the storage's own thread, with the text made there; a newer
// one of the same file replaces one still waiting, and WriteText waits for one under way,
// so that the last write stands.
TEST_F(SettingsFileTest, AWriteBehindIsMadeOnTheStoragesThreadAndTheLastWriteStands) {
    HeldWritingStorage storage;
    const std::string path = Path(L"Lumora.state");
    std::atomic<DWORD> madeOn{0};
    storage.WriteTextBehind(path, [&] {
        madeOn = GetCurrentThreadId();
        return std::string("first\r\n");
    });
    ASSERT_TRUE(testpump::PumpUntil([&] { return storage.writes == 1; }));
    EXPECT_NE(madeOn, GetCurrentThreadId());
    EXPECT_EQ(storage.thread, madeOn);
    storage.WriteTextBehind(path, [] { return std::string("dropped\r\n"); });
    storage.WriteTextBehind(path, [] { return std::string("second\r\n"); });
    SetEvent(storage.release.Get());
    // Its size tells the second write is in place; opening the file meanwhile would stand
    // in the way of the storage replacing it. The replace itself holds the file for a
    // moment after its size shows (a handle with delete access that a reader who shares no
    // deletion cannot pass), so the text is waited for too.
    ASSERT_TRUE(testpump::PumpUntil([&] {
        WIN32_FILE_ATTRIBUTE_DATA data;
        return GetFileAttributesExW(Full(L"Lumora.state").c_str(), GetFileExInfoStandard, &data) &&
               data.nFileSizeLow == std::string("second\r\n").size();
    }));
    EXPECT_TRUE(testpump::PumpUntil([&] { return Bytes(L"Lumora.state") == "second\r\n"; }))
        << Bytes(L"Lumora.state");
    EXPECT_EQ(storage.writes, 2);

    ResetEvent(storage.release.Get());
    storage.WriteTextBehind(path, [] { return std::string("behind\r\n"); });
    ASSERT_TRUE(testpump::PumpUntil([&] { return storage.writes == 3; }));
    std::thread last([&] { EXPECT_TRUE(storage.WriteText(path, "last\r\n")); });
    SetEvent(storage.release.Get());
    last.join();
    EXPECT_EQ(Bytes(L"Lumora.state"), "last\r\n");
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Lumora.state"});
}

// Expectations for ANSI bytes assume the Western code page, Wine's default.
bool WesternAnsi() { return GetACP() == 1252; }

TEST_F(SettingsFileTest, DecodesUtf8OrTheAnsiCodePage) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
        bool ansi;  // the bytes are read through the ANSI code page
    };
    // The byte-order mark is a literal of its own because a hex escape swallows the hex digits
    // after it: "\xBF1000" would be one escape. The NUL case passes its length, since a plain C
    // string would end at the NUL. In the last case C3 opens a two-byte sequence but E9 cannot
    // continue it, so all three bytes go through the code page and become the UTF-8 for U+00C3,
    // U+00E9 and U+00FF.
    const Case cases[] = {
        {"ASCII", "1000\r\nC:\\Pics\r\n", "1000\r\nC:\\Pics\r\n", false},
        {"valid UTF-8 as it stands", "C:\\caf\xC3\xA9\\\xE6\x97\xA5.jpg\r\n",
         "C:\\caf\xC3\xA9\\\xE6\x97\xA5.jpg\r\n", false},
        {"a UTF-8 byte-order mark is dropped", "\xEF\xBB\xBF" "1000\r\n", "1000\r\n", false},
        {"NUL bytes are kept", std::string("a\0b\r\n", 5), std::string("a\0b\r\n", 5), false},
        {"an ANSI writer's e acute", "C:\\caf\xE9\r\n", "C:\\caf\xC3\xA9\r\n", true},
        {"ANSI bytes that are broken UTF-8", "\xC3\xE9\xFF\r\n", "\xC3\x83\xC3\xA9\xC3\xBF\r\n", true},
    };
    for (const auto& c : cases) {
        // Skips just the cases that need code page 1252; the ASCII and UTF-8 ones hold on any
        // system.
        if (c.ansi && !WesternAnsi()) continue;
        Put(c.bytes);
        EXPECT_EQ(ReadAll(Path()), c.text) << c.name;
    }
}

// UTF-16 bytes of a text of ASCII and the characters given, little-endian.
std::string Utf16Le(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

std::string Swapped(std::string bytes) {
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    return bytes;
}

TEST_F(SettingsFileTest, ReadsUtf16WithItsMarkAsTheTextItIs) {
    // What Notepad saves as "Unicode": a mark, then two bytes a character.
    const std::wstring text = L"0010\r\n1\r\nC:\\caf\u00E9\\\u65E5\U0001F600.jpg\r\n0\r\n2500\r\nTrue\r\nFalse\r\nTrue\r\n";
    const std::string utf8 = win32::Narrow(text);
    // A character cut by the end of the reader's first block of 1 MiB: the pair of surrogates
    // of U+1F600 starts at its last two bytes.
    const std::wstring longLine = L"0001\r\n0\r\n" + std::wstring((1 << 19) - 11, L'1') + L"\U0001F600\r\nTrue\r\nTrue\r\nTrue\r\n";
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const std::string mark = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        auto bytes = [&](const std::wstring& t) { return mark + (bigEndian ? Swapped(Utf16Le(t)) : Utf16Le(t)); };
        Put(bytes(text));
        EXPECT_EQ(ReadAll(Path()), utf8);
        const settings::ReadResult r = settings::ReadSettings(storage_, Path());
        EXPECT_EQ(r.Status, settings::SettingsStatus::Complete);
        EXPECT_EQ(r.Record.PictureList, std::vector<std::string>{win32::Narrow(L"C:\\caf\u00E9\\\u65E5\U0001F600.jpg")});
        EXPECT_EQ(r.Record.DurationText, "2500");

        Put(bytes(longLine));
        EXPECT_EQ(ReadAll(Path()), win32::Narrow(longLine));

        // Bytes that are no UTF-16 make the file one that cannot be read, with the reason.
        for (const std::string& broken : {bytes(L"0001\r\n") + "x", bytes(L"0001\r\n\xD83D")}) {
            Put(broken);
            const settings::ReadResult bad = settings::ReadSettings(storage_, Path());
            EXPECT_EQ(bad.Status, settings::SettingsStatus::NoFile);
            EXPECT_EQ(bad.Unreadable, "It is marked as UTF-16 text but holds bytes that are not.");
        }
    }
}

TEST_F(SettingsFileTest, ASaveKeepsTheEncodingOfAFileWithAMark) {
    const std::string text = "1000\r\nC:\\caf\xC3\xA9\r\n0\r\n100\r\nTrue\r\nTrue\r\nTrue\r\n";
    const std::string utf16le = Utf16Le(win32::Widen(text));
    const struct {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"UTF-16, little-endian", "\xFF\xFE" + Utf16Le(L"0001\r\n"), "\xFF\xFE" + utf16le},
        {"UTF-16, big-endian", "\xFE\xFF" + Swapped(Utf16Le(L"0001\r\n")), "\xFE\xFF" + Swapped(utf16le)},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" "0001\r\n", "\xEF\xBB\xBF" + text},
    };
    for (const auto& c : cases) {
        Put(c.before);
        ASSERT_TRUE(storage_.WriteText(Path(), text)) << c.name;
        EXPECT_EQ(Bytes(), c.after) << c.name;
        EXPECT_EQ(ReadAll(Path()), text) << c.name;
        EXPECT_EQ(Names(), kOnlyTheFile) << c.name;
    }
}

TEST_F(SettingsFileTest, WritesAnsiWhenItHoldsEveryCharacterOtherwiseUtf8) {
    if (!WesternAnsi()) GTEST_SKIP() << "ANSI code page " << GetACP();
    struct Case {
        const char* name;
        std::string text;
        std::string bytes;
    };
    // A lone E9 reads back correctly because in UTF-8 it would open a three-byte sequence, and the
    // CR after it cannot continue one, so the reader turns to the code page. In the fourth case
    // the omega is missing from 1252, and the e acute on the line before is therefore stored as C3
    // A9 instead of E9.
    const Case cases[] = {
        {"ASCII", "C:\\Pics\r\n", "C:\\Pics\r\n"},
        {"e acute fits the code page", "C:\\caf\xC3\xA9\r\n", "C:\\caf\xE9\r\n"},
        {"CJK does not: UTF-8", "C:\\\xE6\x97\xA5\xE6\x9C\xAC\r\n", "C:\\\xE6\x97\xA5\xE6\x9C\xAC\r\n"},
        {"one character the code page lacks makes the whole file UTF-8",
         "C:\\caf\xC3\xA9\r\nC:\\\xCE\xA9\r\n", "C:\\caf\xC3\xA9\r\nC:\\\xCE\xA9\r\n"},
        // In ANSI these would be the bytes C3 A9, which read back as UTF-8 e acute.
        {"ANSI bytes that would read as UTF-8", "C:\\\xC3\x83\xC2\xA9\r\n", "C:\\\xC3\x83\xC2\xA9\r\n"},
    };
    for (const auto& c : cases) {
        // Calls the storage directly, without the record layout, so the texts need not be valid
        // settings. The read-back below checks that the reader detects the encoding the writer
        // chose.
        ASSERT_TRUE(storage_.WriteText(Path(), c.text)) << c.name;
        EXPECT_EQ(Bytes(), c.bytes) << c.name;
        EXPECT_EQ(ReadAll(Path()), c.text) << c.name;
    }
}

TEST_F(SettingsFileTest, ReadsAndWritesAFileOfAnySizeWhole) {
    // 400,000 pictures of a usual path length: some 22 MB.
    settings::Settings big = SampleRecord();
    big.PictureList.clear();
    // Counting from 1000000 keeps the number at seven digits. Each line is then 54 characters and
    // a CRLF, 56 bytes, which gives 22,400,000 bytes for the pictures alone, above the 20,971,520
    // checked below.
    for (int i = 0; i < 400000; ++i)
        big.PictureList.push_back("C:\\Users\\Someone\\Pictures\\Holiday 2019\\IMG_" + std::to_string(1000000 + i) + ".jpg");
    ASSERT_TRUE(settings::WriteSettings(storage_, Path(), big));
    EXPECT_GT(Bytes().size(), 20u << 20);
    settings::ReadResult r = settings::ReadSettings(storage_, Path());
    EXPECT_EQ(r.Status, settings::SettingsStatus::Complete);
    EXPECT_EQ(r.Record.PictureList, big.PictureList);
    EXPECT_EQ(r.Record.SongList, big.SongList);
    EXPECT_EQ(r.Record.BmpFlag, settings::Flag::On);

    // A single 50 MB line of NUL bytes is one value: no mode code, and the song count missing.
    {
        win32::ScopedFile f(CreateFileW(Full(L"Lumora.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(f);
        LARGE_INTEGER size;
        size.QuadPart = 50LL << 20;
        // Moving the pointer and setting the end of file there makes the 52,428,800 bytes without
        // a buffer of that size. The handle shares nothing, so the block has to close it before
        // ReadSettings.
        ASSERT_TRUE(SetFilePointerEx(f.Get(), size, nullptr, FILE_BEGIN));
        ASSERT_TRUE(SetEndOfFile(f.Get()));
    }
    r = settings::ReadSettings(storage_, Path());
    EXPECT_EQ(r.Status, settings::SettingsStatus::Truncated);
    EXPECT_EQ(r.StoppedAt, settings::SettingsField::SongList);
    EXPECT_EQ(r.Record.ModeCode, "");
}

TEST_F(SettingsFileTest, TellsTheEncodingFromTheWholeFileAcrossItsBlocks) {
    if (!WesternAnsi()) GTEST_SKIP() << "ANSI code page " << GetACP();
    // Lines enough to fill more than two of the reader's 1 MiB blocks.
    const std::string filler = std::string(3 << 20, 'x') + "\r\n";
    // In the first case C3 is byte 1,048,576, the last of the first block, and A9 opens the
    // second, so a check made block by block would call both invalid. In the second case the
    // deciding E9 comes more than 3 MiB in, yet it changes how the C3 A9 near the start is read,
    // so the encoding must be settled before any text is handed out. In the last case nothing
    // follows the C3, which makes it ANSI.
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"an e acute in UTF-8 cut by the end of the first block",
         std::string((1 << 20) - 1, 'a') + "\xC3\xA9\r\n" + filler,
         std::string((1 << 20) - 1, 'a') + "\xC3\xA9\r\n" + filler},
        {"UTF-8 at the start, an ANSI byte after the first block: all of it is ANSI",
         "C:\\\xC3\xA9\r\n" + filler + "C:\\caf\xE9\r\n",
         "C:\\\xC3\x83\xC2\xA9\r\n" + filler + "C:\\caf\xC3\xA9\r\n"},
        {"ANSI lines longer than a block", "\xE9" + filler + "\xE9" + filler + "\xE9",
         "\xC3\xA9" + filler + "\xC3\xA9" + filler + "\xC3\xA9"},
        {"a lead byte as the very last byte", filler + "\xC3", filler + "\xC3\x83"},
    };
    for (const Case& c : cases) {
        Put(c.bytes);
        const std::optional<std::string> text = ReadAll(Path());
        ASSERT_TRUE(text) << c.name;
        // Compares inside EXPECT_TRUE and prints just the sizes, because EXPECT_EQ would dump
        // megabytes of text on a mismatch.
        EXPECT_TRUE(*text == c.text) << c.name << ": " << text->size() << " bytes, not " << c.text.size();
    }
}

// Fails its nth read of the file, as a damaged disk would.
class FailingReadStorage : public WinSettingsStorage {
public:
    explicit FailingReadStorage(int failAt) : failAt_(failAt) {}

protected:
    bool ReadBytes(void* file, char* data, std::size_t size, std::size_t& got) override {
        // Counts from 1 across both passes over the file, so a failAt of 0 matches no read and the
        // storage works normally. The counter is not reset, so each failure point needs a fresh
        // object.
        if (++reads_ == failAt_) {
            SetLastError(ERROR_CRC);
            return false;
        }
        return WinSettingsStorage::ReadBytes(file, data, size, got);
    }

private:
    int failAt_, reads_ = 0;
};

TEST_F(SettingsFileTest, AReadErrorMakesTheFileUnreadableWithTheSystemsWords) {
    // Four blocks and the end: the file is read through once to tell its encoding, then
    // again for its lines.
    Put("0001\r\n0\r\n" + std::string(3 << 20, '1') + "\r\nTrue\r\nTrue\r\nTrue\r\n");
    // The file is 3,145,757 bytes: three full blocks, one of 29 bytes, then the read that finds
    // the end, five reads a pass. Reads 1 and 3 thus fail while the encoding is being told, 6 and
    // 8 while the lines are being read. By read 8 the mode and the count have already arrived, and
    // the result must still be NoFile, not a truncated record.
    for (int failAt : {1, 3, 6, 8}) {
        FailingReadStorage failing(failAt);
        const settings::ReadResult r = settings::ReadSettings(failing, Path());
        EXPECT_EQ(r.Status, settings::SettingsStatus::NoFile) << failAt;
        EXPECT_EQ(r.Unreadable, win32::ErrorText(ERROR_CRC)) << failAt;
        EXPECT_TRUE(r.Record.DurationText.empty()) << failAt;
    }
    FailingReadStorage sound(0);
    EXPECT_EQ(settings::ReadSettings(sound, Path()).Status, settings::SettingsStatus::Complete);
}

TEST_F(SettingsFileTest, TheTemporaryFileOfAKilledSaveIsRemovedByTheNextSave) {
    struct Case {
        const char* name;
        bool readOnly;  // the next save fails
    } cases[] = {{"a save that goes through", false}, {"a save that fails", true}};
    for (const Case& c : cases) {
        Put(kOld);
        // Set after Put(kOld), which could not open a read-only file for writing.
        SetFileAttributesW(Full(L"Lumora.ini").c_str(), c.readOnly ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL);
        // This has to be the name the storage gives its own temporary file, or the next save would
        // not touch it and Names() would list two files.
        Put("0010\r\n2\r\nC:\\Pics\\a, b.j", L"Lumora.ini.tmp");  // cut off halfway
        const settings::WriteResult saved = settings::WriteSettings(storage_, Path(), SampleRecord());
        EXPECT_EQ(static_cast<bool>(saved), !c.readOnly) << c.name;
        EXPECT_EQ(Names(), kOnlyTheFile) << c.name;
        // The old bytes must survive exactly when the save fails, so one comparison covers both
        // cases.
        EXPECT_EQ(Bytes() == kOld, c.readOnly) << c.name;
        // Makes the file writable again, so that a Put in a following round could replace it.
        SetFileAttributesW(Full(L"Lumora.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
