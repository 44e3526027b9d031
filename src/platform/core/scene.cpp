/*
 * Keeps a scene's objects in two lists: objects owns them in scene order, and roots points to
 * those without a parent. Searches by name or tag walk the first list, while paths are followed
 * down the tree from the second. Adding an object only appends, but Compact and MoveTo shift
 * positions and so change the layout revision, which makes ObjectsWithHook rebuild its stored
 * places.
 */
#include "platform/core/scene.h"

#include "platform/core/game_object.h"

#include <algorithm>

namespace rt {

namespace {

// Takes one name per level: "Canvas/Shop" splits into "Canvas" here and "Shop" for the children.
// Siblings may share a name, so when the first "Canvas" has no "Shop" the search goes on with the
// next one.
GameObject* FindUnder(const std::vector<GameObject*>& level, std::string_view path) {
    const size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    for (GameObject* object : level) {
        if (object->IsDestroyed() || object->name != head) continue;
        if (slash == std::string_view::npos) return object;
        if (GameObject* found = FindUnder(object->Children(), path.substr(slash + 1))) return found;
    }
    return nullptr;
}

}  // namespace

GameObject* Scene::FindPath(std::string_view path) const {
    // Without this, an empty path would match a root whose name is empty.
    if (path.empty()) return nullptr;
    return FindUnder(roots, path);
}

GameObject* Scene::FindActiveByName(std::string_view objectName) const {
    for (const auto& object : objects) {
        // Ended objects stay in the list until Compact, so they are skipped here.
        if (object->ActiveInHierarchy() && !object->IsDestroyed() && object->name == objectName) return object.get();
    }
    return nullptr;
}

GameObject* Scene::FindActiveByTag(std::string_view objectTag) const {
    for (const auto& object : objects) {
        if (object->ActiveInHierarchy() && !object->IsDestroyed() && object->tag == objectTag) return object.get();
    }
    return nullptr;
}

void Scene::Add(std::shared_ptr<GameObject> object) {
    object->scene = this;
    // The raw pointer must be taken before the next line moves the shared pointer away.
    if (!object->Parent()) roots.push_back(object.get());
    objects.push_back(std::move(object));
}

// Does not look for duplicates; RemoveRoot removes every occurrence and does nothing when there is
// none.
void Scene::AddRoot(GameObject* object) {
    roots.push_back(object);
}

void Scene::RemoveRoot(GameObject* object) {
    roots.erase(std::remove(roots.begin(), roots.end(), object), roots.end());
}

void Scene::Compact() {
    // Roots go first: they are plain pointers, and erasing from objects may free what they point
    // to.
    std::erase_if(roots, [](GameObject* o) { return o->IsDestroyed(); });
    if (std::erase_if(objects, [](const std::shared_ptr<GameObject>& o) { return o->IsDestroyed(); }) > 0)
        LayoutChanged();
}

const std::vector<size_t>& Scene::ObjectsWithHook(bool GameObject::*hook, HookIndex& hooks) {
    if (hooks.layout != layoutRevision) {
        hooks.layout = layoutRevision;
        hooks.scanned = 0;
        hooks.places.clear();  // keeps its room: the layout changes in most frames
    }
    // Goes on where the last call stopped. With 5 objects scanned and 2 added since, only places 5
    // and 6 are read. A flag that changes on a scanned object is not noticed until the layout
    // revision changes.
    for (; hooks.scanned < objects.size(); ++hooks.scanned) {
        if ((*objects[hooks.scanned]).*hook) hooks.places.push_back(hooks.scanned);
    }
    return hooks.places;
}

void Scene::MoveTo(GameObject& object, Scene& target) {
    std::vector<GameObject*> tree{&object};
    // The list grows while it is walked, so the loop uses an index. Parents come before their
    // children, and the target receives them in that order.
    for (size_t i = 0; i < tree.size(); ++i) {
        for (GameObject* child : tree[i]->Children())
            tree.push_back(child);
    }
    if (!object.Parent()) RemoveRoot(&object);
    LayoutChanged();
    target.LayoutChanged();
    for (GameObject* moving : tree) {
        auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == moving; });
        if (it == objects.end()) continue;
        // Holds the object while its old entry is erased; otherwise that could free it.
        std::shared_ptr<GameObject> owned = std::move(*it);
        objects.erase(it);
        owned->scene = &target;
        target.objects.push_back(std::move(owned));
    }
    // Only the top object can be a root, as the others moved along with their parents.
    if (!object.Parent()) target.roots.push_back(&object);
}

}  // namespace rt
