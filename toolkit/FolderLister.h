// Listing folders in the background: one pass gives a folder's files and subfolders,
// handed to the window thread in parts as they are found, so that a window shows before
// its lists are filled. A window's lists share the pass over a folder they show together.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/FileSystem.h"

namespace toolkit {

class FolderLister {
public:
    // What a part of a listing, the names found since the part before, asks of a list:
    // Hold: keep them, more come soon; Show: show what has come so far; Last: the listing
    // is complete, nothing comes after. A folder that cannot be read gives one empty Last.
    // (Parts come often, so that each is quickly sorted in; showing costs a whole list,
    // so the lister asks for it only every so often.)
    enum class Part { Hold, Show, Last };
    using Receive = std::function<void(FolderListing found, Part part)>;

    // A listing under way. Destroying it abandons the listing: nothing more is received.
    class Job {
    public:
        virtual ~Job() = default;
    };

    virtual ~FolderLister() = default;
    // Lists dir in one pass. receive runs on the window thread, once a part, in order; a
    // lister that has the names at hand may give every part before List returns.
    virtual std::unique_ptr<Job> List(const std::string& dir, Receive receive) = 0;
};

// Lists through a file system at once: the one part comes before List returns.
class ListerAtOnce : public FolderLister {
public:
    explicit ListerAtOnce(FileSystem& files) : files_(files) {}
    std::unique_ptr<Job> List(const std::string& dir, Receive receive) override;

private:
    FileSystem& files_;
};

// The lists of one window over a lister. A folder asked for while it is still being listed
// for another list joins that listing: the parts received so far come at once, the rest
// as they come; so a directory list and the file list that follows it read their folder
// once. While held, no listing starts; Start begins those still wanted, so that a folder a
// window's load sets and then sets another is never read. Outlives the jobs it gives.
class SharedLister : public FolderLister {
public:
    explicit SharedLister(FolderLister& lister, bool held = false);
    ~SharedLister() override;
    SharedLister(const SharedLister&) = delete;
    SharedLister& operator=(const SharedLister&) = delete;

    std::unique_ptr<Job> List(const std::string& dir, Receive receive) override;
    // Ends the hold: the listings asked for meanwhile start, in the order they were asked for.
    void Start();

private:
    struct Listing;
    class Share;

    void Begin(std::uint64_t listing);
    void Deliver(std::uint64_t listing, FolderListing found, Part part);
    void Leave(std::uint64_t listing, std::uint64_t share);
    Listing* Find(std::uint64_t listing);
    // Drops the listings that ended: a folder asked for again is read afresh.
    void DropEnded();

    FolderLister& lister_;
    bool held_;
    std::vector<std::unique_ptr<Listing>> listings_;
    std::uint64_t lastId_ = 0;
};

}  // namespace toolkit
