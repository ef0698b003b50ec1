// The dates the show has read from its pictures, kept in a file of their own
// ("Lumora.dates") beside the state file, so that a library is read once and afterwards
// only what is new or changed: for each picture its size, its last-write time and the
// date it was taken, or none. Like the state, a missing or damaged file is a fresh index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "media/PhotoDate.h"
#include "settings/Settings.h"

namespace settings {

constexpr const char* DateIndexFileName = "Lumora.dates";
// The index's path beside the settings file at settingsPath; empty when that is.
std::string DateIndexPathBeside(const std::string& settingsPath);

// The most pictures the index keeps, and the most of its file that is read (a longer
// file is a damaged one): some 70 bytes a picture.
constexpr std::size_t MaxDateIndexPictures = 1000000;
constexpr std::size_t MaxDateIndexBytes = std::size_t{128} << 20;

struct DatedFile {
    std::uint64_t Size = 0;
    std::uint64_t WriteTime = 0;  // Windows file time, as the file system gives it
    std::optional<media::PhotoDate> Date;
    bool operator==(const DatedFile& o) const {
        return Size == o.Size && WriteTime == o.WriteTime && Date == o.Date;
    }
};

class DateIndex;
std::optional<DateIndex> ReadDateIndex(std::string_view text);

class DateIndex {
public:
    using Names = std::unordered_map<std::string, DatedFile>;
    using Folders = std::unordered_map<std::string, Names>;

    // What the index knows of the picture name in folder (a path that ends in "\"), if
    // the file is still as it was when its date was read.
    const DatedFile* Find(const std::string& folder, const std::string& name, std::uint64_t size,
                          std::uint64_t writeTime) const;
    // Keeps what was read of a picture; false when the index is full and it is new.
    bool Put(const std::string& folder, const std::string& name, const DatedFile& file);
    // Forgets the pictures of folder whose names keep() refuses (files gone from it).
    template <typename Keep>
    void Prune(const std::string& folder, Keep keep) {
        const auto it = folders_.find(folder);
        if (it == folders_.end()) return;
        for (auto name = it->second.begin(); name != it->second.end();) {
            if (keep(name->first)) {
                ++name;
            } else {
                name = it->second.erase(name);
                --pictures_;
                changed_ = true;
            }
        }
        if (it->second.empty()) folders_.erase(it);
    }

    std::size_t Pictures() const { return pictures_; }
    const Folders& All() const { return folders_; }
    // Whether anything was put or forgotten since the index was read or last marked saved.
    bool Changed() const { return changed_; }
    void MarkSaved() { changed_ = false; }

private:
    friend std::optional<DateIndex> ReadDateIndex(std::string_view text);

    Folders folders_;
    std::size_t pictures_ = 0;
    bool changed_ = false;
};

// The index the text holds; nothing when it is no index this version wrote, cut short or
// changed in any way the writer would not write.
std::optional<DateIndex> ReadDateIndex(std::string_view text);
// The text of the index, every line ended by CR LF; names that hold a line end or a tab
// are left out.
std::string WriteDateIndex(const DateIndex& index);
// The index in the file at path; an empty one when there is none, it cannot be read or it
// is damaged.
DateIndex LoadDateIndex(SettingsStorage& storage, const std::string& path);

}  // namespace settings
