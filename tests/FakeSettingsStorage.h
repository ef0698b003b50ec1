// An in-memory settings storage for the native tests: paths map to the file's text.
// A missing path reads as no file; a file can be made unreadable, at its opening or
// partway through, and writes can be made to fail.
#pragma once

#include <algorithm>
#include <cstddef>
#include <map>
#include <memory>
#include <string>

#include "settings/Settings.h"

struct FakeSettingsStorage : settings::SettingsStorage {
    std::map<std::string, std::string> files;       // path -> text
    std::map<std::string, std::string> unreadable;  // path -> why it cannot be opened
    std::size_t pieceSize = 1 << 16;                // the text comes in pieces this long
    std::size_t failReadAt = std::string::npos;     // reading fails at this byte
    std::string readFailure = "The device is not ready.";
    bool failWrites = false;                        // WriteText fails and changes nothing
    std::string failReason = "Access is denied.";
    int reads = 0;
    int writes = 0;
    mutable std::size_t bytesRead = 0;  // handed out by the streams, all together

    struct Stream : settings::TextStream {
        const FakeSettingsStorage& storage;
        std::string text;
        std::size_t pos = 0;
        Stream(const FakeSettingsStorage& s, std::string t) : storage(s), text(std::move(t)) {}
        bool Read(std::string& piece, std::string& reason) override {
            if (pos >= storage.failReadAt) {
                reason = storage.readFailure;
                return false;
            }
            const std::size_t n = std::min({storage.pieceSize, text.size() - pos, storage.failReadAt - pos});
            piece.assign(text, pos, n);
            pos += n;
            storage.bytesRead += n;
            return true;
        }
    };

    std::unique_ptr<settings::TextStream> OpenText(const std::string& path, std::string& reason) override {
        ++reads;
        if (auto bad = unreadable.find(path); bad != unreadable.end()) {
            reason = bad->second;
            return nullptr;
        }
        auto it = files.find(path);
        if (it == files.end()) return nullptr;
        return std::make_unique<Stream>(*this, it->second);
    }
    settings::WriteResult WriteText(const std::string& path, const std::string& text) override {
        ++writes;
        if (failWrites) return settings::WriteResult::Failed(failReason);
        files[path] = text;
        return {};
    }
};
