// Casts from a component to another of its classes (an interface such as a pointer handler) that remember, per
// registered class, which casts fail: a failing dynamic_cast searches the whole class tree every time.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <typeinfo>

namespace rt {

/// The component as a T, or nullptr: dynamic_cast<T*>, with the classes a registered class is not remembered.
template <class T>
[[nodiscard]] T* ComponentAs(Component* component) {
    const ComponentType* type = component ? component->Type() : nullptr;
    if (!type) return dynamic_cast<T*>(component);
    for (const ComponentType::Conversion& conversion : type->conversions) {
        if (conversion.target == &typeid(T)) return conversion.converts ? dynamic_cast<T*>(component) : nullptr;
    }
    T* cast = dynamic_cast<T*>(component);
    type->conversions.push_back({&typeid(T), cast != nullptr});
    return cast;
}

}  // namespace rt
