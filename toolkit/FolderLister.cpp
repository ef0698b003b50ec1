// The lister that lists at once, and the sharing of listings between a window's lists: a
// listing keeps what it has delivered while it runs, for lists that join it later.
#include "toolkit/FolderLister.h"

#include <algorithm>
#include <utility>

namespace toolkit {

namespace {

class DoneJob : public FolderLister::Job {};

void Append(FolderListing& to, const FolderListing& part) {
    to.Files.insert(to.Files.end(), part.Files.begin(), part.Files.end());
    to.Folders.insert(to.Folders.end(), part.Folders.begin(), part.Folders.end());
}

}  // namespace

std::unique_ptr<FolderLister::Job> ListerAtOnce::List(const std::string& dir, Receive receive) {
    receive(files_.ListFolder(dir), Part::Last);
    return std::make_unique<DoneJob>();
}

struct SharedLister::Listing {
    struct Member {
        std::uint64_t id;
        Receive receive;
    };
    std::uint64_t id;
    std::string dir;
    std::vector<Member> members;
    FolderListing received;      // every part so far, for the lists that join
    std::unique_ptr<Job> job;    // the lister's; none before it started
    bool started = false;
    bool ended = false;
};

class SharedLister::Share : public FolderLister::Job {
public:
    Share(SharedLister& owner, std::uint64_t listing, std::uint64_t id) : owner_(owner), listing_(listing), id_(id) {}
    ~Share() override { owner_.Leave(listing_, id_); }

private:
    SharedLister& owner_;
    std::uint64_t listing_, id_;
};

SharedLister::SharedLister(FolderLister& lister, bool held) : lister_(lister), held_(held) {}

SharedLister::~SharedLister() = default;

SharedLister::Listing* SharedLister::Find(std::uint64_t listing) {
    for (auto& l : listings_)
        if (l->id == listing) return l.get();
    return nullptr;
}

std::unique_ptr<FolderLister::Job> SharedLister::List(const std::string& dir, Receive receive) {
    DropEnded();
    const std::uint64_t member = ++lastId_;
    for (auto& l : listings_) {
        if (l->dir != dir) continue;
        l->members.push_back({member, receive});
        const std::uint64_t listing = l->id;
        if (!l->received.Files.empty() || !l->received.Folders.empty()) receive(l->received, Part::Show);
        return std::make_unique<Share>(*this, listing, member);
    }
    auto l = std::make_unique<Listing>();
    l->id = ++lastId_;
    l->dir = dir;
    l->members.push_back({member, std::move(receive)});
    const std::uint64_t listing = l->id;
    listings_.push_back(std::move(l));
    if (!held_) Begin(listing);
    return std::make_unique<Share>(*this, listing, member);
}

void SharedLister::Start() {
    held_ = false;
    std::vector<std::uint64_t> waiting;
    for (auto& l : listings_)
        if (!l->started) waiting.push_back(l->id);
    for (std::uint64_t id : waiting) Begin(id);
}

void SharedLister::Begin(std::uint64_t listing) {
    Listing* l = Find(listing);
    if (!l) return;
    l->started = true;
    // The parts may come before List returns, and the listing may have ended by then.
    std::unique_ptr<Job> job = lister_.List(l->dir, [this, listing](FolderListing found, Part part) {
        Deliver(listing, std::move(found), part);
    });
    if (Listing* still = Find(listing)) still->job = std::move(job);
}

void SharedLister::Deliver(std::uint64_t listing, FolderListing found, Part part) {
    Listing* l = Find(listing);
    if (!l || l->ended) return;
    if (part == Part::Last) {
        l->ended = true;
        l->received = FolderListing{};
    } else {
        Append(l->received, found);
    }
    // A list that receives may leave; each member is looked for again before its turn.
    std::vector<std::uint64_t> members;
    for (const auto& m : l->members) members.push_back(m.id);
    for (size_t i = 0; i < members.size(); ++i) {
        Listing* now = Find(listing);
        if (!now) return;
        auto it = std::find_if(now->members.begin(), now->members.end(),
                               [&](const Listing::Member& m) { return m.id == members[i]; });
        if (it == now->members.end()) continue;
        const Receive receive = it->receive;
        if (i + 1 == members.size())
            receive(std::move(found), part);
        else
            receive(found, part);
    }
}

void SharedLister::Leave(std::uint64_t listing, std::uint64_t member) {
    auto at = std::find_if(listings_.begin(), listings_.end(), [&](const auto& l) { return l->id == listing; });
    if (at == listings_.end()) return;
    auto& members = (*at)->members;
    members.erase(std::remove_if(members.begin(), members.end(),
                                 [&](const Listing::Member& m) { return m.id == member; }),
                  members.end());
    // No list wants it any more: abandoned (or, still held, never started).
    if (members.empty()) listings_.erase(at);
}

void SharedLister::DropEnded() {
    listings_.erase(std::remove_if(listings_.begin(), listings_.end(), [](const auto& l) { return l->ended; }),
                    listings_.end());
}

}  // namespace toolkit
