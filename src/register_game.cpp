#include "register_game.h"

#include "ads/register_ads.h"
#include "autoplay/autoplay_bot.h"
#include "catalogue/layers.h"
#include "catalogue/scenes.h"
#include "enemies/register_enemies.h"
#include "hero/register_hero.h"
#include "multiplayer/duel_ledger.h"
#include "multiplayer/register_multiplayer.h"
#include "platform/audio/audio_mixer.h"
#include "platform/core/registry.h"
#include "platform/core/runtime.h"
#include "platform/net/room_client.h"
#include "platform/physics/physics_world.h"
#include "progress/register_progress.h"
#include "server/embedded_server.h"
#include "sound/game_clips.h"
#include "sound/register_sound.h"
#include "tutorial/register_tutorial.h"
#include "world/register_world.h"

#include "feedback/register_feedback.h"

#include <array>
#include <memory>
#include <utility>

void RegisterGame(rt::Registry& registry) {
    for (const auto& layer : catalogue::kLayers)
        registry.Layers().Define(layer.number, layer.name);
    RegisterProgress(registry);
    RegisterSound(registry);
    RegisterHero(registry);
    RegisterEnemies(registry);
    RegisterWorld(registry);
    RegisterFeedback(registry);
    RegisterAds(registry);
    RegisterTutorial(registry);
    RegisterMultiplayer(registry);
}

namespace {

// Pairs of layers that pass through each other: shots do not hit their own side or their own kind, and the hero
// runs through the enemies it shoots. Match shots pass through each other, and the duel's two bodies through each
// other: the other member's copy is moved from afar, and a moved body would shove the own one through walls.
constexpr std::array<std::pair<catalogue::Layer, catalogue::Layer>, 7> kPassThrough{{
    {catalogue::kPlayerShotLayer, catalogue::kPlayerLayer},
    {catalogue::kPlayerShotLayer, catalogue::kPlayerShotLayer},
    {catalogue::kEnemyShotLayer, catalogue::kEnemyLayer},
    {catalogue::kEnemyShotLayer, catalogue::kEnemyShotLayer},
    {catalogue::kPlayerLayer, catalogue::kEnemyLayer},
    {catalogue::kNetShotLayer, catalogue::kNetShotLayer},
    {catalogue::kNetPlayerLayer, catalogue::kNetPlayerLayer},
}};

}  // namespace

void SetUpGame(rt::Runtime& runtime) {
    if (auto* mixer = runtime.GetSystem<rt::AudioMixer>()) sounds::AddGameClips(mixer->Clips());
    if (auto* physics = runtime.GetSystem<rt::PhysicsWorld>()) {
        for (const auto& [a, b] : kPassThrough)
            physics->SetLayersCollide(a.number, b.number, false);
    }
    // Two windows on one machine find each other without any set-up: the first serves the rooms itself.
    if (auto* client = runtime.GetSystem<rt::RoomClient>()) {
        client->HostServersWith(rooms::EmbeddedServerFactory());
        // What the duel's checks of the other members' calls and scores go by.
        runtime.AddSystem(std::make_unique<multiplayer::DuelLedger>(*client));
    }
}

rt::GameDefinition MakeGameDefinition() {
    rt::GameDefinition game;
    game.name = "runfire";
    game.title = "Runfire";
    game.summary = "run right, jump the gaps, shoot back.";
    game.dataFolder = "runfire";
    game.environmentPrefix = "RUNFIRE_";
    for (const auto& entry : catalogue::kScenes) {
        game.scenes.push_back({entry.index, std::string(entry.name), std::string(entry.file)});
    }
    game.firstScene = catalogue::kFirstScene;
    game.registerComponents = RegisterGame;
    game.setUpRuntime = SetUpGame;
    game.makeAutoplay = [] { return std::make_unique<AutoplayBot>(); };
    return game;
}
