/*
 * Loads scene files and swaps them in for the running scene. A load goes through Prepare, which
 * parses and checks the file, then BuildSome, which makes the objects, then SwitchTo, which ends
 * the old scene and tells the subscribers. Open and OpenFile run these steps at once and let a
 * LoadError out, while the Load functions just record a request in `pending` that EndOfFrame
 * carries out, turning a LoadError into a log entry. There is one `pending` slot, so a later
 * request replaces an earlier one. `background` is the progress object shared with the caller.
 */
#include "platform/core/scene_manager.h"

#include "platform/core/loader.h"
#include "platform/core/runtime.h"

#include <algorithm>

namespace rt {

namespace {

constexpr size_t kObjectsPerFrame = 256;  // background loads build this many objects per frame

// A root with two children, one of which has a child of its own, counts 1 + 1 + (1 + 1) = 4. An
// entry that isn't a JSON object still counts as 1.
size_t CountObjects(const Json& spec) {
    size_t n = 1;
    if (spec.is_object()) {
        if (auto ch = spec.find("children"); ch != spec.end() && ch->is_array()) {
            for (const auto& child : *ch)
                n += CountObjects(child);
        }
    }
    return n;
}

}  // namespace

// One load on its way from request to switch. A request fills in just the file, index and flags;
// Prepare makes a fresh Pending with the rest.
struct SceneManager::Pending {
    std::filesystem::path file;
    int index = -1;
    Json document;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<ObjectBuilder> builder;
    size_t nextRoot = 0;
    // Starts at 1 and the objects are added to it, so dividing by it is defined even for a scene
    // with no objects.
    size_t total = 1;
    size_t builtObjects = 0;
    bool ready = false;  // built and resolved
    bool background = false;
    bool requested = false;  // only the request is known; the file is read at the end of the frame
};

SceneManager::SceneManager(Runtime& runtime)
    : runtime(runtime),
      active(std::make_unique<Scene>("(empty)", -1)),
      survivors(std::make_unique<Scene>("(survivors)", -1)) {}

SceneManager::~SceneManager() = default;

void SceneManager::SetTable(std::vector<SceneEntry> entries) {
    table = std::move(entries);
}

std::optional<SceneEntry> SceneManager::Entry(int index) const {
    for (const auto& e : table) {
        if (e.index == index) return e;
    }
    return std::nullopt;
}

std::filesystem::path SceneManager::FileOf(int index) const {
    auto entry = Entry(index);
    if (!entry) throw LoadError("scene index " + std::to_string(index) + " is not in the scene table");
    return runtime.ContentDir() / "scenes" / entry->file;
}

std::unique_ptr<SceneManager::Pending> SceneManager::Prepare(const std::filesystem::path& file, int index) {
    auto p = std::make_unique<Pending>();
    p->file = file;
    p->index = index;
    p->document = ReadJsonFile(file);
    const std::string source = file.string();
    const Json& doc = p->document;
    if (!doc.is_object()) throw LoadError(source + ": a scene file holds one JSON object");
    for (const auto& [key, value] : doc.items()) {
        if (key != "name" && key != "objects" && key != "templates")
            throw LoadError(source + ": unknown key \"" + key + "\" (a scene has name, objects and templates)");
    }
    auto name = doc.find("name");
    if (name == doc.end() || !name->is_string()) throw LoadError(source + ": the scene needs \"name\": \"SceneName\"");
    if (auto objects = doc.find("objects"); objects != doc.end()) {
        if (!objects->is_array()) throw LoadError(source + ": \"objects\" must be a list");
        p->total = 1;
        for (const auto& o : *objects)
            p->total += CountObjects(o);
    }
    // A file outside the table that is one of its scenes takes that scene's index.
    if (index < 0) {
        // With an error_code, a table file that doesn't exist compares as not equal instead of
        // throwing.
        std::error_code ec;
        for (const auto& e : table) {
            if (std::filesystem::equivalent(runtime.ContentDir() / "scenes" / e.file, file, ec)) p->index = e.index;
        }
    }
    p->scene = std::make_unique<Scene>(name->get<std::string>(), p->index);
    if (auto templates = doc.find("templates"); templates != doc.end()) {
        if (!templates->is_object()) throw LoadError(source + ": \"templates\" must be an object of named templates");
        for (const auto& [key, value] : templates->items()) {
            if (!value.is_object()) throw LoadError(source + ": template " + key + " must be a JSON object");
            p->scene->localTemplates.emplace(key, std::make_shared<const Json>(value));
        }
    }
    p->builder = std::make_unique<ObjectBuilder>(runtime, *p->scene, source);
    return p;
}

// The budget is checked between roots, so a root is built with its children in one go and a call
// can overshoot: with 250 of 256 built, a root of 40 still goes in and the call ends at 290.
void SceneManager::BuildSome(Pending& p, size_t budget) {
    static const Json kNoObjects = Json::array();
    auto it = p.document.find("objects");
    const Json& objects = it != p.document.end() ? *it : kNoObjects;
    const size_t start = p.builder->Built().size();
    while (p.nextRoot < objects.size() && p.builder->Built().size() - start < budget) {
        p.builder->Build(objects[p.nextRoot], nullptr);
        ++p.nextRoot;
    }
    p.builtObjects = p.builder->Built().size();
    if (p.nextRoot >= objects.size()) {
        // Waits for the last root, since a reference may point to an object built in a later step.
        p.builder->ResolveReferences();
        runtime.Templates().Validate(runtime, *p.scene, p.builder->NamedTemplates());
        p.ready = true;
    }
}

void SceneManager::Open(int index) {
    auto p = Prepare(FileOf(index), index);
    BuildSome(*p, SIZE_MAX);
    SwitchTo(std::move(p));
}

void SceneManager::OpenFile(const std::filesystem::path& file) {
    auto p = Prepare(file, -1);
    BuildSome(*p, SIZE_MAX);
    SwitchTo(std::move(p));
}

void SceneManager::LoadScene(int index) {
    if (!Entry(index)) {
        runtime.GetLog().Error("scene index " + std::to_string(index) + " is not in the scene table");
        return;
    }
    // Callers still hold the old progress object, so it is marked as ended before the manager lets
    // go of it.
    if (background) background->failed = background->done = true;  // an immediate load wins
    background.reset();
    pending = std::make_unique<Pending>();
    pending->index = index;
    pending->file = FileOf(index);
    pending->requested = true;
}

void SceneManager::LoadSceneFile(const std::filesystem::path& file) {
    // With "fixtures/a.json" active, "b.json" becomes "fixtures/b.json"; before a scene file is
    // open, a relative path is used as given.
    const auto resolved = file.is_relative() && !activeFile.empty() ? activeFile.parent_path() / file : file;
    if (background) background->failed = background->done = true;
    background.reset();
    pending = std::make_unique<Pending>();
    pending->file = resolved;
    pending->requested = true;
}

std::shared_ptr<const BackgroundLoad> SceneManager::LoadSceneInBackground(int index) {
    auto progress = std::make_shared<BackgroundLoad>();
    progress->index = index;
    if (!Entry(index)) {
        runtime.GetLog().Error("scene index " + std::to_string(index) + " is not in the scene table");
        progress->failed = progress->done = true;
        return progress;
    }
    if (background) background->failed = background->done = true;
    background = progress;
    pending = std::make_unique<Pending>();
    pending->index = index;
    pending->file = FileOf(index);
    pending->requested = true;
    pending->background = true;
    return progress;
}

void SceneManager::FailLoad(const std::string& message) {
    runtime.GetLog().Error(message);
    if (background) background->failed = background->done = true;
    background.reset();
    pending.reset();
}

void SceneManager::EndOfFrame() {
    if (!pending) return;
    try {
        if (pending->requested) {
            const bool wasBackground = pending->background;
            auto prepared = Prepare(pending->file, pending->index);
            prepared->background = wasBackground;
            pending = std::move(prepared);
            if (pending->background) {
                background->progress = 0.1f;
                return;  // parsing took this frame; building starts next frame
            }
        }
        if (!pending->background) {
            BuildSome(*pending, SIZE_MAX);
            // The move empties `pending` before SwitchTo runs, so a load requested by a handler
            // during the switch is kept for the next EndOfFrame.
            SwitchTo(std::move(pending));
            return;
        }
        if (pending->ready) {
            // The finished scene waited one frame at 0.9, so that a progress bar can show it full.
            auto progress = background;
            // SwitchTo resets `background`, so the copy is needed to report the end, which comes
            // after the new objects and the handlers have run.
            SwitchTo(std::move(pending));
            if (progress) {
                progress->progress = 1.0f;
                progress->done = true;
            }
            return;
        }
        BuildSome(*pending, kObjectsPerFrame);
        const float fraction = static_cast<float>(pending->builtObjects) / static_cast<float>(pending->total);
        // 511 childless roots give a total of 512: after 256 built objects the progress is 0.1 +
        // 0.8 × 0.5 = 0.5. The cap keeps an unfinished load below 0.9 even if the builder makes
        // more objects than were counted.
        background->progress = pending->ready ? 0.9f : std::min(0.1f + 0.8f * fraction, 0.89f);
    } catch (const LoadError& e) {
        FailLoad(e.what());
    }
}

void SceneManager::SwitchTo(std::unique_ptr<Pending> p) {
    if (background && !p->background) background.reset();
    if (p->background) background.reset();
    // End the old scene's objects, then bring the new ones to life.
    for (const auto& object : active->Objects())
        runtime.EndObject(*object);
    active->Compact();
    active = std::move(p->scene);
    activeFile = p->file;
    // The new scene and its file are already in place, so code started here sees that scene as
    // active, and relative paths resolve against the new file.
    runtime.BringToLife(p->builder->Built());
    for (auto& [cls, system] : runtime.systems)
        system->SceneSwitched(runtime);
    const int index = active->Index();
    const std::string name = active->Name();
    // The count is taken beforehand so that handlers added during the loop wait for the next
    // switch; the size is tested as well in case the list shrinks.
    const size_t count = subscribers.size();
    for (size_t i = 0; i < count && i < subscribers.size(); ++i) {
        auto& s = subscribers[i];
        if (!s.owned) {
            s.handler(index, name);
            continue;
        }
        auto owner = s.owner.lock();
        if (!owner || owner->IsDestroyed()) continue;
        LoadedHandler handler = s.handler;  // the handler may subscribe more and grow the list
        runtime.Guard(*owner, "scene loaded", [&] { handler(index, name); });
    }
    std::erase_if(subscribers, [](const Subscriber& s) {
        if (!s.owned) return false;
        auto owner = s.owner.lock();
        return !owner || owner->IsDestroyed();
    });
}

void SceneManager::KeepAcrossLoads(GameObject& object) {
    GameObject* root = &object;
    while (root->Parent())
        root = root->Parent();
    // SwitchTo ends just the active scene's objects, so being moved to `survivors` is what saves a
    // root. A root already there, or in no scene, is left alone.
    if (root->GetScene() == survivors.get() || !root->GetScene()) return;
    root->GetScene()->MoveTo(*root, *survivors);
}

void SceneManager::OnSceneLoaded(Component& subscriber, LoadedHandler handler) {
    // A weak pointer keeps the subscription from prolonging the component's life; the flag tells
    // an expired owner from a handler that never had one.
    subscribers.push_back({subscriber.weak_from_this(), true, std::move(handler)});
}

void SceneManager::OnSceneLoaded(LoadedHandler handler) {
    subscribers.push_back({{}, false, std::move(handler)});
}

void SceneManager::CloseAll() {
    for (Scene* scene : {active.get(), survivors.get()}) {
        for (const auto& object : scene->Objects())
            runtime.EndObject(*object);
        scene->Compact();
    }
    pending.reset();
}

}  // namespace rt
