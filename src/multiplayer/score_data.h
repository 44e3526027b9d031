// The scoreboard's list as it is stored under "scores": {"scores":[{"name":..,"score":..}]}, in insertion order.
#pragma once

#include "multiplayer/score.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScoreData {
    /// The entries in the order they were added; empty when created.
    std::vector<Score> scores;

    /// The stored JSON form.
    [[nodiscard]] std::string ToJson() const;
    /// Reads the stored JSON form; "{}" is an empty list. Nothing, with `error` set, when the text is malformed.
    [[nodiscard]] static std::optional<ScoreData> FromJson(std::string_view text, std::string& error);
};
