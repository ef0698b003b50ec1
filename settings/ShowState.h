// Where the show stood when it ended, kept in a small file of its own ("Lumora.state")
// beside the settings file: the last picture shown and, for a shuffled show, the round
// of pictures in the order it is dealt. State, not settings: a missing or damaged file
// means a fresh start, so the reader refuses anything that is not exactly as written. A
// show takes the file over a part at a time (ShowStateReader): where it stood at once, and
// the round's pictures still to come before those shown, so that a long round does not
// hold up the first picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Settings.h"

namespace settings {

// The state file's name; it lies beside the settings file.
constexpr const char* StateFileName = "Lumora.state";
// The state file's path beside the settings file at settingsPath; empty when that is.
std::string StatePathBeside(const std::string& settingsPath);

struct ShowState {
    std::string ModeCode;  // the mode the state belongs to
    // The last picture shown, as the show named it (a full path, or a list entry).
    std::string Last;
    // The list entry it came from (mode 1: the directory; mode 2: the picture), by its
    // place and its text; -1 when none.
    std::int64_t Entry = -1;
    std::string EntryText;
    bool NextEntry = false;  // mode 1: the next picture comes from the next directory
    // A shuffled show: every picture of the round once, in the order it is dealt; the
    // first Shown of them have been shown.
    std::vector<std::string> Round;
    std::size_t Shown = 0;

    bool operator==(const ShowState& o) const;
};

// The most a state's round holds: its pictures, and the bytes of their paths together
// (a short line of the file stands for a picture in a folder of a long name). A state
// beyond either is taken for a damaged one, and so is one that memory cannot hold.
constexpr std::size_t MaxStatePictures = 4'000'000;
constexpr std::size_t MaxStateRoundBytes = std::size_t{256} << 20;

struct StateLimits {
    std::size_t Pictures = MaxStatePictures;
    std::size_t RoundBytes = MaxStateRoundBytes;
};

// The state the text holds; nothing when it is no state this version wrote, cut short or
// changed in any way the writer would not write, or beyond the limits.
std::optional<ShowState> ReadShowState(std::string_view text, const StateLimits& limits = {});
// The text of the state, every line ended by CR LF. Values hold no line ends.
std::string WriteShowState(const ShowState& state);

// The most of a state file that is read (some 2 million pictures); a longer one is taken
// for a damaged one.
constexpr std::size_t MaxStateBytes = std::size_t{64} << 20;
// The state in the file at path; nothing when there is none, it cannot be read or it is
// no state.
std::optional<ShowState> LoadShowState(SettingsStorage& storage, const std::string& path);

// A state read a part at a time: where the show stood at once, the round's pictures as
// they are asked for, those still to come (in the order they come) before those shown.
// A state of the kind that kept its place after its round is read whole at once.
class ShowStateReader {
public:
    ShowStateReader(std::unique_ptr<TextStream> stream, const StateLimits& limits = {},
                    std::size_t maxBytes = MaxStateBytes);
    ~ShowStateReader();
    ShowStateReader(const ShowStateReader&) = delete;
    ShowStateReader& operator=(const ShowStateReader&) = delete;

    // The state without its round (Round empty, Shown its count of pictures shown);
    // nothing when the text is no state.
    const std::optional<ShowState>& Head() const { return head_; }
    // The pictures of the round.
    std::size_t RoundSize() const { return size_; }
    // Adds up to n more pictures of the round, to coming while those still to come are
    // read, then to shown. False once no more come: the round has been read whole, or the
    // text beyond the pictures handed out is not as written (Damaged: those handed out
    // are as the file has them).
    bool ReadRound(std::size_t n, std::vector<std::string>& coming, std::vector<std::string>& shown);
    bool Damaged() const { return damaged_; }

private:
    struct Round;
    std::optional<ShowState> head_;
    std::unique_ptr<Round> round_;
    std::size_t size_ = 0;
    bool damaged_ = false;
};

// The state file at path, to be read a part at a time; null when there is none or it
// cannot be opened (its Head tells whether it is a state).
std::unique_ptr<ShowStateReader> OpenShowState(SettingsStorage& storage, const std::string& path);

}  // namespace settings
