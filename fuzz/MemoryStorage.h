// The settings storage of the fuzz targets: one file's text in memory, handed out in pieces
// of a chosen size (all of it at once unless told), and what a save writes kept in its place.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

#include "settings/Settings.h"

struct MemoryStorage : settings::SettingsStorage {
    std::string text;
    std::size_t pieceSize = std::string::npos;

    struct Stream : settings::TextStream {
        const std::string& text;
        std::size_t pieceSize, pos = 0;
        Stream(const std::string& t, std::size_t n) : text(t), pieceSize(n) {}
        bool Read(std::string& piece, std::string&) override {
            const std::size_t n = std::min(pieceSize, text.size() - pos);
            piece.assign(text, pos, n);
            pos += n;
            return true;
        }
    };
    std::unique_ptr<settings::TextStream> OpenText(const std::string&, std::string&) override {
        return std::make_unique<Stream>(text, pieceSize);
    }
    settings::WriteResult WriteText(const std::string&, const std::string& in) override {
        text = in;
        return {};
    }
};
