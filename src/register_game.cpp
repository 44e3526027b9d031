#include "register_game.h"

#include "catalogue/layers.h"
#include "catalogue/scenes.h"
#include "platform/core/registry.h"

void RegisterGame(rt::Registry& registry) {
    for (const auto& layer : catalogue::kLayers)
        registry.Layers().Define(layer.number, layer.name);
}

rt::GameDefinition MakeGameDefinition() {
    rt::GameDefinition game;
    for (const auto& entry : catalogue::kScenes) {
        game.scenes.push_back({entry.index, std::string(entry.name), std::string(entry.file)});
    }
    game.firstScene = catalogue::kFirstScene;
    game.registerComponents = RegisterGame;
    return game;
}
