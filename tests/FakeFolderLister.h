// A folder lister for the native tests, over the fake file system: it lists at once, or,
// held, keeps each listing (what the folder held when it was asked for) until the test
// gives it out, in parts or whole. Every folder asked for is recorded, in order.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FakeFileSystem.h"
#include "toolkit/FolderLister.h"

struct FakeFolderLister : toolkit::FolderLister {
    struct Listing {
        std::string dir;
        Receive receive;
        toolkit::FolderListing rest;  // what is still to be given
        bool abandoned = false;
        bool ended = false;
    };

    explicit FakeFolderLister(FakeFileSystem& fs) : files(fs) {}

    FakeFileSystem& files;
    bool hold = false;
    std::vector<std::string> asked;
    std::vector<std::shared_ptr<Listing>> listings;  // those asked for while held

    std::unique_ptr<Job> List(const std::string& dir, Receive receive) override {
        asked.push_back(dir);
        if (!hold) {
            receive(files.ListFolder(dir), Part::Last);
            return std::make_unique<Job>();
        }
        auto listing = std::make_shared<Listing>();
        listing->dir = dir;
        listing->receive = std::move(receive);
        listing->rest = files.ListFolder(dir);
        listings.push_back(listing);
        return std::make_unique<HeldJob>(listing);
    }

    // The folders whose listings were asked for while held and neither ended nor abandoned.
    std::vector<std::string> Running() const {
        std::vector<std::string> dirs;
        for (const auto& l : listings)
            if (!l->abandoned && !l->ended) dirs.push_back(l->dir);
        return dirs;
    }
    int Abandoned() const {
        return static_cast<int>(std::count_if(listings.begin(), listings.end(), [](const auto& l) { return l->abandoned; }));
    }

    // Gives the next files and folders of the running listing of dir as one part, to be
    // shown or held (the last when nothing is left after it); false when dir has no
    // running listing.
    bool Give(const std::string& dir, size_t files, size_t folders, bool show = true) {
        Listing* l = Find(dir);
        if (!l) return false;
        toolkit::FolderListing part;
        files = std::min(files, l->rest.Files.size());
        folders = std::min(folders, l->rest.Folders.size());
        part.Files.assign(l->rest.Files.begin(), l->rest.Files.begin() + static_cast<long>(files));
        part.Folders.assign(l->rest.Folders.begin(), l->rest.Folders.begin() + static_cast<long>(folders));
        l->rest.Files.erase(l->rest.Files.begin(), l->rest.Files.begin() + static_cast<long>(files));
        l->rest.Folders.erase(l->rest.Folders.begin(), l->rest.Folders.begin() + static_cast<long>(folders));
        const bool last = l->rest.Files.empty() && l->rest.Folders.empty();
        l->ended = last;
        const Receive receive = l->receive;  // the receiver may abandon the listing
        receive(std::move(part), last ? Part::Last : show ? Part::Show : Part::Hold);
        return true;
    }
    // Gives the rest of dir's running listing as its last part.
    bool Release(const std::string& dir) { return Give(dir, static_cast<size_t>(-1), static_cast<size_t>(-1)); }
    // Ends every running listing so.
    void ReleaseAll() {
        for (std::string dir = NextRunning(); !dir.empty(); dir = NextRunning()) Release(dir);
    }

private:
    struct HeldJob : Job {
        explicit HeldJob(std::shared_ptr<Listing> l) : listing(std::move(l)) {}
        ~HeldJob() override {
            if (!listing->ended) listing->abandoned = true;
        }
        std::shared_ptr<Listing> listing;
    };

    Listing* Find(const std::string& dir) {
        for (auto& l : listings)
            if (l->dir == dir && !l->abandoned && !l->ended) return l.get();
        return nullptr;
    }
    std::string NextRunning() const {
        const std::vector<std::string> running = Running();
        return running.empty() ? std::string() : running.front();
    }
};
