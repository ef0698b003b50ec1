// A shuffled show: every picture of the source once, in a random order, before any comes
// again. The round's order survives the end of a show (its state is saved and taken
// over); pictures that become known during a round are dealt into what is left of it, and
// pictures that are gone are passed over when their turn comes. Each round looks at the
// source's folders again, a few at a time between pictures: a picture added since is
// dealt in, one gone is passed over. Each picture costs the show a draw of constant time
// and at most one listing of its folder, and no folder is listed twice in a round.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "display/PictureWalk.h"
#include "display/ShowSource.h"
#include "settings/ShowState.h"
#include "toolkit/FileSystem.h"

namespace display {

// The order of a round of numbered items. The rest of the round keeps its order; items
// dealt in wait in a pool, and each draw takes either the head of the rest or an item of
// the pool, with the chance the pool's share gives it: the same as if each had been put at
// a random place in the rest when it was dealt, but without moving the rest.
class ShuffleDeck {
public:
    explicit ShuffleDeck(std::uint64_t seed) : random_(seed) {}

    // The rest of a round, in the order it comes.
    void Restore(std::vector<std::uint32_t> rest);
    // One more item at the end of the rest of the round.
    void Append(std::uint32_t item) { order_.push_back(item); }
    void Deal(std::uint32_t item) { pool_.push_back(item); }
    // A new round of these items, in a fresh order whose first is not avoid (unless it
    // is the only one).
    void NewRound(std::vector<std::uint32_t> items, std::optional<std::uint32_t> avoid);
    // The next item of the round; nothing once every item has been drawn.
    std::optional<std::uint32_t> Draw();
    // What is left of the round, in the order it will come; later draws follow it.
    std::vector<std::uint32_t> Rest();
    std::size_t Left() const { return order_.size() - next_ + pool_.size(); }
    // A number below n (n > 0), from the deck's random sequence.
    std::size_t Below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

private:

    std::mt19937_64 random_;
    std::vector<std::uint32_t> order_;
    std::size_t next_ = 0;
    std::vector<std::uint32_t> pool_;
    std::optional<std::uint32_t> avoid_;
};

// The pictures of a source in shuffled rounds.
class ShuffledPictures {
public:
    // The most folders one Discover call lists.
    static constexpr int FoldersPerStep = 16;
    // The most pictures a show tells ahead of those it has shown (a few a screen): a round
    // that ended is kept until this many have been drawn after it, so that the state knows
    // the round of a picture told ahead and not shown.
    static constexpr std::size_t AheadKept = 64;
    // The pictures of a saved round one Discover call reads, and Next when it needs more.
    static constexpr std::size_t ReadStep = 4096;
    // While a saved round is read: the most pictures one Next passes over as gone before it
    // takes instead a picture listed meanwhile that the round read so far does not hold.
    static constexpr int PassOverWhileReading = 256;

    ShuffledPictures(toolkit::FileSystem& files, const ShowSource& source, std::uint64_t seed,
                     PictureWalk::LeftOut leftOut = nullptr);
    ~ShuffledPictures();

    // Takes over a saved round: its first shown pictures were shown, the rest come in
    // their order. Before the first Next.
    void Restore(const std::vector<std::string>& round, std::size_t shown);
    // The same, the round read a part at a time from reader as the show goes: by Next as
    // far as it needs, and by Discover. Pictures that listings find meanwhile and the part
    // read does not hold are dealt in once the whole round has been read.
    void Restore(std::unique_ptr<settings::ShowStateReader> reader);
    // The next picture: the round's next that is still there; a new round when every
    // picture has come. Nothing when the source holds no picture.
    std::optional<std::string> Next();
    // Reads ReadStep more pictures of a saved round, or, once it is read, lists up to
    // FoldersPerStep more folders of the source, dealing what is new into the round. False
    // once the round has been read and every folder listed this round.
    bool Discover();
    bool Discovered() const { return complete_ && !reading_; }
    // Whether the round may have more to give: pictures still to draw, of a saved round
    // still to read, or folders still to list (some of those may turn out gone).
    bool MoreThisRound() const { return deck_.Left() > 0 || reading_ || !complete_; }
    // The round as it stands: the pictures drawn in it, then the rest in the order it will
    // come. The last ahead pictures drawn were not shown: shown counts the others. Where
    // they reach back into a round that has ended, that round, its last ones to come.
    std::vector<std::string> Round(std::size_t ahead, std::size_t& shown);
    // The same round, taken now at the cost of a copy of its pictures' names; its paths are
    // made by Paths, later and on any thread.
    class RoundCopy {
    public:
        std::vector<std::string> Paths() const;

