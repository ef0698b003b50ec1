// Shortening a text that is too long for its box: words from its start and its end are
// kept, as many as fit, with "..." between them, so that no word is cut; only a text whose
// last word alone does not fit is cut inside a word, still in its middle.
#pragma once

#include <functional>
#include <string>

namespace toolkit {

// The ellipsis that stands for what was left out.
inline constexpr const char* Ellipsis = "...";

// text as it stands when fits(text); otherwise the longest start and end of it, each a run
// of whole words, that fit with Ellipsis between them. A word ends after a blank or a path
// separator ("\\", "/"), so a path keeps its drive and its file name. When not even the
// last word fits with Ellipsis before it, whole characters (UTF-8 sequences) from the
// start and the end instead; Ellipsis alone when nothing more fits.
std::string ShortenInMiddle(const std::string& text, const std::function<bool(const std::string&)>& fits);

}  // namespace toolkit
