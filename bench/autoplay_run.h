// The runtime as `runfire --headless --autoplay` puts it together, with the medium run scene open: what the run
// benches play, each from a fresh data folder.
#pragma once

#include "platform/core/runtime.h"

#include <filesystem>
#include <memory>

/// How the run's frames are drawn.
enum class Drawing { None, Offscreen };

/// A folder under the temp directory for this process's runs, removed when the program ends.
class BenchFolder {
public:
    BenchFolder();
    ~BenchFolder();
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    /// An empty data folder for the next run: no preferences or saves left by an earlier one.
    [[nodiscard]] std::filesystem::path FreshDataDir() const;
    /// The folder itself, for other folders of a run.
    [[nodiscard]] const std::filesystem::path& Root() const { return root; }

private:
    std::filesystem::path root;
};

/// The medium run scene open in a runtime with the bot (seed 1) and, when asked, every frame drawn off-screen at
/// the default quality (what the headless screenshot path draws, each frame).
class AutoplayRun {
public:
    AutoplayRun(const std::filesystem::path& dataDir, Drawing drawing);

    /// Clones `count` more enemies spread evenly along the start of the path, at the three platform heights in
    /// turn. They need no ground: their colliders are static and they have no body, so nothing makes them fall.
    void AddEnemies(int count);

    [[nodiscard]] rt::Runtime& Rt() { return *runtime; }

private:
    std::unique_ptr<rt::Runtime> runtime;
};
