/*
 * Turns the score list into JSON text and back. ToJson writes the shape FromJson accepts, so a
 * saved list reads back in the same order. FromJson checks as it goes and stops at the first
 * problem, with the reason in `error` and no partial list returned.
 */
#include "multiplayer/score_data.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

std::string ScoreData::ToJson() const {
    // Made an array explicitly: an empty list then gives {"scores":[]}, whereas a default value
    // would give null, which FromJson refuses.
    nlohmann::json list = nlohmann::json::array();
    for (const Score& entry : scores)
        list.push_back({{"name", entry.name}, {"score", entry.score}});
    return nlohmann::json{{"scores", std::move(list)}}.dump();
}

std::optional<ScoreData> ScoreData::FromJson(std::string_view text, std::string& error) {
    // With exceptions switched off, a syntax error comes back as a discarded value.
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        error = "not valid JSON";
        return std::nullopt;
    }
    if (!root.is_object()) {
        error = "expected an object";
        return std::nullopt;
    }
    ScoreData data;
    const auto list = root.find("scores");
    if (list == root.end()) return data;  // "{}": nothing stored yet
    if (!list->is_array()) {
        error = "scores: expected a list";
        return std::nullopt;
    }
    for (size_t i = 0; i < list->size(); ++i) {
        const nlohmann::json& entry = (*list)[i];
        const std::string where = "scores[" + std::to_string(i) + "]: ";
        if (!entry.is_object()) {
            error = where + "expected an object";
            return std::nullopt;
        }
        const auto name = entry.find("name");
        const auto score = entry.find("score");
        if (name == entry.end() || !name->is_string()) {
            error = where + "name: expected a text";
            return std::nullopt;
        }
        // The range is tested as a double, before narrowing: 1e300 is finite but does not fit a
        // float.
        if (score == entry.end() || !score->is_number() || !std::isfinite(score->get<double>()) ||
            std::abs(score->get<double>()) > std::numeric_limits<float>::max()) {
            error = where + "score: expected a number";
            return std::nullopt;
        }
        data.scores.emplace_back(name->get<std::string>(), score->get<float>());
    }
    return data;
}
