/*
 * Turns a decode's failure and its colour outcome into the short wordings of the log, by plain
 * switches that keep no state.
 */
#include "media/Picture.h"

namespace media {

const char* FailureText(Failure failure) {
    switch (failure) {
    case Failure::None: return "decoded";
    case Failure::NotAPicture: return "not a picture";
    case Failure::Damaged: return "damaged";
    case Failure::TooLarge: return "too large";
    case Failure::TooMuchWork: return "too much work";
    case Failure::Cancelled: return "cancelled";
    case Failure::CannotRead: return "cannot read";
    case Failure::Unsupported: return "unsupported";
    }
    // Reached only by a value that is none of the enumerators.
    return "unknown";
}

std::string ColourOutcomeText(const ColourOutcome& outcome) {
    switch (outcome.kind) {
    case ColourOutcome::Kind::Unmanaged: break;
    case ColourOutcome::Kind::Converted: return "colours converted";
    case ColourOutcome::Kind::Unconverted:
        // A null reason takes a general wording, as appending a null pointer to a std::string is
        // undefined.
        return std::string("colours as stored (") + (outcome.reason ? outcome.reason : "unusable colour profile") + ")";
    }
    return {};
}

}  // namespace media
