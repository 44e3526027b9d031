/*
 * Gives each record of a manager's list its own voice on the manager's object, then plays voices
 * by name, the theme first. OnCreate must run before Play, which reaches a voice only through its
 * record's source.
 */
#include "sound/sound_manager.h"

#include "platform/base/log.h"
#include "platform/core/game_object.h"

#include <algorithm>

void SoundManager::OnCreate() {
    for (Sound& record : sound) {
        auto& voice = GetObject().AddComponent<rt::AudioSource>();
        voice.clip = record.clip;
        voice.volume = record.volume;
        voice.pitch = record.pitch;
        voice.loop = record.loop;
        voice.mixerGroup = record.output;
        record.source = &voice;
    }
}

void SoundManager::OnStart() {
    Play(std::string(theme));
}

void SoundManager::Play(const std::string& name) {
    // The first match wins, so a later record with the same name is not reached.
    const auto record = std::find_if(sound.begin(), sound.end(), [&](const Sound& s) { return s.name == name; });
    if (record == sound.end()) {
        Logger().Info("Error. Please check the sound name");
        return;
    }
    record->source->Play();
}
