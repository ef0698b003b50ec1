// The show's choices: each one a "Name=Value" line after the BMP line of "Lumora.ini",
// where the fixed sequence of lines has ended. A file without them means every choice off,
// and with every choice off the programs do what they did before there were any.
#pragma once

#include <string>
#include <vector>

namespace settings {

struct Choices {
    bool Shuffle = false;       // each picture once, in a random order that survives a restart
    bool Resume = false;        // the next show goes on after the last picture shown
    bool Subfolders = false;    // the directory modes take every folder below the chosen one
    bool Png = false;           // folders and file lists take "*.png" too
    bool WebP = false;          // and "*.webp"
    bool EveryMonitor = false;  // the other monitors show pictures instead of black
    bool Fade = false;          // each new picture fades in over the one before

    bool operator==(const Choices& o) const;
    bool operator!=(const Choices& o) const { return !(*this == o); }
};

// The choices the lines name. A name is matched with letter case ignored; a value reads as
// a picture-type line does ("True", "False", a number), and any other value is off. Lines
// of other names are no choices of this version.
Choices ReadChoices(const std::vector<std::string>& lines);

// lines with the choices written into them. A choice that the lines give as it is stays as
// its lines stand, whatever they spell ("PNG=yes" stays off); a changed one that is on
// stands as "Name=True" where its first line stood (or at the end), one turned off has no
// line. Every other line is kept as it stands and where it stands, so a later version's
// choices survive this one's saves.
std::vector<std::string> WriteChoices(const Choices& choices, const std::vector<std::string>& lines);

// The pattern list base with the picture types the choices add: ";*.png", ";*.webp".
std::string PicturePatterns(const std::string& base, const Choices& choices);

}  // namespace settings
