// A scene's sound manager: gives each named sound its own voice when created, starts the scene's theme before its
// first frame and plays sounds by name. The one implementation behind AudioManager, AudioManagerGameMAin,
// AudioManagerMain and AudioMangerMulti, which differ only in their theme's name.
//
// Callers find the manager class they use in their scene each time and hold no reference:
//
//     if (auto* audio = GetRuntime().FindFirstActive<AudioManagerGameMAin>()) audio->Play("PistolShot");
#pragma once

#include "platform/core/component.h"
#include "sound/sound.h"

#include <string>
#include <string_view>
#include <vector>

class SoundManager : public rt::Component {
public:
    /// The named sounds, in scene-data order.
    std::vector<Sound> sound;

    /// Starts the first record named exactly `name` from its beginning; an unknown name writes
    /// "Error. Please check the sound name" to the log (information level) and plays nothing.
    void Play(const std::string& name);

    /// Gives every record a voice on this object, idle, with the record's clip, volume, pitch, loop and group.
    void OnCreate() override;
    /// Plays the theme.
    void OnStart() override;

    /// The name of the theme played before the first frame.
    [[nodiscard]] std::string_view ThemeName() const { return theme; }

protected:
    explicit SoundManager(std::string_view theme) : theme(theme) {}

private:
    std::string_view theme;
};
