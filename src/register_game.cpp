#include "register_game.h"

#include "catalogue/layers.h"
#include "catalogue/scenes.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "progress/register_progress.h"
#include "sound/game_clips.h"
#include "sound/register_sound.h"

void RegisterGame(rt::Registry& registry) {
    for (const auto& layer : catalogue::kLayers)
        registry.Layers().Define(layer.number, layer.name);
    RegisterProgress(registry);
    RegisterSound(registry);
}

void SetUpGame(rt::Runtime& runtime) {
    if (auto* mixer = runtime.GetSystem<rt::AudioMixer>()) sounds::AddGameClips(mixer->Clips());
}

rt::GameDefinition MakeGameDefinition() {
    rt::GameDefinition game;
    for (const auto& entry : catalogue::kScenes) {
        game.scenes.push_back({entry.index, std::string(entry.name), std::string(entry.file)});
    }
    game.firstScene = catalogue::kFirstScene;
    game.registerComponents = RegisterGame;
    game.setUpRuntime = SetUpGame;
    return game;
}
