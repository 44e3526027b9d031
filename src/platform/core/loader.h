// Builds scene objects from scene-file and template JSON: objects, components, fields and references.
//
// Building is strict: an unknown key, component or field, a value of the wrong type, a missing template or a
// reference to a missing object fails with one LoadError line naming the file, the object path and the field.
// Objects come out dormant: no hooks have run. The caller brings them to life once the whole tree is built.
#pragma once

#include "platform/core/codec.h"

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class Runtime;
class Scene;
class TemplateLibrary;

/// Reads a JSON file; a missing, oversized or malformed file throws LoadError naming the file, line and column.
[[nodiscard]] Json ReadJsonFile(const std::filesystem::path& file);
/// Parses JSON text; a malformed text throws LoadError naming `source`, line and column.
[[nodiscard]] Json ParseJsonText(std::string_view text, const std::string& source);

class ObjectBuilder final : public ReadContext {
public:
    /// Builds into `target`; `source` names the file in error lines. Templates resolve through `templates`,
    /// after the scene's own local templates. Paths starting with "/" name objects of `sceneObjects` (the target
    /// when not given) from any template: a template's way to reach the scene it is cloned into.
    ObjectBuilder(Runtime& runtime, Scene& target, std::string source, const Scene* sceneObjects = nullptr);

    /// Most objects one builder makes, template expansions included; more fails the load.
    static constexpr size_t kMaxObjects = 100000;

    /// Builds one object tree (a plain object or a template instance) under `parent`, or as a root. With
    /// `isTemplate` the tree is a template's: its references resolve inside the tree, from its root's name.
    GameObject& Build(const Json& object, GameObject* parent, bool isTemplate = false);
    /// Resolves every reference read so far.
    void ResolveReferences();

    /// Every object built, in creation order.
    [[nodiscard]] const std::vector<GameObject*>& Built() const { return built; }
    /// The templates that fields named, for validation.
    [[nodiscard]] const std::vector<Template>& NamedTemplates() const { return namedTemplates; }

    // ReadContext
    void Defer(std::function<void()> resolve) override;
    [[nodiscard]] GameObject* FindPath(std::string_view path) const override;
    [[nodiscard]] Template RequireTemplate(std::string_view name) override;
    [[nodiscard]] const Registry& GetRegistry() const override;
    [[nodiscard]] const LayerTable& Layers() const override;

private:
    // References inside a template's tree resolve inside that tree: "Root/Child" from the template root's name.
    struct Scope {
        GameObject* root = nullptr;
        std::string rootName;
    };
    struct Deferred {
        std::string where;
        Scope scope;
        std::function<void()> resolve;
    };

    GameObject& BuildTree(const Json& object, GameObject* parent, const std::string& parentPath, int depth,
                          bool isTemplate);
    // Objects a tree makes with its template instances expanded, counted without building (at most kMaxObjects+1).
    size_t ExpandedCount(const Json& spec, int depth);
    [[nodiscard]] static GameObject* FindInScope(const Scope& scope, std::string_view path);
    void ApplyPlacement(GameObject& object, const Json& spec, const std::string& path);
    void AddComponents(GameObject& object, const Json& list, const std::string& path);
    // Runs `read` for the field at `where()` ("path: Type.field"): a FieldError becomes a LoadError naming it, and
    // the references it defers are reported under it. The location is only put together when it is needed.
    // (A template taking the two as they are: a clone reads its fields without wrapping each in a std::function.)
    template <class Where, class Read>
    void ReadField(const Where& where, const Read& read);
    [[noreturn]] void Fail(const std::string& where, const std::string& message) const;

    Runtime& runtime;
    Scene& target;
    const Scene& sceneObjects;  // what "/" paths name
    std::string source;
    Scope scope;           // the template tree being built, if any
    Scope resolvingScope;  // the scope of the reference being resolved
    std::vector<GameObject*> built;
    std::vector<Deferred> deferred;
    std::vector<Template> namedTemplates;
    std::vector<std::string> templateStack;  // template instances being expanded, to refuse cycles
    std::map<std::string, size_t, std::less<>> expandedCounts;
};

/// The template folder (content/templates): parsed on first use, checked once, shared by every clone.
class TemplateLibrary {
public:
    explicit TemplateLibrary(std::filesystem::path folder) : folder(std::move(folder)) {}

    /// The template of that name ("Platform", "NetworkTemplates/PlayerManager"); throws LoadError when missing,
    /// malformed, or named with anything but letters, digits, blanks, '_', '-', '.' and '/' segments.
    [[nodiscard]] std::shared_ptr<const Json> Get(std::string_view name);
    /// The file a template name maps to.
    [[nodiscard]] std::filesystem::path FileOf(std::string_view name) const;
    /// Builds each template once, dormant and thrown away, so that a broken template fails at scene load.
    /// `scene` supplies the local templates that the checked templates may name in turn.
    void Validate(Runtime& runtime, const Scene& scene, const std::vector<Template>& templates);

private:
    std::filesystem::path folder;
    std::map<std::string, std::shared_ptr<const Json>, std::less<>> cache;
    // Checked trees; a weak handle, so that a new tree at a freed tree's address is checked again.
    std::map<const Json*, std::weak_ptr<const Json>> validated;
};

/// Checks a template name: non-empty segments of [A-Za-z0-9 _.-] separated by '/', none "." or "..".
[[nodiscard]] bool IsSafeTemplateName(std::string_view name);

}  // namespace rt
