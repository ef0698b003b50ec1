// IccParts: a JPEG's profile put back together from its APP2 markers.
#include "media/PictureColours.h"

#include <algorithm>

namespace media {

std::uint8_t* IccParts::Part(int number, int count, std::size_t size) {
    if (failure_) return nullptr;
    // count_ is 0 until a first part is accepted, which then fixes it.
    if (number < 1 || count < 1 || number > count || (count_ != 0 && count != count_)) {
        Refuse(unusable::Damaged);
        return nullptr;
    }
    for (const auto& part : parts_)
        if (part.first == number) {
            Refuse(unusable::Damaged);
            return nullptr;
        }
    // bytes_ never passes kMaxProfileBytes, so this subtraction cannot wrap, as bytes_ + size
    // could.
    if (size > kMaxProfileBytes - bytes_) {
        Refuse(unusable::TooLarge);
        return nullptr;
    }
    count_ = count;
    bytes_ += size;
    parts_.emplace_back(number, std::vector<std::uint8_t>(size));
    // The buffer stays put when parts_ grows, but a later refusal frees it: fill it before the
    // next call.
    return parts_.back().second.data();
}

void IccParts::Refuse(const char* why) {
    failure_ = why;
    parts_.clear();
    parts_.shrink_to_fit();
}

void IccParts::Assemble(PictureColours& colours) {
    if (failure_) {
        colours.SetUnusable(failure_);
        return;
    }
    if (parts_.empty()) return;
    // The numbers kept are distinct and within 1 to count_, so an equal total means none is
    // missing; parts 3 and 1 of 3 make 2, hence damaged.
    if (static_cast<int>(parts_.size()) != count_) {
        colours.SetUnusable(unusable::Damaged);
        return;
    }
    std::sort(parts_.begin(), parts_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::uint8_t> profile;
    profile.reserve(bytes_);
    for (const auto& part : parts_) profile.insert(profile.end(), part.second.begin(), part.second.end());
    colours.SetIcc(std::move(profile));
}

}  // namespace media
