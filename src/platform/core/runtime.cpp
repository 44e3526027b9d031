/*
 * Runs the game frame by frame and carries each component from creation to its end. Clone builds a
 * tree of objects and hands it to BringToLife, which numbers the components and runs OnCreate and
 * OnEnable; QueueStart lists them by that number for StartPending, and only started components are
 * called by the physics and frame passes. Ending is split in two: EndObject runs the closing hooks
 * and sets flags, and Scene::Compact later drops the objects from the scene. The flags live,
 * created, started, enableNotified and destroyed tie these steps together, so the order in which
 * they are set matters.
 */
#include "platform/core/runtime.h"

#include "platform/core/loader.h"
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"

#include <cstdlib>

namespace rt {

// Members are built in the order of their declaration in the class, so log exists before prefs and
// files take a reference to it. The scene manager receives a runtime whose systems and startable
// are not yet constructed, so its constructor must not use them.
Runtime::Runtime(const RuntimeOptions& options)
    : contentDir(options.contentDir),
      environmentPrefix(options.environmentPrefix),
      log(std::make_unique<Log>(options.log)),
      random(options.seed),
      prefs(std::make_unique<Preferences>(options.dataDir / Preferences::kFileName, *log)),
      files(std::make_unique<Files>(options.dataDir, *log)),
      templates(std::make_unique<TemplateLibrary>(options.contentDir / "templates")),
      scenes(std::make_unique<SceneManager>(*this)) {}

std::optional<std::string> Runtime::Environment(std::string_view name) const {
    // The joined name is a temporary that lives until the end of this statement, long enough for
    // getenv. A variable that is set but empty gives an empty string, not nullopt.
    const char* value = std::getenv((environmentPrefix + std::string(name)).c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

Runtime::~Runtime() {
    // Scenes end first: their OnDestroy hooks may still use the services.
    scenes->CloseAll();
    // Cleared by hand while scenes, log and the other services still exist, so a system's
    // destructor can reach them.
    systems.clear();
}

template <class F>
void Runtime::ForEachActiveComponent(bool GameObject::*hook, F&& call) {
    // Only the objects that have the hook are visited, in scene order. Objects and components added during the
    // pass cannot have started, so none of theirs is called in it. Should objects leave or move during the pass,
    // it goes on from the next place, in the scene's order as it is then.
    for (Scene* scene : {&scenes->Active(), &scenes->Survivors()}) {
        // Each hook has its own index in the scene, so a physics pass and a frame pass do not
        // overwrite each other's places.
        Scene::HookIndex& index = hook == &GameObject::hasFrame ? scene->frameHooks : scene->physicsStepHooks;
        const uint64_t layout = scene->layoutRevision;
        const std::vector<size_t>& places = scene->ObjectsWithHook(hook, index);
        const size_t count = places.size();
        size_t next = 0;  // the place in the scene's objects after the last one visited
        for (size_t k = 0; k < count; ++k) {
            // The places are positions in scene->objects. Once the layout has changed they may
            // point at other objects or past the end, so the check comes before each use.
            if (scene->layoutRevision != layout) break;
            // Noted before the visit, because the visit itself may change the layout. With places
            // 0, 2 and 5, a change during the visit to 2 leaves next at 3, and the loop below goes
            // on from there.
            next = places[k] + 1;
            VisitComponents(*scene->objects[places[k]], hook, call);
        }
        if (scene->layoutRevision == layout) continue;
        // This walks all remaining objects, not just indexed ones; VisitComponents turns away
        // those without the hook.
        for (size_t i = next; i < scene->objects.size(); ++i)
            VisitComponents(*scene->objects[i], hook, call);
    }
}

template <class F>
void Runtime::VisitComponents(GameObject& object, bool GameObject::*hook, F&& call) {
    // Tested at the visit and not when the index is built, since an earlier hook in the same pass
    // may have switched the object off or ended it.
    if (!(object.*hook) || !object.activeInHierarchy || object.destroyed || !object.live) return;
    // Only the components with the hook. Index loop: components added during the pass are appended.
    const std::vector<uint32_t>& places =
        hook == &GameObject::hasFrame ? object.frameComponents : object.physicsStepComponents;
    for (size_t k = 0; k < places.size(); ++k) {
        Component& c = *object.components[places[k]];
        if (!c.enabled || c.destroyed || !c.created) continue;
        call(c);
        // A hook may switch off its own object; the components after it then miss this pass.
        if (!object.activeInHierarchy) break;
    }
}

void Runtime::RunFrame(double realSeconds) {
    const int steps = clock.BeginFrame(realSeconds);
    // The loops over systems walk the vector directly, so no system may be added from inside these
    // calls: AddSystem could move the entries.
    for (auto& [cls, system] : systems)
        system->ReadInput(*this);

    StartPending();

    // With 0 steps due, no OnPhysicsStep runs in this frame, while OnFrame below still does.
    for (int step = 0; step < steps; ++step) {
        ForEachActiveComponent(&GameObject::hasPhysicsStep, [&](Component& c) {
            // The index only says that some component of the object has the hook, so the
            // component's own type is asked too. Without a type record the call is made anyway.
            if (c.started && (!c.type || c.type->hasPhysicsStep)) Guard(c, "OnPhysicsStep", [&] { c.OnPhysicsStep(); });
        });
        for (auto& [cls, system] : systems)
            system->PhysicsStep(*this);
    }

    ForEachActiveComponent(&GameObject::hasFrame, [&](Component& c) {
        if (c.started && (!c.type || c.type->hasFrame)) Guard(c, "OnFrame", [&] { c.OnFrame(); });
    });

    routines.ResumeDue(*this);
    for (auto& [cls, system] : systems)
        system->Callbacks(*this);
    for (auto& [cls, system] : systems)
        system->Render(*this);

    // Comes after rendering, so objects marked for destruction during the frame stay in the scene
    // through the hooks, routines and system calls above.
    DestroyPending();
    scenes->EndOfFrame();
    log->FlushIfDue();
}

void Runtime::StartPending() {
    // In creation order, up to the components created before this pass: those created during it (a clone made in
    // OnStart) start in the next frame's pass. A component switched on during the pass starts in it when it comes
    // later in the order, else in the next pass.
    const uint64_t limit = nextStartOrder;
    auto it = startable.begin();
    // Say nextStartOrder is 10 and components 3 and 7 are listed. If the OnStart of 3 clones an
    // object, its component gets number 10 and stays listed for the next pass. If it switches on
    // 5, that one runs before 7; if it switches on 2, that one waits.
    while (it != startable.end() && it->first < limit) {
        const uint64_t order = it->first;
        const std::shared_ptr<Component> c = it->second.lock();
        // Removed whether or not it starts: a component found switched off is listed again by
        // QueueStart when it is switched on.
        startable.erase(it);
        if (c && !c->destroyed && !c->started && c->IsActiveAndEnabled() && c->owner->live) {
            // Set before the hook, so an OnStart that throws is not run again and QueueStart no
            // longer lists the component.
            c->started = true;
            Guard(*c, "OnStart", [&] { c->OnStart(); });
        }
        it = startable.upper_bound(order);  // the hook may have listed components on either side
    }
}

// The component needs its number from Created first, as that is the key. Listing it twice is
// harmless, since emplace leaves an existing entry alone, and the weak pointer does not keep the
// component in memory.
void Runtime::QueueStart(Component& component) {
    if (!component.started && !component.destroyed) startable.emplace(component.startOrder, component.weak_from_this());
}

GameObject& Runtime::CreateObject(std::string name, GameObject* parent) {
    Scene& scene = parent && parent->scene ? *parent->scene : scenes->Active();
    auto object = std::make_shared<GameObject>(*this, std::move(name));
    GameObject& ref = *object;
    // The scene takes ownership here; ref stays valid because the object itself does not move. It
    // has no parent yet, so it enters as a root before SetParent places it.
    scene.Add(std::move(object));
    if (parent) ref.SetParent(parent, false);
    ref.live = true;
    return ref;
}

Template Runtime::FindTemplate(std::string_view name) {
    const Scene& scene = scenes->Active();
    if (auto it = scene.localTemplates.find(name); it != scene.localTemplates.end())
        return Template{std::string(name), it->second};
    return Template{std::string(name), templates->Get(name)};
}

GameObject& Runtime::Clone(std::string_view templateName, Vec3 position, float rotation, GameObject* parent) {
    return Clone(FindTemplate(templateName), position, rotation, parent);
}

// Works in three stages: build the tree, place it, then run its hooks. No hook runs before the
// whole tree stands and its references are resolved, so a failed build can be dropped without
// OnDestroy.
GameObject& Runtime::Clone(const Template& source, Vec3 position, float rotation, GameObject* parent) {
    if (!source.IsSet()) throw LoadError("clone of an unset template" + (source.name.empty() ? "" : " " + source.name));
    Scene& scene = parent && parent->scene ? *parent->scene : scenes->Active();
    ObjectBuilder builder(*this, scene, "template " + source.name);
    GameObject* root = nullptr;
    try {
        root = &builder.Build(*source.tree, nullptr, true);
        builder.ResolveReferences();
    } catch (...) {
        // Nothing half-built stays behind in the scene.
        for (GameObject* object : builder.Built())
            object->destroyed = true;
        // Removing objects changes the layout revision, which tells a pass in
        // ForEachActiveComponent that was running the cloning hook to stop using its stored
        // places.
        scene.Compact();
        throw;
    }
    if (parent) root->SetParent(parent, false);
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
    // Last, so that OnCreate already sees the final parent, position and rotation.
    BringToLife(builder.Built());
    return *root;
}

GameObject* Runtime::FindByName(std::string_view name) const {
    if (GameObject* o = scenes->Active().FindActiveByName(name)) return o;
    return scenes->Survivors().FindActiveByName(name);
}

GameObject* Runtime::FindByTag(std::string_view tag) const {
    if (GameObject* o = scenes->Active().FindActiveByTag(tag)) return o;
    return scenes->Survivors().FindActiveByTag(tag);
}

GameObject* Runtime::FindPath(std::string_view path) const {
    if (GameObject* o = scenes->Active().FindPath(path)) return o;
    return scenes->Survivors().FindPath(path);
}

void Runtime::BringToLife(const std::vector<GameObject*>& objects) {
    // All objects become live before the first hook runs, so a hook that reaches a later object of
    // the same tree finds it live.
    for (GameObject* object : objects)
        object->live = true;
    for (GameObject* object : objects) {
        if (object->destroyed) continue;
        // The size is read anew each round because a hook may add components to the object.
        for (size_t j = 0; j < object->components.size(); ++j) {
            Component& c = *object->components[j];
            if (c.created || c.destroyed) continue;
            // Flag and number are set before OnCreate: the component is not created twice, and
            // those created inside its hook get higher numbers and so start later.
            c.created = true;
            Created(c);
            Guard(c, "OnCreate", [&] { c.OnCreate(); });
            // OnCreate may have ended the component, switched it off or already caused its
            // OnEnable, so all three are checked after it.
            if (!c.destroyed && !c.enableNotified && c.IsActiveAndEnabled()) {
                c.enableNotified = true;
                QueueStart(c);
                Guard(c, "OnEnable", [&] { c.OnEnable(); });
            }
        }
    }
}

// The owner is null once EndObject has let go of the component, hence the substitute text. A line
// reads as path, component type, hook and message, in the form "Canvas/Shop: Type.OnStart:
// message".
void Runtime::ReportHookError(Component& component, std::string_view hook, std::string_view what) {
    const std::string where = component.owner ? component.owner->Path() : std::string("(destroyed object)");
    log->Error(where + ": " + component.TypeName() + "." + std::string(hook) + ": " + std::string(what));
}

void Runtime::EndObject(GameObject& object) {
    if (object.destroyed) return;
    for (size_t j = 0; j < object.components.size(); ++j) {
        Component& c = *object.components[j];
        if (c.destroyed) continue;
        // Routines stop before the closing hooks, so none is resumed on a component that has been
        // told it is ending.
        routines.StopAll(c);
        if (object.live && c.created) {
            // OnDisable runs only to match an earlier OnEnable. The flag is cleared first, so the
            // pair is closed even when the hook throws.
            if (c.enableNotified) {
                c.enableNotified = false;
                Guard(c, "OnDisable", [&] { c.OnDisable(); });
            }
            Guard(c, "OnDestroy", [&] { c.OnDestroy(); });
        }
        c.destroyed = true;
    }
    object.destroyed = true;
    object.found.clear();
    // A component can outlive its object while someone holds a shared pointer to it, so its way
    // back to the object is cut.
    for (auto& c : object.components)
        c->owner = nullptr;
}

void Runtime::DestroyPending() {
    // OnDestroy hooks may destroy more objects; a few rounds settle it.
    for (int round = 0; round < 16 && destructionsPending; ++round) {
        // Reset before the scenes are walked, so a request made by a hook below brings another
        // round. If the flag is still set after 16 rounds, the rest waits for the next frame.
        destructionsPending = false;
        for (Scene* scene : {&scenes->Active(), &scenes->Survivors()}) {
            // Collected first because the hooks run by EndObject may add objects to the scene,
            // which would upset a loop over its list.
            std::vector<GameObject*> doomed;
            for (const auto& object : scene->objects) {
                if (object->destroying && !object->destroyed) doomed.push_back(object.get());
            }
            for (GameObject* object : doomed)
                EndObject(*object);
            // Runs after all of them have ended, so a parent that went in the same batch is known
            // as destroyed and its child list is left alone.
            for (GameObject* object : doomed) {
                if (object->parent && !object->parent->destroyed) {
                    auto& siblings = object->parent->children;
                    std::erase(siblings, object);
                }
            }
            // Must follow the unlinking: it can free the objects that doomed and the child lists
            // point to.
            scene->Compact();
        }
    }
}

}  // namespace rt
