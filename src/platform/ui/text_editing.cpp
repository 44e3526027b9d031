/*
 * Cuts, cleans and walks UTF-8 text by byte offset. CleanTypedText decodes strictly through
 * SequenceAt, while cutting, stepping and counting look only at continuation bytes and take a byte
 * with the continuations after it as one character. Nothing is kept between calls, and the cut
 * functions return views into the caller's text, which must outlive them.
 */
#include "platform/ui/text_editing.h"

#include <cstdint>

namespace rt {
namespace {

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at `at` and its code point; 0 when the bytes there are broken
// (a stray continuation, an overlong form, a surrogate, past U+10FFFF, or cut short).
size_t SequenceAt(std::string_view text, size_t at, uint32_t& code) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    uint32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!IsContinuation(byte)) return 0;
        code = (code << 6) | (byte & 0x3F);
    }
    // The minimum refuses overlong forms: C1 BF decodes to 0x7F, which is below 0x80 and belongs
    // in one byte.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

bool IsControl(uint32_t code) {
    return code < 0x20 || (code >= 0x7F && code <= 0x9F);
}

}  // namespace

std::string_view CutToCharacters(std::string_view text, int limit) {
    return CutToLimits(text, limit, 0);
}

std::string_view CutToLimits(std::string_view text, int characters, int bytes) {
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t next = NextCharacter(text, at);
        if (characters > 0 && count == characters) break;
        // Tested before the character is counted, so one that would cross the limit is left out
        // whole: two 2-byte characters with bytes = 3 give the first one only.
        if (bytes > 0 && next > static_cast<size_t>(bytes)) break;
        ++count;
        at = next;
    }
    return text.substr(0, at);
}

std::string CleanTypedText(std::string_view text) {
    std::string clean;
    size_t at = 0;
    while (at < text.size()) {
        uint32_t code = 0;
        const size_t length = SequenceAt(text, at, code);
        if (length == 0) {
            ++at;  // a broken byte: skipped alone, so the characters after it survive
            continue;
        }
        // Tested on the decoded code point, because a C1 control such as U+0085 arrives as two
        // bytes, C2 85.
        if (!IsControl(code)) clean.append(text.substr(at, length));
        at += length;
    }
    return clean;
}

size_t NextCharacter(std::string_view text, size_t at) {
    if (at >= text.size()) return text.size();
    // Moves at least one byte even from a stray continuation, so the loops built on this function
    // end.
    ++at;
    while (at < text.size() && IsContinuation(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

size_t PreviousCharacter(std::string_view text, size_t at) {
    if (at > text.size()) at = text.size();
    if (at == 0) return 0;
    // From the end of 61 C3 A9, offset 3, this lands on A9 at 2, and the loop then backs up to C3
    // at 1.
    --at;
    while (at > 0 && IsContinuation(static_cast<unsigned char>(text[at])))
        --at;
    return at;
}

int CountCharacters(std::string_view text) {
    int count = 0;
    for (size_t at = 0; at < text.size(); at = NextCharacter(text, at))
        ++count;
    return count;
}

}  // namespace rt
