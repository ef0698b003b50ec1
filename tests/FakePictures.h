// Picture sizes for the native tests: a path is a picture of the given pixel size, or
// no picture at all.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "toolkit/Image.h"

struct FakePictures : toolkit::PictureSource {
    std::map<std::string, std::pair<int, int>> sizes;  // path -> width, height
    std::pair<int, int> otherSize{0, 0};  // when not {0,0}: any path not listed has this size
    int reads = 0;

    bool ReadSize(const std::string& path, int& width, int& height) override {
        ++reads;
        auto it = sizes.find(path);
        if (it != sizes.end()) {
            width = it->second.first;
            height = it->second.second;
            return true;
        }
        if (otherSize.first == 0) return false;
        width = otherSize.first;
        height = otherSize.second;
        return true;
    }
};
