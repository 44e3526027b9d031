/*
 * Turns the running game into one JSON object. DumpState walks the roots of the active scene and
 * then the surviving objects, and DumpObject appends an entry per object to one shared flat list,
 * a parent before its children; the hierarchy shows in the paths alone. Label texts are gathered
 * on the same walk, while statics, preferences and system state are read afterwards. Field values
 * come from the registry's writers, so a component without a registered type appears with empty
 * fields.
 */
#include "platform/core/dump.h"

#include "platform/core/runtime.h"
#include "platform/storage/preferences.h"

namespace rt {

namespace {

void DumpObject(const GameObject& object, bool survivor, const Registry& registry, Json& objects, Json& labels) {
    // Leaves out the whole subtree, since the children are reached from here.
    if (object.IsDestroyed()) return;
    const std::string path = object.Path();
    Json components = Json::array();
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        Json fields = Json::object();
        const ComponentType* type = c->Type();
        if (type) {
            for (const auto& field : type->fields)
                fields[field.name] = field.write(c.get(), registry);
            // Copies the text before `fields` is moved into the entry below. Labels are keyed by
            // path, so of two with equal paths the later one stays.
            if (!type->labelField.empty()) labels[path] = fields[type->labelField];
        }
        components.push_back({{"type", c->TypeName()}, {"enabled", c->Enabled()}, {"fields", std::move(fields)}});
    }
    const Vec3 p = object.transform.Position();
    const Vec3 s = object.transform.localScale;
    // A named layer is written as its text, an unnamed one as its number: layer 7 without a name
    // gives 7.
    const auto layerName = registry.Layers().Name(object.layer);
    Json entry = {{"path", path},
                  {"name", object.name},
                  {"tag", object.tag},
                  {"layer", layerName.empty() ? Json(object.layer) : Json(std::string(layerName))},
                  {"active", object.ActiveSelf()},
                  {"activeInHierarchy", object.ActiveInHierarchy()},
                  {"position", {FloatJson(p.x), FloatJson(p.y), FloatJson(p.z)}},
                  {"rotation", FloatJson(object.transform.Rotation())},
                  {"scale", {FloatJson(s.x), FloatJson(s.y), FloatJson(s.z)}},
                  {"components", std::move(components)}};
    if (survivor) entry["survivesSceneLoads"] = true;
    objects.push_back(std::move(entry));
    for (const GameObject* child : object.Children())
        DumpObject(*child, survivor, registry, objects, labels);
}

}  // namespace

Json DumpState(Runtime& runtime) {
    const Registry& registry = runtime.GetRegistry();
    const Scene& scene = runtime.Scenes().Active();
    Json objects = Json::array();
    Json labels = Json::object();
    for (const GameObject* root : scene.Roots())
        DumpObject(*root, false, registry, objects, labels);
    for (const GameObject* root : runtime.Scenes().Survivors().Roots())
        DumpObject(*root, true, registry, objects, labels);

    Json statics = Json::object();
    for (const auto& s : registry.Statics())
        statics[s.name] = s.write(registry);

    Json prefs = Json::object();
    for (const auto& entry : runtime.GetPrefs().Entries()) {
        // The value is a variant; visiting it writes the alternative it holds in that type's own
        // JSON form.
        std::visit([&](const auto& v) { prefs[entry.key] = v; }, entry.value);
    }

    Json services = Json::object();
    runtime.ForEachSystem([&](const System& system) { system.Dump(services); });

    const Clock& clock = runtime.GetClock();
    return {{"scene", {{"name", scene.Name()}, {"index", scene.Index()}}},
            {"frame", clock.FrameCount()},
            {"time", clock.Time()},
            {"timeScale", FloatJson(clock.TimeScale())},
            {"timeHeld", clock.IsHeld()},
            {"objects", std::move(objects)},
            {"statics", std::move(statics)},
            {"prefs", std::move(prefs)},
            {"labels", std::move(labels)},
            {"services", std::move(services)},
            {"log", {{"errors", runtime.GetLog().ErrorCount()}}}};
}

}  // namespace rt
