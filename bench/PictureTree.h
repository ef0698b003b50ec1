// The tree the show's benchmarks run over: 100 000 small JPEGs in 5 000 folders, 50
// folders of 100 folders of 20 pictures, written once and kept for later runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "support/PictureWriter.h"
#include "win32/platform/Utf8.h"

namespace bench {

constexpr int kTreeTops = 50, kTreeSubs = 100, kTreePictures = 20;
constexpr int kTreeAll = kTreeTops * kTreeSubs * kTreePictures;

// Writes the tree under root, picture i (in the tree's order) of the bytes bytesOf(i)
// gives, unless the marker file of that name says the tree is there already.
inline bool WriteTree(const std::string& root, const std::string& marker,
                      const std::function<std::string(int)>& bytesOf) {
    const std::string done = root + "\\" + marker;
    if (GetFileAttributesW(win32::Widen(done).c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    CreateDirectoryW(win32::Widen(root).c_str(), nullptr);
    int i = 0;
    for (int t = 0; t < kTreeTops; ++t) {
        const std::string top = root + "\\folder " + std::to_string(t);
        CreateDirectoryW(win32::Widen(top).c_str(), nullptr);
        for (int s = 0; s < kTreeSubs; ++s) {
            const std::string sub = top + "\\trip " + std::to_string(s);
            CreateDirectoryW(win32::Widen(sub).c_str(), nullptr);
            for (int p = 0; p < kTreePictures; ++p, ++i)
                if (!testsupport::WriteBytes(sub + "\\IMG_" + std::to_string(1000 + p) + ".jpg", bytesOf(i))) return false;
        }
    }
    return testsupport::WriteBytes(done, std::to_string(kTreeAll) + " pictures\r\n");
}

}  // namespace bench
