/*
 * Fills a clip library with two effects and two themes, each as a name, a length in frames and a
 * function that synthesises it.
 */
#include "sound/game_clips.h"

#include "sound/sound_effects.h"
#include "sound/sound_names.h"

namespace sounds {

void AddGameClips(rt::AudioClips& clips) {
    clips.Add(rt::AudioClip(std::string(kPistolShot), PistolShotFrames(), SynthesisePistolShot));
    clips.Add(rt::AudioClip(std::string(kButtonCicck), ButtonClickFrames(), SynthesiseButtonClick));
    for (const rt::ThemeScore& score : {ActionTheme(), MenuTheme()}) {
        // The lambda keeps its own copy of the score, because the loop's list is gone when
        // synthesis runs later.
        clips.Add(rt::AudioClip(score.name, rt::ThemeFrames(score), [score] { return rt::SynthesiseTheme(score); }));
    }
}

}  // namespace sounds
