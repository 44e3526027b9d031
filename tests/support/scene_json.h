// Small builders for the JSON of fixture scenes: objects and components as JSON values instead of pasted text, so
// that names and numbers go in as values and the brackets always match.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rt::testing {

/// A component entry: {"type": type} with `fields` beside it.
inline nlohmann::json ComponentEntry(const std::string& type, nlohmann::json fields = nlohmann::json::object()) {
    fields["type"] = type;
    return fields;
}

/// An object entry named `name` with `components`, `children` and further keys (`extra`: "tag", "position" ...).
inline nlohmann::json ObjectEntry(const std::string& name, std::vector<nlohmann::json> components = {},
                                  std::vector<nlohmann::json> children = {},
                                  nlohmann::json extra = nlohmann::json::object()) {
    extra["name"] = name;
    if (!components.empty()) extra["components"] = std::move(components);
    if (!children.empty()) extra["children"] = std::move(children);
    return extra;
}

/// An instance of the template `templateName`, with further keys (`extra`: "name", "position" ...) replacing the
/// template's.
inline nlohmann::json TemplateEntry(const std::string& templateName, nlohmann::json extra = nlohmann::json::object()) {
    extra["template"] = templateName;
    return extra;
}

/// A scene named `name` with `objects` as its roots and further keys (`extra`: "templates" ...), as the text a
/// scene loader reads.
inline std::string SceneText(const std::string& name, std::vector<nlohmann::json> objects,
                             nlohmann::json extra = nlohmann::json::object()) {
    extra["name"] = name;
    extra["objects"] = std::move(objects);
    return extra.dump();
}

/// Appends an object entry, or a list of them, to `objects`.
inline void AppendEntries(std::vector<nlohmann::json>& objects, const nlohmann::json& entry) {
    objects.push_back(entry);
}
inline void AppendEntries(std::vector<nlohmann::json>& objects, const std::vector<nlohmann::json>& entries) {
    objects.insert(objects.end(), entries.begin(), entries.end());
}

/// Object entries and lists of them, in order, as one list of entries.
template <class... Entries>
std::vector<nlohmann::json> Objects(const Entries&... entries) {
    std::vector<nlohmann::json> objects;
    (AppendEntries(objects, entries), ...);
    return objects;
}

}  // namespace rt::testing
