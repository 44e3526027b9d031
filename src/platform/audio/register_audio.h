// The audio module's components and its service, as the application sets them up.
#pragma once

#include <memory>

namespace rt {

class AudioMixer;
class Log;
class Registry;

/// Registers AudioSource (clip, volume, pitch, loop, playOnAwake, mixerGroup; operations Play and Stop).
void RegisterAudio(Registry& registry);

/// The mixer with the game's synthesised clips: silent for headless runs, SDL_mixer otherwise (clips are
/// synthesised at once then, so the first sound does not stall). `log` must outlive the mixer.
[[nodiscard]] std::unique_ptr<AudioMixer> MakeAudioMixer(Log& log, bool headless);

}  // namespace rt
