/*
 * Works out each group's linear gain whenever AddGroup or SetFloat changes a level, through
 * Refresh, so that Gain is only a map lookup.
 */
#include "platform/audio/mixer_groups.h"

#include <algorithm>
#include <cmath>

namespace rt {

MixerGroups::MixerGroups() {
    for (const char* name : {"Master", "Music", "Effects"})
        AddGroup(name, {"volume"});
}

void MixerGroups::AddGroup(std::string name, std::vector<std::string> exposedParameters) {
    // A parameter that another group already exposes keeps its current value; Refresh relies on
    // each exposed name having an entry here.
    for (const auto& parameter : exposedParameters)
        parameters.try_emplace(parameter, 0.0f);
    groups.insert_or_assign(std::move(name), Group{0.0f, std::move(exposedParameters)});
    Refresh();
}

void MixerGroups::Refresh() {
    for (auto& [name, group] : groups) {
        float db = group.levelDb;
        for (const auto& parameter : group.exposed)
            db += parameters.find(parameter)->second;
        group.gain = DbToGain(db);
    }
}

bool MixerGroups::HasGroup(std::string_view name) const {
    return groups.contains(name.empty() ? kMaster : name);
}

bool MixerGroups::SetFloat(std::string_view name, float value) {
    const auto it = parameters.find(name);
    // NaN would pass through std::clamp and spoil the gain of every group that adds it.
    if (it == parameters.end() || !std::isfinite(value)) return false;
    it->second = std::clamp(value, kSilentDb, kMaxDb);
    Refresh();
    return true;
}

bool MixerGroups::GetFloat(std::string_view name, float& out) const {
    const auto it = parameters.find(name);
    if (it == parameters.end()) return false;
    out = it->second;
    return true;
}

float MixerGroups::Gain(std::string_view group) const {
    auto it = groups.find(group.empty() ? kMaster : group);
    if (it == groups.end()) it = groups.find(kMaster);
    if (it == groups.end()) return 1.0f;
    return it->second.gain;
}

float MixerGroups::DbToGain(float db) {
    // Summed levels can leave the range each parameter is clamped to, so the limits apply again:
    // two parameters at 20 dB give a gain of 10, not 100.
    if (db <= kSilentDb) return 0.0f;
    return std::pow(10.0f, std::min(db, kMaxDb) / 20.0f);
}

}  // namespace rt
