/*
 * Stores the registered component types and finds them, their fields and their operations by
 * linear search or map look-up, with nullptr for no match. Insert fills the owning list and both
 * indexes together, so a type is found by name and by class alike.
 */
#include "platform/core/registry.h"

namespace rt {

const FieldInfo* ComponentType::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

const OperationInfo* ComponentType::FindOperation(std::string_view operation) const {
    for (const auto& op : operations) {
        if (op.name == operation) return &op;
    }
    return nullptr;
}

const FieldInfo* RecordType::FindField(std::string_view field) const {
    for (const auto& f : fields) {
        if (f.name == field) return &f;
    }
    return nullptr;
}

Registry::Registry() = default;

// The maps hold raw pointers to the heap object, which stays put when the list grows. They are
// filled first, because the final move empties `type`.
void Registry::Insert(std::unique_ptr<ComponentType> type) {
    if (byName.contains(type->name)) throw std::logic_error("component " + type->name + " is registered twice");
    byName[type->name] = type.get();
    byClass[type->cls] = type.get();
    components.push_back(std::move(type));
}

const ComponentType* Registry::FindComponent(std::string_view name) const {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

const ComponentType* Registry::FindComponent(std::type_index cls) const {
    auto it = byClass.find(cls);
    return it == byClass.end() ? nullptr : it->second;
}

const RecordType* Registry::FindRecord(std::type_index cls) const {
    auto it = records.find(cls);
    return it == records.end() ? nullptr : it->second.get();
}

// Const because each reset writes the copy captured at registration into the class's own static,
// not into the registry.
void Registry::ResetStatics() const {
    for (const auto& s : statics)
        s.reset();
}

}  // namespace rt
