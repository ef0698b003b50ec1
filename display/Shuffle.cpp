// The shuffled show: the deck's draws, and the pictures of the source it deals, found by
// walking the source's folders or taken from its list.
#include "display/Shuffle.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace display {

void ShuffleDeck::Restore(std::vector<std::uint32_t> rest) {
    order_ = std::move(rest);
    next_ = 0;
    pool_.clear();
    avoid_.reset();
}

void ShuffleDeck::NewRound(std::vector<std::uint32_t> items, std::optional<std::uint32_t> avoid) {
    order_.clear();
    next_ = 0;
    pool_ = std::move(items);
    avoid_ = avoid;
}

std::optional<std::uint32_t> ShuffleDeck::Draw() {
    const std::size_t left = Left();
    if (left == 0) return std::nullopt;
    if (avoid_) {
        // The first of a new round: any but the one shown last, when there is another.
        const auto at = std::find(pool_.begin(), pool_.end(), *avoid_);
        avoid_.reset();
        if (at != pool_.end() && left > 1 && order_.size() == next_) {
            std::iter_swap(at, pool_.end() - 1);
            const std::size_t i = Below(pool_.size() - 1);
            const std::uint32_t item = pool_[i];
            pool_[i] = pool_[pool_.size() - 2];
            pool_[pool_.size() - 2] = pool_.back();
            pool_.pop_back();
            return item;
        }
    }
    const std::size_t r = Below(left);
    if (r < pool_.size()) {
        const std::uint32_t item = pool_[r];
        pool_[r] = pool_.back();
        pool_.pop_back();
        return item;
    }
    return order_[next_++];
}

std::vector<std::uint32_t> ShuffleDeck::Rest() {
    std::vector<std::uint32_t> rest;
    rest.reserve(Left());
    // The draws that would come, made now: each the pool's with the pool's share.
    while (Left() > 0) {
        const std::size_t r = Below(Left());
        if (r < pool_.size()) {
            rest.push_back(pool_[r]);
            pool_[r] = pool_.back();
            pool_.pop_back();
        } else {
            rest.push_back(order_[next_++]);
        }
    }
    Restore(rest);
    return rest;
}

std::vector<std::string> ShuffledPictures::Listings::ListForTurn(const std::string& dir, bool subfolders) {
    toolkit::FolderListing listing;
    if (subfolders)
        listing = files_.ListFolder(dir);
    else
        listing.Files = files_.ListFiles(dir);
    std::vector<std::string> names = listing.Files;
    kept_[dir] = std::move(listing);
    return names;
}

std::vector<std::string> ShuffledPictures::Listings::ListFiles(const std::string& dir) {
    const auto at = kept_.find(dir);
    if (at == kept_.end()) return files_.ListFiles(dir);
    std::vector<std::string> names = std::move(at->second.Files);
    kept_.erase(at);
    return names;
}

toolkit::FolderListing ShuffledPictures::Listings::ListFolder(const std::string& dir) {
    const auto at = kept_.find(dir);
    if (at == kept_.end()) return files_.ListFolder(dir);
    toolkit::FolderListing listing = std::move(at->second);
    kept_.erase(at);
    return listing;
}

ShuffledPictures::ShuffledPictures(toolkit::FileSystem& files, const ShowSource& source, std::uint64_t seed,
                                   PictureWalk::LeftOut leftOut)
    : listings_(files), source_(source), deck_(seed) {
    if (source.Mode == settings::PictureMode::SingleDirectory) {
        walks_.push_back(
            std::make_unique<PictureWalk>(listings_, source.Directory, source.Patterns, source.Subfolders, leftOut));
    } else if (source.Mode == settings::PictureMode::MultiDirectory) {
        for (const std::string& dir : source.Entries)
            walks_.push_back(
                std::make_unique<PictureWalk>(listings_, dir, source.Patterns, source.Subfolders, leftOut));
    }
    complete_ = walks_.empty();
}

ShuffledPictures::~ShuffledPictures() = default;

std::uint32_t ShuffledPictures::Intern(const std::string& path) {
    const std::string prefix = PrefixOf(path);
    auto [at, added] = folderIds_.emplace(prefix, static_cast<std::uint32_t>(folders_.size()));
    if (added) folders_.push_back(Folder{prefix, false, false});
    const std::uint32_t folder = at->second;
    std::string name = path.substr(prefix.size());
    if (const std::uint32_t known = slots_.empty() ? 0 : slots_[Slot(folder, name)]) return known - 1;
    if ((pictures_.size() + 1) * 2 > slots_.size()) {
        // Twice as many slots, every picture put in again.
        slots_.assign(std::max<std::size_t>(64, slots_.size() * 2), 0);
        for (std::uint32_t i = 0; i < pictures_.size(); ++i)
            slots_[Slot(pictures_[i].folder, pictures_[i].name)] = i + 1;
    }
    const auto id = static_cast<std::uint32_t>(pictures_.size());
    slots_[Slot(folder, name)] = id + 1;
    pictures_.push_back(Picture{folder, std::move(name)});
    return id;
}

