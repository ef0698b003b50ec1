// An in-memory file system for the native tests: directories map to their file names.
// Folders can be marked hidden, and links (or junctions) lead from a path to another
// folder: a path through a link lists what the folder it leads to holds. Files may be
// given attributes (a cloud drive's placeholder).
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "toolkit/FileSystem.h"

struct FakeFileSystem : toolkit::FileSystem {
    std::map<std::string, std::vector<std::string>> files;  // dir -> file names
    std::map<std::string, std::vector<std::string>> dirs;   // dir -> subdirectory names
    std::vector<std::string> drives{"C:\\"};
    std::map<std::string, std::string> labels;      // root -> volume label
    std::map<std::string, std::string> unreadable;  // dir -> the reason it cannot be read
    std::map<std::string, std::string> driveDirs;   // root -> that drive's current directory
    std::set<std::string> hidden;                   // folders marked hidden or system
    std::map<std::string, std::string> links;       // link path -> the folder it leads to
    std::map<std::string, std::uint32_t> attributes;  // file path -> its attributes
    int listings = 0;

    // The path with every link on its way followed.
    std::string Resolve(std::string path) const {
        for (int round = 0; round < 16; ++round) {
            bool followed = false;
            for (const auto& [link, target] : links) {
                if (path.compare(0, link.size(), link) != 0) continue;
                if (path.size() != link.size() && path[link.size()] != '\\') continue;
                path = target + path.substr(link.size());
                followed = true;
                break;
            }
            if (!followed) break;
        }
        return path;
    }

    std::vector<std::string> ListFiles(const std::string& dir) override {
        ++listings;
        auto it = files.find(Resolve(dir));
        return it == files.end() ? std::vector<std::string>{} : it->second;
    }
    std::vector<std::string> ListDirectories(const std::string& dir) override {
        auto it = dirs.find(Resolve(dir));
        std::vector<std::string> names = it == dirs.end() ? std::vector<std::string>{} : it->second;
        for (const auto& [link, target] : links)
            if (Parent(link) == Resolve(dir)) names.push_back(link.substr(link.rfind('\\') + 1));
        return names;
    }
    toolkit::FolderListing ListFolder(const std::string& dir) override {
        toolkit::FolderListing listing;
        listing.Files = ListFiles(dir);
        for (std::string& name : ListDirectories(dir)) {
            const std::string path = toolkit::JoinPath(Resolve(dir), name);
            listing.Folders.push_back({name, hidden.count(path) != 0, links.count(path) != 0});
        }
        return listing;
    }
    std::string ResolvedPath(const std::string& dir) override { return Resolve(dir); }
    std::uint32_t FileAttributes(const std::string& path) override {
        auto it = attributes.find(path);
        return it == attributes.end() ? 0 : it->second;
    }
    bool DirectoryExists(const std::string& dir) override {
        const std::string d = Resolve(dir);
        return files.count(d) != 0 || dirs.count(d) != 0;
    }
    std::string Unreadable(const std::string& dir) override {
        auto it = unreadable.find(dir);
        if (it != unreadable.end()) return it->second;
        return DirectoryExists(dir) ? std::string() : "The system cannot find the path specified.";
    }
    std::vector<std::string> Drives() override { return drives; }
    std::string VolumeLabel(const std::string& root) override {
        auto it = labels.find(root);
        return it == labels.end() ? std::string() : it->second;
    }
    std::string DriveDirectory(const std::string& root) override {
        auto it = driveDirs.find(root);
        return it == driveDirs.end() ? root : it->second;
    }

private:
    static std::string Parent(const std::string& path) {
        const size_t slash = path.rfind('\\');
        if (slash == std::string::npos) return std::string();
        return slash > 0 && path[slash - 1] == ':' ? path.substr(0, slash + 1) : path.substr(0, slash);
    }
};
