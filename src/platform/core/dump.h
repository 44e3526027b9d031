// The state dump: a JSON picture of the running game for tests and tools (see docs/formats.md).
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace rt {

class Runtime;

/// The active scene, the frame, every object with every registered field, the statics, the preference store,
/// the texts of all labels and the number of error lines logged.
[[nodiscard]] nlohmann::json DumpState(Runtime& runtime);

}  // namespace rt
