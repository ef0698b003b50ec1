// A picture widget. Loading reads only the picture's size; the binding decodes the
// picture at the size it is drawn, so no more pixels are held than are shown.
#pragma once

#include <string>

#include "Control.h"

namespace toolkit {

// Reads a picture's size in pixels from its header. Returns false when the file is
// no picture that can be loaded (missing, unreadable, unknown type, too large).
class PictureSource {
public:
    virtual ~PictureSource() = default;
    virtual bool ReadSize(const std::string& path, int& width, int& height) = 0;
};

class Image : public Control {
public:
    Image(Form& owner, std::string name, PictureSource& pictures, Container* parent = nullptr);

    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);

    // Loads the picture at path. With stretching off the widget takes the picture's
    // own size in twips. On failure the widget holds no picture and false comes back.
    bool LoadPicture(const std::string& path);
    void ClearPicture();

    bool HasPicture() const { return !path_.empty(); }
    const std::string& PicturePath() const { return path_; }
    int PictureWidth() const { return pixelWidth_; }   // own size, pixels
    int PictureHeight() const { return pixelHeight_; }

    // The picture this image will probably load next, and the box (twips) the fit rule
    // will fit it into then: the binding may decode it ahead of time. An empty path
    // names none. Loading works the same whether or not it was named here.
    void SetNextPicture(const std::string& path, float boxWidth, float boxHeight);
    const std::string& NextPicturePath() const { return nextPath_; }
    float NextBoxWidth() const { return nextBoxWidth_; }
    float NextBoxHeight() const { return nextBoxHeight_; }

private:
    PictureSource& pictures_;
    bool stretch_ = false;
    std::string path_;
    int pixelWidth_ = 0, pixelHeight_ = 0;
    std::string nextPath_;
    float nextBoxWidth_ = 0, nextBoxHeight_ = 0;
};

}  // namespace toolkit
