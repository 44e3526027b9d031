/*
 * Queues typed text and editing keys in arrival order until the reader takes them; Want gates the
 * queue, so Type and Press drop what comes while it is off.
 */
#include "platform/input/text_input.h"

#include <utility>

namespace rt {

void TextInput::Want(bool want) {
    wanted = want;
    if (!wanted) edits.clear();  // nobody is left to read them
}

void TextInput::Type(std::string_view text) {
    if (wanted && !text.empty()) edits.push_back({std::string(text), std::nullopt});
}

void TextInput::Press(TextKey key) {
    if (wanted) edits.push_back({{}, key});
}

std::vector<TextEdit> TextInput::Take() {
    // Empties the queue in the same step, so each edit is handed out once.
    return std::exchange(edits, {});
}

std::optional<TextKey> TextInput::KeyFromName(std::string_view name) {
    static constexpr std::pair<std::string_view, TextKey> kNames[] = {
        {"backspace", TextKey::Backspace}, {"delete", TextKey::Delete}, {"left", TextKey::Left},
        {"right", TextKey::Right},         {"home", TextKey::Home},     {"end", TextKey::End},
        {"enter", TextKey::Enter},         {"escape", TextKey::Escape}};
    // The match is exact and case-sensitive: "Delete" gives nothing.
    for (const auto& [n, k] : kNames) {
        if (n == name) return k;
    }
    return std::nullopt;
}

}  // namespace rt
