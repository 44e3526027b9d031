// The scene table and scene loads: at once, in the background with progress, and the survivors of loads.
#pragma once

#include "platform/core/scene.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Runtime;
class Component;
class GameObject;
class ObjectBuilder;

/// One row of the scene table.
struct SceneEntry {
    int index = 0;
    std::string name;
    std::string file;  ///< relative to the content folder's scenes/
};

/// The progress of a background load, as the loading screen reads it.
class BackgroundLoad {
public:
    /// 0 to 0.9 while building; stays at 0.9 until the scene is switched in, then 1.
    [[nodiscard]] float Progress() const { return progress; }
    /// True once the scene has been switched in (or the load failed).
    [[nodiscard]] bool IsDone() const { return done; }
    /// True when the load failed; the error is in the log and the old scene stays.
    [[nodiscard]] bool Failed() const { return failed; }
    [[nodiscard]] int Index() const { return index; }

private:
    friend class SceneManager;
    int index = -1;
    float progress = 0.0f;
    bool done = false;
    bool failed = false;
};

class SceneManager {
public:
    using LoadedHandler = std::function<void(int index, const std::string& name)>;

    explicit SceneManager(Runtime& runtime);
    ~SceneManager();

    /// Sets the scene table (index → file). Indices must be 0..n-1 in order.
    void SetTable(std::vector<SceneEntry> table);
    [[nodiscard]] const std::vector<SceneEntry>& Table() const { return table; }
    /// The row of an index, or nothing.
    [[nodiscard]] std::optional<SceneEntry> Entry(int index) const;

    /// The scene the game plays in.
    [[nodiscard]] Scene& Active() { return *active; }
    [[nodiscard]] const Scene& Active() const { return *active; }
    /// The scene of objects that survive scene loads.
    [[nodiscard]] Scene& Survivors() { return *survivors; }
    [[nodiscard]] const Scene& Survivors() const { return *survivors; }

    /// Builds and switches to a scene now, outside the frame loop (start-up, tests). Throws LoadError.
    void Open(int index);
    void OpenFile(const std::filesystem::path& file);

    /// Loads a scene by index; it replaces the current one at the end of this frame.
    void LoadScene(int index);
    /// Loads a scene file (relative paths against the active scene's file); used by test fixtures.
    void LoadSceneFile(const std::filesystem::path& file);
    /// Loads a scene by index over several frames; it is switched in once built.
    std::shared_ptr<const BackgroundLoad> LoadSceneInBackground(int index);
    /// Marks a root object (a child's root is taken) to survive scene loads.
    void KeepAcrossLoads(GameObject& object);

    /// Calls `handler` after each scene switch, while `subscriber` lives.
    void OnSceneLoaded(Component& subscriber, LoadedHandler handler);
    /// Calls `handler` after each scene switch, for the runtime's lifetime.
    void OnSceneLoaded(LoadedHandler handler);

    /// Frame loop: advances a background load and switches in a pending scene. Called at the end of a frame.
    void EndOfFrame();
    /// Ends every scene (at shutdown).
    void CloseAll();

private:
    struct Pending;
    struct Subscriber {
        std::weak_ptr<Component> owner;
        bool owned = false;
        LoadedHandler handler;
    };

    std::filesystem::path FileOf(int index) const;
    std::unique_ptr<Pending> Prepare(const std::filesystem::path& file, int index);
    void BuildSome(Pending& pending, size_t budget);
    void SwitchTo(std::unique_ptr<Pending> pending);
    void FailLoad(const std::string& message);

    Runtime& runtime;
    std::vector<SceneEntry> table;
    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> survivors;
    std::filesystem::path activeFile;
    std::unique_ptr<Pending> pending;
    std::shared_ptr<BackgroundLoad> background;
    std::vector<Subscriber> subscribers;
};

}  // namespace rt
