// The save file a player's first start leaves behind: the second tutorial writes "player.data" once both tutorials
// are done. Runs of the game scenes start from it, as a player's do; without it the joystick sizer of those scenes
// logs the missing file in every frame.
#pragma once

#include "platform/base/log.h"
#include "platform/storage/files.h"
#include "progress/player_data.h"

#include <filesystem>
#include <stdexcept>

namespace rt::testing {

inline void WriteTutorialsDoneSave(const std::filesystem::path& dataDir) {
    std::filesystem::create_directories(dataDir);
    Log log;
    Files files(dataDir, log);
    PlayerData data;
    data.level = 2;
    if (!files.SaveRecord(files.DataPath() + "/player.data", data.ToRecord()))
        throw std::runtime_error("cannot write player.data in " + dataDir.string());
}

}  // namespace rt::testing
