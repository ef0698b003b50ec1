// Pictures for the native tests: a path is a picture of the given pixel size, or no
// picture at all; and an image's binding that reads a loaded picture's size (at once, or
// when the test lets the read it holds go on) and says when its picture has arrived.
#pragma once

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/Image.h"

struct FakePictures : toolkit::PictureSource {
    std::map<std::string, std::pair<int, int>> sizes;  // path -> width, height
    std::pair<int, int> otherSize{0, 0};  // when not {0,0}: any path not listed has this size
    int reads = 0;
    std::vector<std::string> readPaths;  // every path read, in order

    toolkit::PictureSize ReadSize(const std::string& path) override {
        ++reads;
        readPaths.push_back(path);
        auto it = sizes.find(path);
        if (it != sizes.end()) return {it->second.first, it->second.second, {}};
        if (otherSize.first == 0) return {0, 0, "not a picture"};
        return {otherSize.first, otherSize.second, {}};
    }
};

// Stands where the window binding of an image would: the size of a picture loaded in the
// background comes from sizes, at once or, while holdSizes is set, when the test answers;
// the test says when the picture the image waits for has arrived, and sees every picture
// that could not be shown and why. While the image names a picture after the next one,
// the headers of both are read ahead, at once or, while holdAhead is set, when the test
// lets them go on; what it has read it knows.
struct FakeImageBinding : toolkit::ControlPeer, toolkit::KnownSizes {
    toolkit::Image* image = nullptr;
    toolkit::PictureSource* sizes = nullptr;
    bool holdSizes = false;
    bool holdAhead = false;
    std::vector<std::string> sizesRead;  // every path whose size was asked for
    std::vector<std::string> failed;     // "path (reason)"
    std::vector<std::string> heldAhead;  // headers to read ahead, held
    std::map<std::string, toolkit::PictureSize> known;

    void Attach(toolkit::Image& i, toolkit::PictureSource& source) {
        image = &i;
        sizes = &source;
        i.AttachPeer(this);
    }
    void StateChanged(toolkit::Control&, const toolkit::ChangeNotice& notice) override {
        if (notice.What == toolkit::Change::NextPicture && !image->PictureAfterPath().empty()) {
            for (const std::string& path : {image->NextPicturePath(), image->PictureAfterPath()})
                if (!path.empty() && !known.count(path) &&
                    std::find(heldAhead.begin(), heldAhead.end(), path) == heldAhead.end())
                    heldAhead.push_back(path);
            if (!holdAhead) Read(heldAhead);  // untold: the image's own call is under way
        }
        if (notice.What != toolkit::Change::Picture) return;
        if (image->SizePending()) {
            sizesRead.push_back(image->PicturePath());
            if (!holdSizes) AnswerSize();
        } else if (!image->HasPicture() && !image->FailedPath().empty()) {
            failed.push_back(image->FailedPath() + " (" + image->Failure() + ")");
        }
    }
    // The held read of the size of the picture loaded last ends.
    void AnswerSize() {
        const toolkit::PictureSize size = sizes->ReadSize(image->PicturePath());
        known[image->PicturePath()] = size;
        image->SizeRead(size);
    }
    // The held reads ahead end, and the image hears of it.
    void ReadAhead() {
        Read(heldAhead);
        image->SizeReadAhead();
    }
    std::optional<toolkit::PictureSize> KnownSize(const std::string& path) override {
        const auto it = known.find(path);
        if (it == known.end()) return std::nullopt;
        return it->second;
    }
    void Arrive() { image->PictureArrived(); }
    // The picture on its way turns out not to decode.
    void Fail(const std::string& reason = "damaged") { image->PictureArrived(reason); }

private:
    void Read(std::vector<std::string>& paths) {
        for (const std::string& path : paths) known[path] = sizes->ReadSize(path);
        paths.clear();
    }
};