std::size_t ShuffledPictures::Slot(std::uint32_t folder, const std::string& name) const {
    std::uint64_t hash = 1469598103934665603ull ^ folder;  // FNV-1a over the folder and the name
    for (const char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = static_cast<std::size_t>(hash) & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0 || (pictures_[slot - 1].folder == folder && pictures_[slot - 1].name == name)) return i;
    }
}

std::string ShuffledPictures::PathOf(std::uint32_t id) const {
    const Picture& p = pictures_[id];
    return folders_[p.folder].prefix + p.name;
}

void ShuffledPictures::Restore(const std::vector<std::string>& round, std::size_t shown) {
    std::vector<std::uint32_t> rest;
    for (std::size_t i = 0; i < round.size(); ++i) {
        const std::uint32_t id = Intern(round[i]);
        if (pictures_[id].inRound) continue;  // once per round, whatever the file says
        pictures_[id].inRound = true;
        (i < shown ? drawn_ : rest).push_back(id);
    }
    ended_.clear();
    deck_.Restore(std::move(rest));
    if (!drawn_.empty()) last_ = drawn_.back();
}

void ShuffledPictures::Restore(std::unique_ptr<settings::ShowStateReader> reader) {
    if (reader && reader->Head()) reading_ = std::move(reader);
}

bool ShuffledPictures::ReadMore(std::size_t n) {
    if (!reading_) return false;
    std::vector<std::string> coming, shown;
    const bool more = reading_->ReadRound(n, coming, shown);
    for (const std::string& path : coming) {
        const std::uint32_t id = Intern(path);
        if (pictures_[id].inRound) continue;  // once per round, whatever the file says
        pictures_[id].inRound = true;
        deck_.Append(id);
    }
    for (const std::string& path : shown) {
        const std::uint32_t id = Intern(path);
        if (pictures_[id].inRound) continue;
        pictures_[id].inRound = true;
        // Before those drawn in this show.
        drawn_.insert(drawn_.begin() + static_cast<std::ptrdiff_t>(restoredShown_++), id);
        if (!drewAny_) last_ = id;
    }
    if (more) return true;
    // The whole round is known: what the listings found new is dealt in now.
    reading_.reset();
    for (const std::uint32_t id : unplaced_) {
        if (pictures_[id].inRound) continue;
        pictures_[id].inRound = true;
        deck_.Deal(id);
    }
    unplaced_.clear();
    unplaced_.shrink_to_fit();
    return false;
}

std::optional<std::uint32_t> ShuffledPictures::TakeUnplaced() {
    int folders = 0;
    for (;;) {
        while (!unplaced_.empty()) {
            const std::size_t i = deck_.Below(unplaced_.size());
            const std::uint32_t id = unplaced_[i];
            unplaced_[i] = unplaced_.back();
            unplaced_.pop_back();
            Picture& p = pictures_[id];
            if (p.inRound || !p.present) continue;
            p.inRound = true;
            return id;
        }
        // A few more folders at a time: the next call of Next goes on from there.
        if (complete_ || ++folders > FoldersPerStep || !DiscoverFolder()) return std::nullopt;
    }
}

void ShuffledPictures::Take(const std::vector<std::string>& paths, bool walked) {
    for (const std::string& path : paths) {
        const std::uint32_t id = Intern(path);
        Picture& p = pictures_[id];
        p.present = true;
        Folder& folder = folders_[p.folder];
        folder.listed = true;
        folder.walked = folder.walked || walked;
        if (p.inRound) continue;
        if (reading_) {
            unplaced_.push_back(id);  // perhaps in the part of the round still to read
        } else {
            p.inRound = true;
            deck_.Deal(id);
        }
    }
}

bool ShuffledPictures::InSource(const std::string& path) const {
    for (const auto& walk : walks_)
        if (walk->Covers(path)) return true;
    return false;
}

bool ShuffledPictures::Gone(std::uint32_t id) {
    const Picture& p = pictures_[id];
    if (walks_.empty()) return !p.present;  // a list: gone once it is no entry of it
    Folder& folder = folders_[p.folder];
    if (complete_) return !(folder.walked && p.present);
    if (!InSource(PathOf(id))) return true;
    if (!folder.listed) {
        // Its turn came before the walk reached its folder this round: the folder is
        // listed now, and the walk takes that listing when it gets there.
        folder.listed = true;
        std::vector<std::string> paths;
        for (const std::string& name : listings_.ListForTurn(DirectoryOf(folder.prefix), source_.Subfolders))
            if (toolkit::MatchesPatternList(name, source_.Patterns)) paths.push_back(folder.prefix + name);
        Take(paths, false);
    }
    return !pictures_[id].present;
}

