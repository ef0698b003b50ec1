// A text too long for its box shortened in its middle: whole words kept from each end
// around "...", a path keeping its drive and its file name, a word cut only when the last
// one alone cannot fit, and never a character's bytes apart.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/Shortening.h"

namespace {

// A box as wide as width characters of one width each (a UTF-8 sequence counting once).
auto Box(std::size_t width) {
    return [width](const std::string& s) {
        std::size_t n = 0;
        for (unsigned char c : s) n += (c & 0xC0) != 0x80;
        return n <= width;
    };
}

const std::string kPath = "NAME:  C:\\Pictures\\Holidays\\Summer 2019\\beach.jpg";

TEST(ToolkitShortening, KeepsWholeWordsFromBothEndsAroundTheEllipsis) {
    const struct {
        std::string text;
        std::size_t width;
        std::string shortened;
    } cases[] = {
        {kPath, kPath.size(), kPath},  // fits: as it stands
        {kPath, 30, "NAME:  C:\\...2019\\beach.jpg"},
        {kPath, 40, "NAME:  C:\\...Summer 2019\\beach.jpg"},
        {kPath, 19, "NAME:  ...beach.jpg"},
        {kPath, 12, "...beach.jpg"},
        {"beach.jpg", 5, "b...g"},              // one word: cut in its middle
        {kPath, 11, "NAME....jpg"},             // the last word alone does not fit
        {"été à la plage.jpg", 10, "été ...jpg"},  // characters, not bytes
        {"été", 2, "..."},
        {"a b", 0, "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.width));
        EXPECT_EQ(toolkit::ShortenInMiddle(c.text, Box(c.width)), c.shortened);
    }
}

// At every width from the ellipsis's up: the result fits, and is a run of whole words from
// the start and one from the end of the text around the ellipsis.
TEST(ToolkitShortening, NeverCutsAWordWhileTheLastOneFits) {
    for (std::size_t width = 12; width <= kPath.size(); ++width) {
        SCOPED_TRACE(width);
        const std::string s = toolkit::ShortenInMiddle(kPath, Box(width));
        EXPECT_TRUE(Box(width)(s)) << s;
        if (s == kPath) continue;
        const std::size_t at = s.find(toolkit::Ellipsis);
        ASSERT_NE(at, std::string::npos) << s;
        const std::string head = s.substr(0, at), tail = s.substr(at + 3);
        EXPECT_EQ(kPath.compare(0, head.size(), head), 0) << s;
        EXPECT_EQ(kPath.compare(kPath.size() - tail.size(), tail.size(), tail), 0) << s;
        auto boundary = [](char before) { return before == ' ' || before == '\\'; };
        if (!head.empty()) {
            EXPECT_TRUE(boundary(head.back())) << s;
        }
        EXPECT_TRUE(boundary(kPath[kPath.size() - tail.size() - 1])) << s;
    }
}

}  // namespace
