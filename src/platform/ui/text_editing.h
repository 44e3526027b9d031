// UTF-8 text as a one-line field edits it: whole characters only, control characters and broken bytes dropped,
// limits in characters and in bytes (the room service counts bytes).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace rt {

/// The first `limit` UTF-8 code points of a text (all of it when limit ≤ 0).
[[nodiscard]] std::string_view CutToCharacters(std::string_view text, int limit);
/// The longest start of a text holding at most `characters` code points and `bytes` bytes, cut between whole
/// characters; a limit ≤ 0 does not apply.
[[nodiscard]] std::string_view CutToLimits(std::string_view text, int characters, int bytes);
/// The text with everything a one-line field cannot hold left out: bytes that are not well-formed UTF-8, control
/// characters (line breaks, tabs, delete) and the C1 controls.
[[nodiscard]] std::string CleanTypedText(std::string_view text);
/// The byte offset of the character after / before the one at `at` (clamped to the text).
[[nodiscard]] size_t NextCharacter(std::string_view text, size_t at);
[[nodiscard]] size_t PreviousCharacter(std::string_view text, size_t at);
/// How many code points a well-formed UTF-8 text holds.
[[nodiscard]] int CountCharacters(std::string_view text);

}  // namespace rt
