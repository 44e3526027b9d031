// The runtime's exception types. Hooks may throw; the frame loop catches, logs and goes on.
#pragma once

#include <stdexcept>
#include <string>

namespace rt {

/// A reference was followed after its target was destroyed, or was never set.
class MissingReference : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A kept component (rt::Keep) was to be changed after it had been destroyed with its scene.
class DestroyedTarget : public MissingReference {
public:
    using MissingReference::MissingReference;
};

/// A scene, template or input file could not be loaded. what() is one line naming file, object and field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt
