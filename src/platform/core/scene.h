// A scene: the objects that one scene file (or the survivors of scene loads) brought into being.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class GameObject;

class Scene {
public:
    Scene(std::string name, int index) : name(std::move(name)), index(index) {}

    /// The scene's name as its file gives it.
    [[nodiscard]] const std::string& Name() const { return name; }
    /// Build index in the scene table; -1 for a scene loaded from a file outside the table.
    [[nodiscard]] int Index() const { return index; }

    /// Every object, in creation order (children after their parents).
    [[nodiscard]] const std::vector<std::shared_ptr<GameObject>>& Objects() const { return objects; }
    /// Objects without a parent, in scene order.
    [[nodiscard]] const std::vector<GameObject*>& Roots() const { return roots; }

    /// The object at a path of names from a root ("Canvas/Score"), active or not; nullptr when there is none.
    [[nodiscard]] GameObject* FindPath(std::string_view path) const;
    /// The first active object of that exact name.
    [[nodiscard]] GameObject* FindActiveByName(std::string_view objectName) const;
    /// The first active object with that tag.
    [[nodiscard]] GameObject* FindActiveByTag(std::string_view objectTag) const;

    /// Templates carried by the scene file; they take precedence over the template folder.
    std::map<std::string, std::shared_ptr<const nlohmann::json>, std::less<>> localTemplates;

private:
    friend class GameObject;
    friend class Runtime;
    friend class SceneManager;
    friend class ObjectBuilder;

    void Add(std::shared_ptr<GameObject> object);
    void AddRoot(GameObject* object);
    void RemoveRoot(GameObject* object);
    /// Drops destroyed objects from the lists.
    void Compact();
    /// Moves an object and its descendants into another scene, as a root there.
    void MoveTo(GameObject& object, Scene& target);

    // The objects with a frame-loop hook (GameObject::hasFrame or hasPhysicsStep), by their place in `objects`,
    // kept between frames: the loop passes over the few that have one instead of every object. It holds for the
    // first `scanned` objects while `layout` is the scene's layout revision; objects added since are scanned
    // when the loop next asks.
    struct HookIndex {
        uint64_t layout = ~uint64_t{0};
        size_t scanned = 0;
        std::vector<size_t> places;
    };
    // The hook index for `hook`, brought up to date.
    const std::vector<size_t>& ObjectsWithHook(bool GameObject::*hook, HookIndex& index);
    // Objects left, moved or gained a hook: every hook index is made again.
    void LayoutChanged() { ++layoutRevision; }

    std::string name;
    int index;
    std::vector<std::shared_ptr<GameObject>> objects;
    std::vector<GameObject*> roots;
    uint64_t layoutRevision = 0;
    HookIndex frameHooks;
    HookIndex physicsStepHooks;
};

}  // namespace rt