    private:
        friend class ShuffledPictures;
        std::vector<std::string> prefixes_;                             // the folders'
        std::vector<std::pair<std::uint32_t, std::string>> pictures_;  // folder and name, in order
    };
    RoundCopy CopyRound(std::size_t ahead, std::size_t& shown);

private:
    struct Picture {
        std::uint32_t folder;
        std::string name;
        bool present = false;  // seen in a listing of this show (custom list: an entry)
        bool inRound = false;  // known to the round, drawn or still to come
    };
    struct Folder {
        std::string prefix;  // the path up to and with its last backslash
        bool listed = false;  // this round
        bool walked = false;  // this round, by the walk
    };
    // The file system as the walks see it: a folder listed for a picture's turn before the
    // walk reached it is given to the walk from that listing, not listed again.
    class Listings : public toolkit::FileSystem {
    public:
        explicit Listings(toolkit::FileSystem& files) : files_(files) {}
        // Lists dir as a walk would (with or without its subfolders), keeping the
        // listing for the walk.
        std::vector<std::string> ListForTurn(const std::string& dir, bool subfolders);
        void Clear() { kept_.clear(); }

        std::vector<std::string> ListFiles(const std::string& dir) override;
        std::vector<std::string> ListDirectories(const std::string& dir) override {
            return files_.ListDirectories(dir);
        }
        bool DirectoryExists(const std::string& dir) override { return files_.DirectoryExists(dir); }
        std::string Unreadable(const std::string& dir) override { return files_.Unreadable(dir); }
        std::vector<std::string> Drives() override { return files_.Drives(); }
        std::string VolumeLabel(const std::string& root) override { return files_.VolumeLabel(root); }
        std::string DriveDirectory(const std::string& root) override { return files_.DriveDirectory(root); }
        toolkit::FolderListing ListFolder(const std::string& dir) override;
        std::string ResolvedPath(const std::string& dir) override { return files_.ResolvedPath(dir); }

    private:
        toolkit::FileSystem& files_;
        std::unordered_map<std::string, toolkit::FolderListing> kept_;  // by folder, as the walk names it
    };

    std::uint32_t Intern(const std::string& path);
    // The slot of the picture of folder and name in slots_: where it is, or the empty one
    // where it would go.
    std::size_t Slot(std::uint32_t folder, const std::string& name) const;
    std::string PathOf(std::uint32_t id) const;
    // Marks the pictures of a listing present and deals those the round does not know.
    void Take(const std::vector<std::string>& paths, bool walked);
    // Up to n more pictures of the saved round being read; false once it has been read.
    bool ReadMore(std::size_t n);
    // While the round is read: a picture listed meanwhile that it does not hold, at random;
    // the walk lists more folders for one when none is listed. Nothing when none is found.
    std::optional<std::uint32_t> TakeUnplaced();
    bool Gone(std::uint32_t id);
    bool InSource(const std::string& path) const;
    bool DiscoverFolder();
    void Start();
    // A new round of every picture that was there at the last look, the folders to be
    // looked at again; false when there is none.
    bool BeginRound();

    Listings listings_;
    ShowSource source_;
    std::vector<std::unique_ptr<PictureWalk>> walks_;  // one per directory
    std::size_t walking_ = 0;                          // the first walk not done
    bool complete_ = false;
    bool started_ = false;
    std::vector<Picture> pictures_;
    // The pictures found by folder and name: an open table of their numbers plus one (0 is
    // an empty slot), never more than half full. Some bytes a picture, where a map of
    // strings would take a hundred.
    std::vector<std::uint32_t> slots_;
    std::vector<Folder> folders_;
    std::unordered_map<std::string, std::uint32_t> folderIds_;
    ShuffleDeck deck_;
    std::vector<std::uint32_t> drawn_;  // this round's, in order
    // The rounds that ended last, each drawn whole, oldest first: those a picture told
    // ahead may belong to (AheadKept).
    std::vector<std::vector<std::uint32_t>> ended_;
    std::optional<std::uint32_t> last_;
    bool drewAny_ = false;  // Next gave a picture in this show
    // The rest of a saved round while it is read; how many of its shown pictures lead
    // drawn_; pictures listed meanwhile that the part read did not hold.
    std::unique_ptr<settings::ShowStateReader> reading_;
    std::size_t restoredShown_ = 0;
    std::vector<std::uint32_t> unplaced_;
};

}  // namespace display
