// The part of a show window that shows its pictures: the picture widget and its caption,
// and, for two portraits side by side, a second of each. The display window and each
// cover that shows pictures have one. It names, loads, fits and centres what it is given
// as the show's choices say, and tells its widgets the pictures to come, so that they are
// decoded ahead at the size they will be drawn. Its widgets load in the background: a
// picture's header is read off the window thread, and the picture fitted once its size
// has come. A picture whose file is only a cloud drive's placeholder is never read: it
// counts as one that cannot be loaded, and is never named to be decoded ahead.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "settings/Choices.h"
#include "toolkit/FileSystem.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/Label.h"

namespace display {

// What a screen shows at one turn: one picture, or two side by side (second not empty).
struct Showing {
    std::string first, second;
    bool operator==(const Showing& o) const { return first == o.first && second == o.second; }
    bool operator!=(const Showing& o) const { return !(*this == o); }
};

// The caption that names the picture at path: "NAME:  " and the path, the file name alone
// (a custom list's entry without a folder as it stands), the name and, two blanks after
// it, the date it was taken (the name alone when date is empty), or nothing.
std::string CaptionText(const std::string& path, settings::CaptionKind kind, const std::string& date = {});

class DateKeeper;

class PictureScreen {
public:
    // The gap between two pictures side by side, as a part of the window's width.
    static constexpr float PairGapPart = 1.0f / 64;

    // Shows its pictures in image, named by caption, both on form, with a second image on
    // pictures for two side by side; reads the files' attributes from files. Every caption
    // is drawn with an outline and shortened in its middle when it is too long for its box.
    PictureScreen(toolkit::Form& form, toolkit::Image& image, toolkit::Label& caption,
                  toolkit::PictureSource& pictures, toolkit::FileSystem& files);
    ~PictureScreen();

    // The choices that shape what it shows: the fit rule, the caption, the soft background
    // and, with two portraits side by side, the second picture and caption, made now, the
    // caption shown when captionShown (as the first caption is in the run mode).
    void TakeChoices(const settings::Choices& choices, bool captionShown);
    // Where the caption of the name and date takes its dates from (null: none known). The
    // pictures to come are asked for ahead.
    void SetDates(DateKeeper* dates) { dates_ = dates; }
    // The captions of the pictures shown, once more: a date has become known.
    void RefreshCaptions();

    // One picture over the whole window: caption, load (stretching off, hidden), fit,
    // centre, show, as the show's own procedure does. False when it cannot be loaded: the
    // picture then stays hidden and the caption names it.
    bool ShowOne(const std::string& path);
    // Two pictures side by side, each fitted whole into its half, with a caption each.
    // False when either cannot be loaded; that one then stays hidden, named by its caption.
    bool ShowPair(const std::string& left, const std::string& right);
    bool Show(const Showing& showing) {
        return showing.second.empty() ? ShowOne(showing.first) : ShowPair(showing.first, showing.second);
    }
    // What was last given to show.
    const Showing& Shown() const { return shown_; }

    // Whether two portraits go side by side here: the choice is on and the window is wider
    // than it is tall (each window decides by its own shape).
    bool PairsHere() const;
    // Whether the picture at path is taller than it is wide, as its header says, read off
    // the window thread by the first widget (as the picture it shows, the next one or the
    // one after it); false for one that cannot be loaded, and for one whose size is not
    // known yet.
    bool Portrait(const std::string& path);

    // Tells the widgets the pictures of the next turn: the first alone (second empty), or
    // the two side by side; an empty first names none. For one alone, after is the
    // picture after it, whose size decides with the first's whether the two go side by
    // side: its header is read ahead, and OnSizeReadAhead raised once it has been;
    // afterNext is the picture the screen shows after it, when it is known, decoded ahead
    // too when the pictures take long to decode.
    void Prepare(const Showing& next, const std::string& after = {}, const std::string& afterNext = {});
    std::function<void()> OnSizeReadAhead;
    // How long each picture stays, so that the widgets read ahead by it.
    void SetShowInterval(double ms);

    // A picture shown here is still on its way to the screen.
    bool PictureOnItsWay() const;
    // The widgets: the picture (the left one of two), and the right one of two with its
    // caption, null until two portraits side by side are chosen.
    toolkit::Image& First() { return image_; }
    toolkit::Image* Second() { return image2_.get(); }
    toolkit::Label* SecondCaption() { return caption2_.get(); }
    toolkit::Form& Window() { return form_; }

private:
    struct Box {
        float left, top, width, height;
    };
    // The halves of the window, left and right, for two pictures side by side.
    Box Half(bool right) const;
    // Loads path into image, hidden, to be fitted by rule into box and centred there (at
    // once, or when its size has been read); false when it cannot be loaded.
    bool Place(toolkit::Image& image, const std::string& path, const Box& box, toolkit::FitRule rule);
    // Fits the picture image loaded last as Place was asked, and shows it.
    void Fit(toolkit::Image& image);
    void LoadInBackground(toolkit::Image& image);
    // Whether the file at path is only in the cloud: reading it would download it (a
    // night's show would pull a whole photo library down).
    bool OnlyInCloud(const std::string& path) const;
    // path, or none when it is only in the cloud: what a widget may decode ahead.
    std::string Preparable(const std::string& path) const { return OnlyInCloud(path) ? std::string() : path; }
    void HideSecond();
    std::string Caption(const std::string& path);

    toolkit::Form& form_;
    toolkit::Image& image_;
    toolkit::Label& caption_;
    toolkit::PictureSource& pictures_;  // the second image's
    toolkit::FileSystem& files_;
    float captionWidth_;  // the caption's own width, for one picture
    settings::CaptionKind captionKind_ = settings::CaptionKind::Path;
    DateKeeper* dates_ = nullptr;
    toolkit::FitRule rule_ = toolkit::FitRule::LongerSide;
    bool pairs_ = false;
    bool captionShown_ = true;
    Showing shown_;
    struct Placement {
        Box box{0, 0, 0, 0};
        toolkit::FitRule rule = toolkit::FitRule::LongerSide;
    };
    Placement placed_[2];  // where each widget's picture goes: image_, image2_
    std::unique_ptr<toolkit::Label> caption2_;
    std::unique_ptr<toolkit::Image> image2_;
};

}  // namespace display
