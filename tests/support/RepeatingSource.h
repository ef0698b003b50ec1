// A byte source of any size held in no memory, for the tests of both builds: a head, then
// a pattern over and over up to the size, counting what its reads give.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "media/ByteSource.h"

namespace testsupport {

class RepeatingSource final : public media::ByteSource {
public:
    RepeatingSource(std::string head, std::string pattern, std::uint64_t size)
        : head_(std::move(head)), pattern_(pattern.empty() ? std::string(1, '\0') : std::move(pattern)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size, std::size_t& done) override {
        auto* out = static_cast<char*>(buffer);
        done = 0;
        while (done < size && offset + done < size_) {
            const std::uint64_t at = offset + done;
            const char* from;
            std::uint64_t n;
            if (at < head_.size()) {
                from = head_.data() + at;
                n = head_.size() - at;
            } else {
                const std::uint64_t in = (at - head_.size()) % pattern_.size();
                from = pattern_.data() + in;
                n = pattern_.size() - in;
            }
            n = std::min<std::uint64_t>({n, size - done, size_ - at});
            std::memcpy(out + done, from, static_cast<std::size_t>(n));
            done += static_cast<std::size_t>(n);
        }
        given_ += done;
        return true;
    }
    // The bytes all reads so far have given.
    std::uint64_t BytesGiven() const { return given_; }

private:
    std::string head_, pattern_;
    std::uint64_t size_;
    std::uint64_t given_ = 0;
};

}  // namespace testsupport
