// The show's dates as a user sees them (ShowWatch.h): the caption of the name and date
// writes a photo's date as the prefix's locale writes a long date, and nothing after the
// name of a picture without one; On This Day starts with the photo taken on today's month
// and day in an earlier year. The photos are written by the test with an EXIF date.
#include <gtest/gtest.h>

#include <set>

#include "ShowWatch.h"
#include "tests/support/JpegWriter.h"

using namespace showwatch;

namespace {

// A solid JPEG with its EXIF date taken ("YYYY:MM:DD HH:MM:SS"), or none when empty.
bool WriteJpeg(const std::string& path, int width, int height, std::uint32_t rgb, const std::string& taken) {
    testsupport::JpegOptions options;
    options.dateTaken = taken;
    return testsupport::WriteBytes(
        path, testsupport::EncodeJpeg(width, height, std::vector<std::uint32_t>(std::size_t(width) * height, rgb), options));
}

// The day as the system writes a long date for the user, as the show does.
std::string LongDate(int year, int month, int day) {
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year), date.wMonth = static_cast<WORD>(month), date.wDay = static_cast<WORD>(day);
    wchar_t text[128];
    const int n = GetDateFormatEx(LOCALE_NAME_USER_DEFAULT, DATE_LONGDATE, &date, nullptr, text, 128, nullptr);
    return n > 1 ? win32::Narrow(text, n - 1) : std::string();
}

std::vector<std::uint32_t> CaptionBox(const Capture& shot) {
    std::vector<std::uint32_t> pixels;
    for (int y = kCaptionBox.top; y < kCaptionBox.bottom; ++y)
        for (int x = kCaptionBox.left; x < kCaptionBox.right; ++x) pixels.push_back(shot.Pixel(x, y));
    return pixels;
}

using LumoraDates = LumoraShow;

// A dated photo's caption is drawn exactly as that of a picture without a date whose file
// name is the dated one's name, two blanks and the date: the date as the locale writes it,
// and nothing after the undated one's name.
TEST_F(LumoraDates, TheCaptionOfTheNameAndDateWritesThePhotosDateInTheLocalesLongFormat) {
    const std::string date = LongDate(2015, 3, 14);
    ASSERT_FALSE(date.empty());
    const std::string named = "d.jpg  " + date;
    if (named.find_first_of("\\/:*?\"<>|") != std::string::npos) GTEST_SKIP() << "no file can be named " << named;
    constexpr std::uint32_t kRed = 0xE00000, kBlue = 0x2040E0;
    MakeDirectory(Path("a"));
    MakeDirectory(Path("b"));
    const std::string dated = Path("a\\d.jpg"), undated = Path("b\\" + named);
    ASSERT_TRUE(WriteJpeg(dated, 300, 200, kRed, "2015:03:14 10:20:30"));
    ASSERT_TRUE(WriteJpeg(undated, 300, 200, kBlue, ""));
    names[kRed] = "dated";
    names[kBlue] = "undated";
    ASSERT_TRUE(Start({"0010", "2", dated, undated, "0", "1200", "True", "True", "True", "Caption=NameAndDate"}));

    std::map<std::string, std::set<std::vector<std::uint32_t>>> captions;  // by picture, each caption seen
    auto same = [&] {
        for (const auto& c : captions["dated"])
            if (captions["undated"].count(c)) return true;
        return false;
    };
    const bool met = WaitUntil(
        [&] {
            if (!program->Running()) return true;
            const Capture shot = CaptureScreen();
            const std::string label = Label(shot);
            if ((label == "dated" || label == "undated") && CaptionPixels(shot) > 20)
                captions[label].insert(CaptionBox(shot));
            if (same()) return true;
            std::this_thread::sleep_for(60ms);
            return false;
        },
        30s);
    EXPECT_TRUE(met && same()) << "the dated photo's caption was never \"" << named << "\" ("
                               << captions["dated"].size() << " and " << captions["undated"].size()
                               << " captions seen) " << program->Describe();
    EXPECT_TRUE(program->Running()) << program->Describe();
}

// A first show learns the dates; the next one begins with the photo taken on today's month
// and day three years ago, not with the first picture by name.
TEST_F(LumoraDates, OnThisDayStartsWithThePhotoTakenOnThisDayInAnEarlierYear) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    // Three years back, or four from a 29 February.
    const int year = now.wYear - (now.wMonth == 2 && now.wDay == 29 ? 4 : 3);
    char taken[32], other[32];
    std::snprintf(taken, sizeof taken, "%04d:%02d:%02d 09:15:00", year, now.wMonth, now.wDay);
    std::snprintf(other, sizeof other, "%04d:%02d:10 09:15:00", year, now.wMonth % 12 + 1);
    constexpr std::uint32_t kGreen = 0x00C000, kBlue = 0x2040E0, kRed = 0xE00000;
    const std::string pics = Path("pics");
    MakeDirectory(pics);
    ASSERT_TRUE(WriteJpeg(pics + "\\a.jpg", 300, 200, kGreen, other));
    ASSERT_TRUE(WriteJpeg(pics + "\\b.jpg", 300, 200, kBlue, ""));
    ASSERT_TRUE(WriteJpeg(pics + "\\z.jpg", 300, 200, kRed, taken));
    names = {{kGreen, "a.jpg"}, {kBlue, "b.jpg"}, {kRed, "z.jpg"}};
    const std::vector<std::string> settings = {"1000", pics, "0", "700", "True", "True", "True", "OnThisDay=True"};

    // The first show starts before any date is known; the photo of this day comes once its
    // date is read.
    ASSERT_TRUE(Start(settings));
    const std::vector<std::string> first = Watch({"a.jpg", "b.jpg", "z.jpg"}, 20s);
    EXPECT_NE(std::find(first.begin(), first.end(), "z.jpg"), first.end()) << Join(first);
    ASSERT_TRUE(EndShow());
    ASSERT_FALSE(testsupport::ReadBytes(Path("prog\\Lumora.dates")).empty()) << "no index written";

    ASSERT_TRUE(Start(settings));
    const std::vector<std::string> next = Watch({"z.jpg"}, 20s);
    ASSERT_FALSE(next.empty()) << program->Describe();
    EXPECT_EQ(next[0], "z.jpg") << Join(next);
    EXPECT_TRUE(EndShow());
}

}  // namespace
