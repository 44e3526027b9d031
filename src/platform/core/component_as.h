// Casts from a component to another of its classes (an interface such as a pointer handler) that remember, per
// registered class, which casts fail and where the other class's part lies: a dynamic_cast searches the class tree
// every time. A registered component's class is its record's class, so that part is always at the same offset.
#pragma once

#include "platform/core/component.h"
#include "platform/core/registry.h"

#include <cstddef>
#include <typeinfo>

namespace rt {

/// The component as a T, or nullptr: dynamic_cast<T*>, remembered per registered class.
template <class T>
[[nodiscard]] T* ComponentAs(Component* component) {
    const ComponentType* type = component ? component->Type() : nullptr;
    if (!type) return dynamic_cast<T*>(component);
    for (const ComponentType::Conversion& conversion : type->conversions) {
        if (conversion.target != &typeid(T)) continue;
        if (!conversion.converts) return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<char*>(component) + conversion.offset);
    }
    T* cast = dynamic_cast<T*>(component);
    const std::ptrdiff_t offset = cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component) : 0;
    type->conversions.push_back({&typeid(T), cast != nullptr, offset});
    return cast;
}

/// The same for a component that is only looked at.
template <class T>
[[nodiscard]] const T* ComponentAs(const Component* component) {
    return ComponentAs<T>(const_cast<Component*>(component));
}

}  // namespace rt
