// The runtime: owns the services, the scenes and the frame loop.
//
// Order of one frame: input events → OnStart for active components that have not started → the physics steps due
// (each: OnPhysicsStep for all, the world's step, then contact and trigger events) → OnFrame → routines whose wait
// is over → room-service and ad-service callbacks → render → end-of-frame destructions → a pending scene switch.
// A hook that throws is logged at error level with its object and component, and the frame goes on.
#pragma once

#include "platform/base/log.h"
#include "platform/base/random.h"
#include "platform/core/clock.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/registry.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/scene_manager.h"
#include "platform/core/system.h"
#include "platform/core/template.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace rt {

class Preferences;
class Files;
class TemplateLibrary;

struct RuntimeOptions {
    std::filesystem::path contentDir;  ///< holds scenes/ and templates/
    std::filesystem::path dataDir;     ///< the preference store and save files; created when missing
    LogOptions log;
    uint64_t seed = 1;  ///< the shared random generator's seed
    /// Prefix of the game's environment variables, from its definition ("GAME_": Environment("ROOMS") reads
    /// $GAME_ROOMS).
    std::string environmentPrefix;
};

class Runtime {
public:
    /// Opens the preference store in the data folder. The registry is filled by the caller before scenes load.
    explicit Runtime(const RuntimeOptions& options);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    [[nodiscard]] Registry& GetRegistry() { return registry; }
    [[nodiscard]] Clock& GetClock() { return clock; }
    [[nodiscard]] Random& GetRandom() { return random; }
    [[nodiscard]] Log& GetLog() { return *log; }
    [[nodiscard]] Preferences& GetPrefs() { return *prefs; }
    [[nodiscard]] Files& GetFiles() { return *files; }
    /// The game's environment variable `name` (the prefix put in front), or nothing when unset.
    [[nodiscard]] std::optional<std::string> Environment(std::string_view name) const;
    [[nodiscard]] SceneManager& Scenes() { return *scenes; }
    [[nodiscard]] TemplateLibrary& Templates() { return *templates; }
    [[nodiscard]] RoutineScheduler& Routines() { return routines; }
    [[nodiscard]] const std::filesystem::path& ContentDir() const { return contentDir; }

    /// Runs one frame of the given real duration, in seconds.
    void RunFrame(double realSeconds);

    /// Creates an empty object in the active scene (under `parent` if given); alive at once.
    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    /// Builds a template's tree at a world position and rotation (degrees); its OnCreate hooks have run when this
    /// returns. Throws LoadError when the template cannot be built.
    GameObject& Clone(const Template& source, Vec3 position, float rotation, GameObject* parent = nullptr);
    /// Looks a template up by name (scene-local templates first) and clones it.
    GameObject& Clone(std::string_view templateName, Vec3 position, float rotation, GameObject* parent = nullptr);
    /// Finds a template by name: the active scene's own first, then the template folder. Throws LoadError.
    [[nodiscard]] Template FindTemplate(std::string_view name);

    /// The first active object with that exact name, in the active scene, then among the survivors.
    [[nodiscard]] GameObject* FindByName(std::string_view name) const;
    /// The first active object with that tag.
    [[nodiscard]] GameObject* FindByTag(std::string_view tag) const;
    /// The object at a path from a root ("Canvas/Shop"), active or not.
    [[nodiscard]] GameObject* FindPath(std::string_view path) const;
    /// The first active and enabled component of class T.
    template <class T>
    [[nodiscard]] T* FindFirstActive() const;

    /// Adds a frame-loop service; the runtime owns it.
    template <class T>
    T& AddSystem(std::unique_ptr<T> system);
    /// The service of class T, or nullptr.
    template <class T>
    [[nodiscard]] T* GetSystem() const;
    /// Calls `call(const System&)` for every service, in the order they were added.
    template <class F>
    void ForEachSystem(F&& call) const {
        for (const auto& entry : systems)
            call(static_cast<const System&>(*entry.system));
    }

    /// Runs a hook, logging what it throws with the object and component. Returns false when it threw.
    template <class F>
    bool Guard(Component& component, std::string_view hook, F&& call);

    /// Asks the application to end after this frame.
    void Quit() { quitRequested = true; }
    [[nodiscard]] bool QuitRequested() const { return quitRequested; }

private:
    friend class SceneManager;
    friend class GameObject;
    friend class Component;

    /// Runs OnCreate and OnEnable for freshly built objects, in build order.
    void BringToLife(const std::vector<GameObject*>& objects);
    void StartPending();
    /// Gives a freshly created component its place in the start order.
    void Created(Component& component) { component.startOrder = nextStartOrder++; }
    /// Lists a component that was just switched on for its OnStart, unless it has started.
    void QueueStart(Component& component);
    void ReportHookError(Component& component, std::string_view hook, std::string_view what);
    template <class F>
    void ForEachActiveComponent(bool GameObject::*hook, F&& call);
    template <class F>
    void VisitComponents(GameObject& object, bool GameObject::*hook, F&& call);
    void DestroyPending();
    void EndObject(GameObject& object);

    std::filesystem::path contentDir;
    std::string environmentPrefix;
    std::unique_ptr<Log> log;
    Registry registry;
    Clock clock;
    Random random;
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<Files> files;
    std::unique_ptr<TemplateLibrary> templates;
    RoutineScheduler routines;
    std::unique_ptr<SceneManager> scenes;
    // Services with their classes' type records, which identify them: a lookup compares addresses.
    struct SystemEntry {
        const std::type_info* cls;
        std::unique_ptr<System> system;
    };
    std::vector<SystemEntry> systems;
    // Components waiting for their OnStart that were switched on (active and enabled) since, by creation order:
    // a component joins when it is switched on, and a pass drops those it finds switched off again.
    std::map<uint64_t, std::weak_ptr<Component>> startable;
    uint64_t nextStartOrder = 0;
    bool quitRequested = false;
    bool destructionsPending = false;
};

template <class T>
T* Runtime::FindFirstActive() const {
    for (const Scene* scene : {&scenes->Active(), &scenes->Survivors()}) {
        for (const auto& object : scene->Objects()) {
            if (!object->ActiveInHierarchy() || object->IsDestroyed()) continue;
            for (const auto& c : object->Components()) {
                if (auto* t = dynamic_cast<T*>(c.get()); t && c->Enabled() && !c->IsDestroyed()) return t;
            }
        }
    }
    return nullptr;
}

template <class T>
T& Runtime::AddSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    systems.push_back({&typeid(T), std::move(system)});
    return ref;
}

template <class T>
T* Runtime::GetSystem() const {
    for (const auto& [cls, system] : systems) {
        if (cls == &typeid(T)) return static_cast<T*>(system.get());
    }
    // The same class may have a second type record when it comes through another shared library.
    for (const auto& [cls, system] : systems) {
        if (*cls == typeid(T)) return static_cast<T*>(system.get());
    }
    return nullptr;
}

template <class F>
bool Runtime::Guard(Component& component, std::string_view hook, F&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        ReportHookError(component, hook, e.what());
    } catch (...) {
        ReportHookError(component, hook, "unknown exception");
    }
    return false;
}

}  // namespace rt
