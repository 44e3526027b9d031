// One named sound of a sound manager's list, filled in the scene data.
#pragma once

#include "platform/audio/audio_source.h"
#include "platform/core/ref.h"

#include <string>

struct Sound {
    /// The name callers play it by; matched exactly (case-sensitive, whole string).
    std::string name;
    /// The clip's name in the clip library.
    std::string clip;
    /// Volume given to the voice, 0..1.
    float volume = 1.0f;
    /// Pitch (playback rate) given to the voice.
    float pitch = 1.0f;
    /// Whether the voice loops.
    bool loop = false;
    /// The voice the manager made for this record when it was created; not part of the scene data.
    rt::Ref<rt::AudioSource> source;
    /// The mixer group the voice plays through.
    std::string output;
};