bool ShuffledPictures::DiscoverFolder() {
    std::string folder;
    std::vector<std::string> paths;
    while (walking_ < walks_.size()) {
        PictureWalk& walk = *walks_[walking_];
        if (walk.NextFolder(folder, paths)) {
            Take(paths, true);
            // A folder without pictures is walked too: its pictures of an earlier show are gone.
            if (paths.empty()) {
                const auto at = folderIds_.find(PrefixOf(toolkit::JoinPath(folder, "x")));
                if (at != folderIds_.end()) folders_[at->second].walked = folders_[at->second].listed = true;
            }
            return true;
        }
        ++walking_;
    }
    complete_ = true;
    return false;
}

bool ShuffledPictures::Discover() {
    if (!started_) Start();
    if (reading_) {
        ReadMore(ReadStep);
        return true;
    }
    for (int i = 0; i < FoldersPerStep && DiscoverFolder(); ++i) {
    }
    return !complete_;
}

void ShuffledPictures::Start() {
    started_ = true;
    if (walks_.empty()) Take(source_.Entries, true);  // a list is known whole from the start
}

bool ShuffledPictures::BeginRound() {
    std::vector<std::uint32_t> all;
    for (std::uint32_t i = 0; i < pictures_.size(); ++i) {
        Picture& p = pictures_[i];
        p.inRound = !Gone(i);
        if (p.inRound) all.push_back(i);
    }
    if (all.empty()) return false;
    ended_.push_back(std::move(drawn_));
    drawn_.clear();
    deck_.NewRound(std::move(all), last_);
    if (!walks_.empty()) {
        // The folders are looked at again this round: each picture's is listed when its
        // turn comes (it is passed over when gone), or by the walk, which deals in what
        // is new.
        for (Folder& f : folders_) f.listed = f.walked = false;
        for (Picture& p : pictures_) p.present = false;
        for (const auto& walk : walks_) walk->Restart();
        listings_.Clear();
        walking_ = 0;
        complete_ = false;
    }
    return true;
}

std::optional<std::string> ShuffledPictures::Next() {
    if (!started_) Start();
    int passed = 0;
    for (;;) {
        std::optional<std::uint32_t> id = deck_.Draw();
        if (!id && reading_) {
            ReadMore(ReadStep);
            continue;
        }
        if (!id) {
            // Every picture known so far has come: the round is over only once every
            // folder has been listed.
            if (!complete_) {
                DiscoverFolder();
                continue;
            }
            if (!BeginRound()) return std::nullopt;
            continue;
        }
        if (Gone(*id)) {
            // Many gone at the head of a saved round: one listed meanwhile comes instead,
            // rather than reading on through the rest of the round for one still there.
            if (!reading_ || ++passed < PassOverWhileReading || !(id = TakeUnplaced())) continue;
            passed = 0;
        }
        drawn_.push_back(*id);
        last_ = *id;
        drewAny_ = true;
        // A round that ended is let go once no picture told ahead can be one of its own.
        std::size_t after = drawn_.size();
        for (std::size_t i = 1; i < ended_.size(); ++i) after += ended_[i].size();
        if (!ended_.empty() && after > AheadKept) ended_.erase(ended_.begin());
        return PathOf(*id);
    }
}

std::vector<std::string> ShuffledPictures::Round(std::size_t ahead, std::size_t& shown) {
    return CopyRound(ahead, shown).Paths();
}

ShuffledPictures::RoundCopy ShuffledPictures::CopyRound(std::size_t ahead, std::size_t& shown) {
    if (!started_) Start();
    while (ReadMore(std::numeric_limits<std::size_t>::max())) {
    }
    // A round that is over with the whole source known: the next show starts the next one,
    // without listing every folder again first.
    if (ahead == 0 && deck_.Left() == 0 && complete_ && !drawn_.empty()) BeginRound();
    RoundCopy copy;
    copy.prefixes_.reserve(folders_.size());
    for (const Folder& f : folders_) copy.prefixes_.push_back(f.prefix);
    const auto take = [&](std::uint32_t id) { copy.pictures_.emplace_back(pictures_[id].folder, pictures_[id].name); };
    if (ahead > drawn_.size()) {
        // The first picture told ahead came in a round that has ended since (the show
        // looked past its end): that round, with its last pictures still to come.
        std::size_t back = ahead - drawn_.size();
        for (auto round = ended_.rbegin(); round != ended_.rend(); ++round) {
            if (back > round->size()) {
                back -= round->size();
                continue;
            }
            shown = round->size() - back;
            copy.pictures_.reserve(round->size());
            for (std::uint32_t id : *round) take(id);
            return copy;
        }
    }
    shown = drawn_.size() >= ahead ? drawn_.size() - ahead : 0;
    const std::vector<std::uint32_t> rest = deck_.Rest();
    copy.pictures_.reserve(drawn_.size() + rest.size());
    for (std::uint32_t id : drawn_) take(id);
    for (std::uint32_t id : rest) take(id);
    return copy;
}

std::vector<std::string> ShuffledPictures::RoundCopy::Paths() const {
    std::vector<std::string> paths;
    paths.reserve(pictures_.size());
    for (const auto& [folder, name] : pictures_) paths.push_back(prefixes_[folder] + name);
    return paths;
}

}  // namespace display
