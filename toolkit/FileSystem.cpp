// Path joining, pattern matching and name order, shared by every file list.
#include "FileSystem.h"

#include <cstddef>

namespace toolkit {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Iterative wildcard match with backtracking on the last '*'.
bool WildMatch(const std::string& name, const std::string& pat) {
    size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' || Lower(pat[p]) == Lower(name[n]))) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

}  // namespace

bool OnlyInCloud(std::uint32_t attributes) {
    return (attributes & (FileAttribute::Offline | FileAttribute::RecallOnOpen | FileAttribute::RecallOnDataAccess)) != 0;
}

FolderListing FileSystem::ListFolder(const std::string& dir) {
    FolderListing listing;
    listing.Files = ListFiles(dir);
    for (std::string& name : ListDirectories(dir)) listing.Folders.push_back(FolderEntry{std::move(name)});
    return listing;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '\\') return dir + name;
    return dir + "\\" + name;
}

std::string PathRoot(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':') {
        const char letter = path[0];
        if ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))
            return path.substr(0, 2) + "\\";
    }
    if (path.rfind("\\\\", 0) == 0) {
        // \\server\share\: the second backslash after the leading pair ends the root.
        const size_t server = path.find('\\', 2);
        if (server == std::string::npos) return std::string();
        const size_t share = path.find('\\', server + 1);
        return share == std::string::npos ? path + "\\" : path.substr(0, share + 1);
    }
    return std::string();
}

bool MatchesPatternList(const std::string& name, const std::string& patterns) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos) end = patterns.size();
        std::string pat = patterns.substr(start, end - start);
        if (!pat.empty() && WildMatch(name, pat)) return true;
        start = end + 1;
    }
    return false;
}

bool StartsWithIgnoringCase(const std::string& text, const std::string& prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(text[i]) != Lower(prefix[i])) return false;
    return true;
}

bool NameLess(const std::string& a, const std::string& b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        char x = Lower(a[i]), y = Lower(b[i]);
        if (x != y) return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

}  // namespace toolkit
