// Middle shortening: the text cut into pieces (words, or characters when no word fits),
// then as many pieces kept from each end as fit, taken in turn from the start and the end.
#include "toolkit/Shortening.h"

#include <cstddef>
#include <vector>

namespace toolkit {

namespace {

bool EndsWord(char c) { return c == ' ' || c == '\\' || c == '/'; }

// The words of text, each with the blanks or separator that end it.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (std::size_t i = 0; i < text.size(); ++i) {
        word += text[i];
        // A run of blanks stays with the word before it.
        if (EndsWord(text[i]) && (i + 1 == text.size() || text[i + 1] != ' ')) {
            words.push_back(std::move(word));
            word.clear();
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

// The characters of text, each a whole UTF-8 sequence.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t n = 1;
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
        characters.push_back(text.substr(i, n));
        i += n;
    }
    return characters;
}

std::string Joined(const std::vector<std::string>& pieces, std::size_t head, std::size_t tail) {
    std::string out;
    for (std::size_t i = 0; i < head; ++i) out += pieces[i];
    out += Ellipsis;
    for (std::size_t i = pieces.size() - tail; i < pieces.size(); ++i) out += pieces[i];
    return out;
}

// The most pieces from either end that fit around the ellipsis, starting from head and
// tail, taken in turn from the start and the end while they fit.
std::string Widest(const std::vector<std::string>& pieces, std::size_t head, std::size_t tail,
                   const std::function<bool(const std::string&)>& fits) {
    for (bool grew = true; grew;) {
        grew = false;
        if (head + tail < pieces.size() && fits(Joined(pieces, head + 1, tail))) {
            ++head;
            grew = true;
        }
        if (head + tail < pieces.size() && fits(Joined(pieces, head, tail + 1))) {
            ++tail;
            grew = true;
        }
    }
    return Joined(pieces, head, tail);
}

}  // namespace

std::string ShortenInMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits) {
    if (fits(text)) return text;
    const std::vector<std::string> words = Words(text);
    if (words.size() > 1 && fits(Joined(words, 0, 1))) return Widest(words, 0, 1, fits);
    return Widest(Characters(text), 0, 0, fits);
}

}  // namespace toolkit
