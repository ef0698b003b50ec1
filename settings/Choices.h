// The show's choices: each one a "Name=Value" line after the BMP line of "Lumora.ini",
// where the fixed sequence of lines has ended. A file without them means every choice off,
// and with every choice off the programs do what they did before there were any.
#pragma once

#include <string>
#include <vector>

namespace settings {

// What the show's caption says of a picture: its path (with the word before it, as the
// show has always named it), its file name alone, its name and the date it was taken
// (the name alone for a picture that holds no date), or nothing.
enum class CaptionKind { Path, Name, NameAndDate, None };

struct Choices {
    bool Shuffle = false;       // each picture once, in a random order that survives a restart
    bool Resume = false;        // the next show goes on after the last picture shown
    bool Subfolders = false;    // the directory modes take every folder below the chosen one
    bool Png = false;           // folders and file lists take "*.png" too
    bool WebP = false;          // and "*.webp"
    bool Heic = false;          // and "*.heic", "*.heif", "*.hif"
    bool Avif = false;          // and "*.avif"
    bool EveryMonitor = false;  // the other monitors show pictures instead of black
    bool Fade = false;          // each new picture fades in over the one before
    bool WholePicture = false;  // a picture larger than the screen either way is shown whole
    bool PassOverBroken = false;  // a picture that cannot be shown gives its turn to the next
    bool PortraitPairs = false;   // two portraits in a row side by side on a landscape screen
    bool SoftBackground = false;  // a blurred, darkened copy of the picture instead of black
    bool StepKeys = false;        // Right, Left and Space step through and pause the show
    bool ByDate = false;          // the pictures in the order they were taken, oldest first
    bool OnThisDay = false;       // the show begins with the pictures taken on this day in earlier years
    CaptionKind Caption = CaptionKind::Path;

    bool operator==(const Choices& o) const;
    bool operator!=(const Choices& o) const { return !(*this == o); }
};

// The choices the lines name. A name is matched with letter case ignored; a value reads as
// a picture-type line does ("True", "False", a number), and any other value is off. The
// caption's value is one of "Path", "Name", "NameAndDate" and "None" in any letter case;
// any other is the path. Lines of other names are no choices of this version.
Choices ReadChoices(const std::vector<std::string>& lines);

// lines with the choices written into them. A choice that the lines give as it is stays as
// its lines stand, whatever they spell ("PNG=yes" stays off); a changed one that is on
// stands as "Name=True" where its first line stood (or at the end), one turned off has no
// line; so does a changed caption, as "Caption=Name" and so on, unless it is the path. Every other line is kept as it stands and where it stands, so a later version's
// choices survive this one's saves.
std::vector<std::string> WriteChoices(const Choices& choices, const std::vector<std::string>& lines);

// The pattern list base with the picture types the choices add: ";*.png", ";*.webp",
// ";*.heic;*.heif;*.hif", ";*.avif".
std::string PicturePatterns(const std::string& base, const Choices& choices);

// The value a caption line holds for kind ("Path", "Name", "NameAndDate", "None").
const char* CaptionValue(CaptionKind kind);

}  // namespace settings
