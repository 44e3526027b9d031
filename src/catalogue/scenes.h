// The scene table: scenes are loaded by index, and a few components compare the active scene's name.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace catalogue {

/// One row of the scene table.
struct SceneEntry {
    int index;              ///< position in the table; scenes are loaded by it
    std::string_view name;  ///< the scene's name, compared exactly by components
    std::string_view file;  ///< scene file, relative to the content's scenes folder
    std::string_view role;  ///< what the scene is for, for logs and tools
};

/// Scene indices.
inline constexpr int kTutorial1 = 0;
inline constexpr int kTutorial2 = 1;
inline constexpr int kLoading = 2;
inline constexpr int kMainMenus = 3;
inline constexpr int kMainGame = 4;
inline constexpr int kMainGameMedium = 5;
inline constexpr int kMainGameHard = 6;
inline constexpr int kLobby = 7;
inline constexpr int kMultiplayer = 8;

/// The scene the application opens with.
inline constexpr int kFirstScene = kTutorial1;

/// Scene names, compared whole and case-sensitive. Loading and Lobby are never compared; named for tools.
inline constexpr std::string_view kTutorial1Name = "Tutorial1";
inline constexpr std::string_view kTutorial2Name = "Tutorial2";
inline constexpr std::string_view kLoadingName = "Loading";
inline constexpr std::string_view kMainMenusName = "MainMenus";
inline constexpr std::string_view kMainGameName = "MainGame";
inline constexpr std::string_view kMainGameMediumName = "MainGameMediumL";
inline constexpr std::string_view kMainGameHardName = "MainGameHardL";
inline constexpr std::string_view kLobbyName = "Lobby";
inline constexpr std::string_view kMultiplayerName = "Multiplayer";

/// The whole table, ordered by index.
inline constexpr std::array<SceneEntry, 9> kScenes{{
    {kTutorial1, kTutorial1Name, "00-Tutorial1.json", "first tutorial; forwards to loading once both are done"},
    {kTutorial2, kTutorial2Name, "01-Tutorial2.json", "second tutorial"},
    {kLoading, kLoadingName, "02-Loading.json", "loads the main menu in the background"},
    {kMainMenus, kMainMenusName, "03-MainMenus.json", "main menu, shop and settings"},
    {kMainGame, kMainGameName, "04-MainGame.json", "single-player run, easy"},
    {kMainGameMedium, kMainGameMediumName, "05-MainGameMediumL.json", "single-player run, medium"},
    {kMainGameHard, kMainGameHardName, "06-MainGameHardL.json", "single-player run, hard"},
    {kLobby, kLobbyName, "07-Lobby.json", "multiplayer lobby and rooms"},
    {kMultiplayer, kMultiplayerName, "08-Multiplayer.json", "multiplayer match"},
}};

/// The table row of a scene index, or nothing when the index is out of range.
[[nodiscard]] constexpr std::optional<SceneEntry> SceneAt(int index) {
    if (index < 0 || index >= static_cast<int>(kScenes.size())) return std::nullopt;
    return kScenes[static_cast<std::size_t>(index)];
}

/// The index of the scene with exactly this name, or nothing.
[[nodiscard]] constexpr std::optional<int> SceneIndexOf(std::string_view name) {
    for (const SceneEntry& scene : kScenes) {
        if (scene.name == name) return scene.index;
    }
    return std::nullopt;
}

// The table's own rules, checked as it compiles: each row at its index, names and files distinct, and each file
// named "NN-Name.json" after its two-digit index and its scene's name.
[[nodiscard]] constexpr bool SceneTableIsConsistent() {
    for (std::size_t i = 0; i < kScenes.size(); ++i) {
        const SceneEntry& scene = kScenes[i];
        if (scene.index != static_cast<int>(i) || scene.index > 99) return false;
        const char prefix[] = {static_cast<char>('0' + scene.index / 10), static_cast<char>('0' + scene.index % 10),
                               '-'};
        if (scene.file.size() != 3 + scene.name.size() + 5 || scene.file.substr(0, 3) != std::string_view(prefix, 3) ||
            scene.file.substr(3, scene.name.size()) != scene.name || !scene.file.ends_with(".json"))
            return false;
        for (std::size_t j = 0; j < i; ++j) {
            if (kScenes[j].name == scene.name || kScenes[j].file == scene.file) return false;
        }
    }
    return true;
}

static_assert(SceneTableIsConsistent(), "scene rows in index order, distinct names and files, files NN-Name.json");
static_assert(kScenes[kMainGameMedium].name == kMainGameMediumName && kScenes[kMultiplayer].index == kMultiplayer);
static_assert(SceneAt(kFirstScene)->name == kTutorial1Name);

}  // namespace catalogue
