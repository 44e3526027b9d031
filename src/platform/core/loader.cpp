/*
 * Reads JSON and turns object trees into scene objects with components, in two phases. Building
 * creates the objects and reads their fields while lookups of other objects are deferred;
 * ResolveReferences then runs those lookups, once everything they may point at exists. Templates
 * come from the scene's local set or from a library that caches parsed files by name, and the
 * library checks them by building them into a scratch scene. A bad value is thrown as a FieldError
 * without a place and is rethrown as a LoadError naming the source and the path.
 */
#include "platform/core/loader.h"

#include "platform/core/runtime.h"
#include "platform/core/scene.h"

#include <fstream>
#include <sstream>

namespace rt {

namespace {

// 16 << 20 is 16,777,216 bytes; a file of exactly that size is still accepted.
constexpr size_t kMaxJsonFileBytes = 16u << 20;
constexpr int kMaxDepth = 64;

std::string LineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

bool IsOneOf(const std::string& key, std::initializer_list<const char*> keys) {
    for (const char* k : keys) {
        if (key == k) return true;
    }
    return false;
}

}  // namespace

Json ParseJsonText(std::string_view text, const std::string& source) {
    try {
        // The handlers below go from specific to general: Json::exception is the base of the other
        // two and would swallow them if it came first.
        return Json::parse(text.begin(), text.end());
    } catch (const Json::out_of_range&) {
        throw LoadError(source + ": invalid JSON: a number is out of range");
    } catch (const Json::parse_error& e) {
        std::string reason = e.what();
        // Drop the library's own prefix ("[json.exception.parse_error.101] parse error at line 2, column 14: ").
        if (auto at = reason.find("parse error"); at != std::string::npos) {
            if (auto colon = reason.find(": ", at); colon != std::string::npos) reason = reason.substr(colon + 2);
        }
        // The parser counts bytes from 1 and LineAndColumn takes an index from 0. The test for 0
        // keeps the unsigned subtraction from wrapping to a huge index.
        throw LoadError(source + ": " + LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": invalid JSON: " + reason);
    } catch (const Json::exception&) {
        throw LoadError(source + ": invalid JSON");
    }
}

Json ReadJsonFile(const std::filesystem::path& file) {
    std::error_code ec;
    // The error_code form lets a missing file surface as a LoadError rather than a filesystem
    // exception. The size is tested before the content is read into memory.
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) throw LoadError(file.string() + ": cannot read: " + ec.message());
    if (size > kMaxJsonFileBytes) throw LoadError(file.string() + ": file is larger than 16 MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw LoadError(file.string() + ": cannot open");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseJsonText(text.str(), file.string());
}

// Without sceneObjects, paths starting with '/' are looked up in the target itself. Validate
// passes the real scene, because its target holds nothing but the template.
ObjectBuilder::ObjectBuilder(Runtime& runtime, Scene& target, std::string source, const Scene* sceneObjects)
    : runtime(runtime),
      target(target),
      sceneObjects(sceneObjects ? *sceneObjects : target),
      source(std::move(source)) {}

void ObjectBuilder::Fail(const std::string& where, const std::string& message) const {
    throw LoadError(source + ": " + where + ": " + message);
}

// Runs one field read and gives its errors a place. `where` is a callable so that the location
// text is put together only when the read fails or defers something, not for every field.
template <class Where, class Read>
void ObjectBuilder::ReadField(const Where& where, const Read& read) {
    // Entries from this index on were added by this read, so only they get its location.
    const size_t first = deferred.size();
    try {
        read();
    } catch (const FieldError& e) {
        throw LoadError(source + ": " + where() + ": " + e.what());
    }
    // References the field deferred report under its location when they fail to resolve.
    if (deferred.size() == first) return;
    const std::string location = where();
    for (size_t i = first; i < deferred.size(); ++i)
        deferred[i].where = location;
}

// Counts the objects a tree would create, with templates expanded, before any is created. Each
// template's count is kept by name: one with 10 plain children counts 11, and a root holding 20
// instances of it counts 1 + 20 * 11 = 221 after walking the template once. Without this,
// templates that each use another one twice would double the work at every level.
size_t ObjectBuilder::ExpandedCount(const Json& spec, int depth) {
    if (!spec.is_object() || depth > kMaxDepth) return 1;  // building reports these
    if (auto t = spec.find("template"); t != spec.end() && t->is_string()) {
        const std::string name = t->get<std::string>();
        if (auto it = expandedCounts.find(name); it != expandedCounts.end()) return it->second;
        // Stays 1 when the template cannot be had; BuildTree meets the same error later and
        // reports it with its path.
        size_t n = 1;
        try {
            const Template tmpl = RequireTemplate(name);
            namedTemplates.pop_back();  // counting names nothing
            expandedCounts[name] = 1;   // a cycle counts once here; building refuses it
            n = ExpandedCount(*tmpl.tree, depth + 1);
        } catch (const FieldError&) {
        }
        expandedCounts[name] = n;
        return n;
    }
    size_t n = 1;
    if (auto ch = spec.find("children"); ch != spec.end() && ch->is_array()) {
        for (const auto& child : *ch) {
            n += ExpandedCount(child, depth + 1);
            // Stopping just above the limit keeps the sum small however many children follow, and
            // is enough for Build to refuse the tree.
            if (n > kMaxObjects) return kMaxObjects + 1;
        }
    }
    return n;
}

GameObject& ObjectBuilder::Build(const Json& object, GameObject* parent, bool isTemplate) {
    // Objects from earlier Build calls on this builder count too: 99,990 already built and a tree
    // of 11 make 100,001, which is refused before anything is created.
    if (built.size() + ExpandedCount(object, 0) > kMaxObjects)
        Fail(parent ? parent->Path() : std::string("(root)"), "the file builds more than 100000 objects");
    const std::string parentPath = parent ? parent->Path() : std::string();
    return BuildTree(object, parent, parentPath, 0, isTemplate);
}

// Builds depth first, each object before its children. An entry with "template" creates no object
// of its own: it builds the template's tree in its place and then lays its own name and placement
// over the result.
GameObject& ObjectBuilder::BuildTree(const Json& spec, GameObject* parent, const std::string& parentPath, int depth,
                                     bool isTemplate) {
    const std::string here = parentPath.empty() ? std::string("(root)") : parentPath;
    if (!spec.is_object()) Fail(here, "an object entry must be a JSON object, not " + JsonTypeName(spec));
    if (depth > kMaxDepth) Fail(here, "objects are nested more than 64 deep");

    GameObject* object = nullptr;
    std::string path;
    if (auto t = spec.find("template"); t != spec.end()) {
        // A template instance: the template's tree, then the placement given here.
        for (const auto& [key, value] : spec.items()) {
            if (!IsOneOf(key, {"template", "name", "tag", "layer", "active", "position", "rotation", "scale"}))
                Fail(here, "unknown key \"" + key + "\" on a template instance");
        }
        if (!t->is_string()) Fail(here, "\"template\" must be a text, not " + JsonTypeName(*t));
        const std::string name = t->get<std::string>();
        // The stack holds only the templates being expanded around this entry, so using one twice
        // side by side is fine, while using it inside itself is refused.
        for (const auto& open : templateStack) {
            if (open == name) Fail(here, "template " + name + " contains itself");
        }
        Template tmpl;
        try {
            tmpl = RequireTemplate(name);
        } catch (const FieldError& e) {
            Fail(here, e.what());
        }
        templateStack.push_back(name);
        // The expansion costs one level of depth, so chains of templates run into the nesting
        // limit as well.
        object = &BuildTree(*tmpl.tree, parent, parentPath, depth + 1, true);
        templateStack.pop_back();
        if (auto n = spec.find("name"); n != spec.end()) {
            if (!n->is_string()) Fail(here, "\"name\" must be a text");
            object->name = n->get<std::string>();
        }
        // Asked anew because the instance may just have been renamed; errors in its placement
        // should show the new name.
        path = object->Path();
        ApplyPlacement(*object, spec, path);
        return *object;
    }

    std::string name = "GameObject";
    if (auto n = spec.find("name"); n != spec.end()) {
        if (!n->is_string()) Fail(here, "\"name\" must be a text, not " + JsonTypeName(*n));
        name = n->get<std::string>();
        // '/' separates the names in a path, so an object with one in its name could not be found
        // by path.
        if (name.find('/') != std::string::npos) Fail(here, "object name \"" + name + "\" contains '/'");
    }
    path = parentPath.empty() ? name : parentPath + "/" + name;
    for (const auto& [key, value] : spec.items()) {
        if (!IsOneOf(key,
                     {"name", "tag", "layer", "active", "position", "rotation", "scale", "components", "children"}))
            Fail(path, "unknown key \"" + key + "\"");
    }

    // Counts what was really created, whereas the check in Build relies on an estimate made
    // beforehand.
    if (built.size() >= kMaxObjects) Fail(path, "the file builds more than 100000 objects");
    auto owned = std::make_shared<GameObject>(runtime, name);
    object = owned.get();
    if (parent) {
        // Linked before it is added, so that it never stands among the roots.
        object->parent = parent;
        parent->children.push_back(object);
        // The new object's own switch is still on, so its state in the hierarchy equals the
        // parent's until "active" is read.
        object->activeInHierarchy = parent->activeInHierarchy;
    }
    // Ownership passes to the scene here; `object` and `built` keep plain pointers.
    target.Add(std::move(owned));
    built.push_back(object);

    const Scope outer = scope;
    // References inside a template start at its own root, under the name the template gives it. An
    // instance of "Gun" renamed to "LeftGun" therefore still resolves "Gun/Barrel" within itself.
    // Children that are not templates keep the scope around them, and the outer scope returns once
    // this subtree is done.
    if (isTemplate) scope = {object, name};

    ApplyPlacement(*object, spec, path);
    if (auto c = spec.find("components"); c != spec.end()) AddComponents(*object, *c, path);
    if (auto ch = spec.find("children"); ch != spec.end()) {
        if (!ch->is_array()) Fail(path, "\"children\" must be a list");
        for (const auto& child : *ch)
            BuildTree(child, object, path, depth + 1, false);
    }
    scope = outer;
    return *object;
}

// Runs on each new object, and a second time on a template's root with the values of the instance.
// Keys that are absent leave the field as it is, so an instance overrides only what it names.
void ObjectBuilder::ApplyPlacement(GameObject& object, const Json& spec, const std::string& path) {
    auto field = [&](const char* key, auto&& read) {
        if (auto v = spec.find(key); v != spec.end()) ReadField([&] { return path + ": " + key; }, [&] { read(*v); });
    };
    field("tag", [&](const Json& v) {
        if (!v.is_string()) FailType("a text", v);
        object.tag = v.get<std::string>();
    });
    field("layer", [&](const Json& v) {
        if (v.is_string()) {
            auto number = Layers().Number(v.get<std::string>());
            if (!number) throw FieldError("unknown layer \"" + v.get<std::string>() + "\"");
            object.layer = *number;
        } else if (v.is_number_integer() && v.get<int64_t>() >= 0 && v.get<int64_t>() < LayerTable::kCount) {
            object.layer = v.get<int>();
        } else {
            throw FieldError("a layer is a layer name or a number 0..31");
        }
    });
    field("active", [&](const Json& v) {
        bool on = true;
        Codec<bool>::Read(v, on, *this);
        // Written straight to the fields instead of through SetActive, so no hook of this object
        // runs; the state in the hierarchy therefore has to be worked out here as well.
        object.activeSelf = on;
        object.activeInHierarchy = on && (!object.Parent() || object.Parent()->ActiveInHierarchy());
    });
    field("position", [&](const Json& v) { Codec<Vec3>::Read(v, object.transform.localPosition, *this); });
    field("rotation", [&](const Json& v) { Codec<float>::Read(v, object.transform.localRotation, *this); });
    field("scale", [&](const Json& v) { Codec<Vec3>::Read(v, object.transform.localScale, *this); });
    // Children built before an "active": false above them must see it.
    for (GameObject* child : object.Children())
        child->UpdateActiveInHierarchy(object.ActiveInHierarchy());
}

void ObjectBuilder::AddComponents(GameObject& object, const Json& list, const std::string& path) {
    if (!list.is_array()) Fail(path, "\"components\" must be a list");
    for (const auto& entry : list) {
        if (!entry.is_object()) Fail(path, "a component entry must be a JSON object");
        auto t = entry.find("type");
        if (t == entry.end() || !t->is_string()) Fail(path, "a component entry needs \"type\": \"ClassName\"");
        const std::string typeName = t->get<std::string>();
        const ComponentType* type = runtime.GetRegistry().FindComponent(typeName);
        if (!type) Fail(path, "unknown component " + typeName);
        std::shared_ptr<Component> component = type->create();
        // Set before Attach, which then skips its lookup by class.
        component->type = type;
        if (auto e = entry.find("enabled"); e != entry.end()) {
            if (!e->is_boolean()) Fail(path + ": " + typeName + ".enabled", "expected true or false");
            component->enabled = e->get<bool>();
        }
        for (const auto& [key, value] : entry.items()) {
            if (key == "type" || key == "enabled") continue;
            const FieldInfo* field = type->FindField(key);
            // Unknown keys are refused, so a misspelt field stops the load instead of silently
            // keeping its default.
            if (!field) Fail(path, "unknown field " + typeName + "." + key);
            const Json& fieldValue = value;  // a lambda may not capture a structured binding in every compiler
            const std::string& fieldName = key;
            ReadField([&] { return path + ": " + typeName + "." + fieldName; },
                      [&] { field->read(component.get(), fieldValue, *this); });
        }
        // Attached last: on a live object Attach runs OnCreate at once, and the hook must find the
        // fields and the enabled flag already set.
        object.Attach(std::move(component));
    }
}

// Stores the scope of the moment, since `scope` will have moved on by the time the lookup runs.
// The location is left blank for ReadField to fill in.
void ObjectBuilder::Defer(std::function<void()> resolve) {
    deferred.push_back({{}, scope, std::move(resolve)});
}

// Call it after the last Build whose objects may be referred to. Lookups run in the order they
// were deferred, each under its own scope, and the first failure ends the load. A lookup must not
// call Defer itself, because growing the list would invalidate this loop.
void ObjectBuilder::ResolveReferences() {
    for (auto& d : deferred) {
        resolvingScope = d.scope;
        try {
            d.resolve();
        } catch (const FieldError& e) {
            resolvingScope = {};
            throw LoadError(source + ": " + d.where + ": " + e.what());
        }
    }
    // Cleared so that a later FindPath does not search the last template's scope.
    resolvingScope = {};
    deferred.clear();
}

// The first name must be the scope's root and the rest is followed child by child. For
// "Gun/Barrel/Tip", "Gun" is compared with rootName, then FindChild is asked for "Barrel" and for
// "Tip". A path of just the root's name returns the root, and a missing child ends the walk with
// nullptr.
GameObject* ObjectBuilder::FindInScope(const Scope& scope, std::string_view path) {
    const size_t slash = path.find('/');
    if (path.substr(0, slash) != scope.rootName) return nullptr;
    GameObject* at = scope.root;
    std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    while (at && !rest.empty()) {
        const size_t next = rest.find('/');
        at = at->FindChild(rest.substr(0, next));
        rest = next == std::string_view::npos ? std::string_view() : rest.substr(next + 1);
    }
    return at;
}

// A leading '/' always means the scene, even from within a template. Other paths stay inside the
// template being resolved, or search the target when the reference was not made in one.
GameObject* ObjectBuilder::FindPath(std::string_view path) const {
    if (path.starts_with('/')) return sceneObjects.FindPath(path.substr(1));
    if (resolvingScope.root) return FindInScope(resolvingScope, path);
    return target.FindPath(path);
}

// A local template hides a library one of the same name. Each success is recorded in
// namedTemplates, from which Validate learns what to check next. The library's LoadError becomes a
// FieldError so that the caller can add the place in the file.
Template ObjectBuilder::RequireTemplate(std::string_view name) {
    Template result;
    if (auto it = target.localTemplates.find(name); it != target.localTemplates.end()) {
        result = Template{std::string(name), it->second};
    } else {
        try {
            result = Template{std::string(name), runtime.Templates().Get(name)};
        } catch (const LoadError& e) {
            throw FieldError(e.what());
        }
    }
    namedTemplates.push_back(result);
    return result;
}

const Registry& ObjectBuilder::GetRegistry() const {
    return runtime.GetRegistry();
}

const LayerTable& ObjectBuilder::Layers() const {
    return runtime.GetRegistry().Layers();
}

// The name becomes part of a file path, so every segment between slashes must be non-empty, must
// not be "." or "..", and may use only the characters listed below. "enemies/Bat_2" passes; "/a",
// "a//b" and "../a" do not.
bool IsSafeTemplateName(std::string_view name) {
    if (name.empty() || name.size() > 200) return false;
    size_t start = 0;
    // `<=` lets a trailing slash be seen: for "a/" the second round starts at 2, finds an empty
    // segment and refuses the name.
    while (start <= name.size()) {
        const size_t slash = name.find('/', start);
        const std::string_view segment = name.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        for (char ch : segment) {
            const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                            ch == ' ' || ch == '_' || ch == '-' || ch == '.';
            if (!ok) return false;
        }
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

std::filesystem::path TemplateLibrary::FileOf(std::string_view name) const {
    return folder / (std::string(name) + ".json");
}

// A cached tree is returned without looking at the disk again, so later edits to its file go
// unnoticed while it is cached. Failures throw before anything is stored, so the next call tries
// again.
std::shared_ptr<const Json> TemplateLibrary::Get(std::string_view name) {
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    if (!IsSafeTemplateName(name)) throw LoadError("template name \"" + std::string(name) + "\" is not allowed");
    const auto file = FileOf(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw LoadError("unknown template " + std::string(name));
    auto tree = std::make_shared<const Json>(ReadJsonFile(file));
    cache.emplace(std::string(name), tree);
    return tree;
}

// Checks templates by really building them, following the names they use until none is left. Trees
// are remembered by address, so one that has passed is not built again while it is alive.
void TemplateLibrary::Validate(Runtime& runtime, const Scene& scene, const std::vector<Template>& templates) {
    // The record of a tree that is gone must not vouch for another tree at the same address.
    std::erase_if(validated, [](const auto& entry) { return entry.second.expired(); });
    std::vector<Template> work = templates;
    while (!work.empty()) {
        Template next = std::move(work.back());
        work.pop_back();
        // Marked before it is built, so templates that are named many times, or name each other,
        // are taken up only once and the loop ends.
        if (!next.tree || !validated.try_emplace(next.tree.get(), next.tree).second) continue;
        Scene scratch("(template check)", -1);
        // Only decides how errors name the source: a file path if the library holds this very
        // tree, otherwise the template's name.
        const bool local = !cache.contains(next.name) || cache.at(next.name) != next.tree;
        // The scratch scene needs the same local templates, or names would resolve differently
        // here than in the scene.
        scratch.localTemplates = scene.localTemplates;
        ObjectBuilder builder(runtime, scratch, local ? "template " + next.name : FileOf(next.name).string(), &scene);
        try {
            (void)builder.Build(*next.tree, nullptr, true);
            builder.ResolveReferences();
        } catch (...) {
            // Takes the mark back, so that a broken template fails again on the next check instead
            // of passing as already done.
            validated.erase(next.tree.get());
            throw;
        }
        for (const Template& named : builder.NamedTemplates())
            work.push_back(named);
    }
}

}  // namespace rt
