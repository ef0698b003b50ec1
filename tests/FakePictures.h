// Pictures for the native tests: a path is a picture of the given pixel size, or no
// picture at all; and an image's binding that says when its picture has arrived.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Image.h"

struct FakePictures : toolkit::PictureSource {
    std::map<std::string, std::pair<int, int>> sizes;  // path -> width, height
    std::pair<int, int> otherSize{0, 0};  // when not {0,0}: any path not listed has this size
    int reads = 0;

    toolkit::PictureSize ReadSize(const std::string& path) override {
        ++reads;
        auto it = sizes.find(path);
        if (it != sizes.end()) return {it->second.first, it->second.second, {}};
        if (otherSize.first == 0) return {0, 0, "not a picture"};
        return {otherSize.first, otherSize.second, {}};
    }
};

// Stands where the window binding of an image would: the test says when the picture the
// image waits for has arrived, and sees every picture that could not be shown and why.
struct FakeImageBinding : toolkit::ControlPeer {
    toolkit::Image* image = nullptr;
    std::vector<std::string> failed;  // "path (reason)"

    void Attach(toolkit::Image& i) {
        image = &i;
        i.AttachPeer(this);
    }
    void StateChanged(toolkit::Control&, const toolkit::ChangeNotice& notice) override {
        if (notice.What == toolkit::Change::Picture && !image->HasPicture() && !image->FailedPath().empty())
            failed.push_back(image->FailedPath() + " (" + image->Failure() + ")");
    }
    void Arrive() { image->PictureArrived(); }
    // The picture on its way turns out not to decode.
    void Fail(const std::string& reason = "damaged") { image->PictureArrived(reason); }
};
