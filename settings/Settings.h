// The settings file "Lumora.ini": a fixed sequence of lines, one value each. The record
// Settings holds its contents; ReadSettings and WriteSettings are its one reader and writer.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace settings {

// The file's name; it lives in the program's own directory.
constexpr const char* FileName = "Lumora.ini";

// The pictures a directory of the settings gives the show, and the options window's
// picture lists show: JPEG and GIF, whatever the picture-type flags say (letter case is
// ignored).
constexpr const char* PicturePattern = "*.jpg;*.gif;*.jpeg";

// The four picture sources. The mode line holds them as codes ("1000", "0100", "0010",
// "0001": a "1" at the place of the mode); the windows hold them as this type.
enum class PictureMode { SingleDirectory = 0, MultiDirectory = 1, CustomList = 2, CompleteDrive = 3 };

// The mode a code names; nothing for an empty or unknown code.
std::optional<PictureMode> ModeOf(const std::string& code);
std::string ModeCodeOf(PictureMode mode);

enum class Flag { Off, On, Invalid };

// A picture-type value: "True" / "False" in any letter case, or a value that is wholly a
// decimal number (optional sign, digits, optional fraction), zero off and anything else
// on; any other value, the empty one included, is invalid.
Flag FlagValue(std::string_view value);

struct Settings {
    std::string ModeCode;  // "1000", "0100", "0010", "0001", or empty
    std::string Directory;
    std::vector<std::string> PictureList;
    std::vector<std::string> SongList;
    std::string DurationText;
    Flag JpgFlag = Flag::Invalid;
    Flag GifFlag = Flag::Invalid;
    Flag BmpFlag = Flag::Invalid;
    // The picture-type lines that read as invalid, as they stood (blanks trimmed); nothing
    // for a flag that read as on or off. The writer writes such a line back in place of
    // an invalid flag, so that a save keeps a line it did not change.
    std::optional<std::string> JpgLine, GifLine, BmpLine;
    // The lines after the BMP line, blanks trimmed, in file order: the fixed sequence
    // ends before them. This version keeps its show choices there (settings/Choices.h);
    // the writer writes them back after the BMP line as they stand.
    std::vector<std::string> LaterLines;
};

enum class SettingsStatus { Complete, NoFile, Truncated };

// The field whose line was missing when the status is Truncated.
enum class SettingsField { None, ModeCode, Directory, PictureList, SongList, DurationText, JpgFlag, GifFlag, BmpFlag };

struct ReadResult {
    Settings Record;
    SettingsStatus Status = SettingsStatus::NoFile;
    SettingsField StoppedAt = SettingsField::None;
    // With NoFile: why a file that is there could not be read (locked by another program,
    // access denied, a read error), in words. Empty when there is no file at all.
    std::string Unreadable;
};

// The outcome of a save: it went through, or the reason it did not, in words.
struct WriteResult {
    bool Ok = true;
    std::string Reason;

    static WriteResult Failed(std::string reason) { return WriteResult{false, std::move(reason)}; }
    explicit operator bool() const { return Ok; }
};

// A file opened for reading: its text, UTF-8, handed out a piece at a time, so that a file
// of any size is read without holding all of it.
class TextStream {
public:
    virtual ~TextStream() = default;
    // Sets piece to the next part of the text: any length, a line may go on in the next
    // piece; empty at the end of the text. False when reading failed, with reason set.
    virtual bool Read(std::string& piece, std::string& reason) = 0;
};

// Where the file's text lives. Text is UTF-8; the Windows implementation converts from
// and to the ANSI code page and replaces the file in one step.
class SettingsStorage {
public:
    virtual ~SettingsStorage() = default;
    // The file, opened for reading; null when it cannot be opened. reason is then empty
    // when there is no such file, and says why when a file is there but cannot be read.
    virtual std::unique_ptr<TextStream> OpenText(const std::string& path, std::string& reason) = 0;
    // Replaces the file with text; on failure the previous file stays as it was, and the
    // result says why.
    virtual WriteResult WriteText(const std::string& path, const std::string& text) = 0;
    // Replaces the file as WriteText does, with the text make gives, later and off the
    // calling thread where the storage can: make must own what it needs. A later write of
    // the same file drops one not yet begun, and WriteText waits for one under way.
    // Failures are silent. By default at once.
    virtual void WriteTextBehind(const std::string& path, std::function<std::string()> make) {
        WriteText(path, make());
    }
};

// The most of a settings file that is read: its text (UTF-8) and its lines. A larger file
// is not read at all; it reads as one that cannot be read, so that neither window takes a
// part of it for the whole. Lists of 400 000 entries of long paths stay well within both.
constexpr std::size_t MaxSettingsBytes = std::size_t{128} << 20;
constexpr std::size_t MaxSettingsLines = 4'000'000;

struct SettingsLimits {
    std::size_t Bytes = MaxSettingsBytes;
    std::size_t Lines = MaxSettingsLines;
};

ReadResult ReadSettings(SettingsStorage& storage, const std::string& path, const SettingsLimits& limits = {});
// The text WriteSettings writes for record; nothing when a value holds a line end.
std::optional<std::string> SettingsText(const Settings& record);
// Fails, writing nothing, when a value holds a line end; otherwise as the storage does.
// An invalid flag is written as "False", or as its line when the record holds one.
WriteResult WriteSettings(SettingsStorage& storage, const std::string& path, const Settings& record);

}  // namespace settings
