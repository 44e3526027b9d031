// Mixer groups and their exposed float parameters. A group's level is its own attenuation plus every exposed
// parameter it listens to, all in decibels: 0 dB is full level, -80 dB and below is silence.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class MixerGroups {
public:
    /// Lowest level, in decibels; at or below it a group is silent.
    static constexpr float kSilentDb = -80.0f;
    /// Highest level, in decibels.
    static constexpr float kMaxDb = 20.0f;
    /// The group that voices without a group name play through.
    static constexpr std::string_view kMaster = "Master";

    /// "Master", "Music" and "Effects", each exposing "volume" at 0 dB.
    MixerGroups();

    /// Adds (or redefines) a group that follows the given exposed parameters; new parameters start at 0 dB.
    void AddGroup(std::string name, std::vector<std::string> exposedParameters);
    /// True when a group of that name exists ("" names Master).
    [[nodiscard]] bool HasGroup(std::string_view name) const;

    /// Sets an exposed parameter, clamped to kSilentDb..kMaxDb. False (and nothing changes) for a name no group
    /// exposes or a value that is not a finite number.
    bool SetFloat(std::string_view name, float value);
    /// Reads an exposed parameter; false for a name no group exposes.
    bool GetFloat(std::string_view name, float& out) const;

    /// A group's linear gain (0..10): 1 at 0 dB, 0 at kSilentDb. Unknown names play through Master.
    [[nodiscard]] float Gain(std::string_view group) const;

    /// Decibels to a linear factor; kSilentDb and below give 0.
    [[nodiscard]] static float DbToGain(float db);

private:
    struct Group {
        float levelDb = 0.0f;
        std::vector<std::string> exposed;
        float gain = 1.0f;  // from levelDb and the exposed parameters, kept by Refresh
    };
    // Gains are read for every sounding voice in every frame; levels change rarely, so each group's is worked
    // out when a group or parameter changes.
    void Refresh();
    std::map<std::string, Group, std::less<>> groups;
    std::map<std::string, float, std::less<>> parameters;  // decibels
};

}  // namespace rt
