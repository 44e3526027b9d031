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

/// A scene, template or input file could not be loaded. what() is one line naming file, object and field.
class LoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace rt
