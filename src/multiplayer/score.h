// One scoreboard entry: a member's name with that member's kills.
#pragma once

#include <string>
#include <utility>

struct Score {
    /// The member's nickname.
    std::string name;
    /// The member's kills (whole values).
    float score = 0.0f;

    Score() = default;
    /// An entry for `name` with `score` kills.
    Score(std::string name, float score) : name(std::move(name)), score(score) {}
};
