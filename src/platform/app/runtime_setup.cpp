#include "platform/app/runtime_setup.h"

#include "platform/app/input_script.h"
#include "platform/core/builtin.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"

namespace rt {

void RegisterRuntime(Registry& registry) {
    RegisterCore(registry);
    RegisterRender(registry);
}

void AddRuntimeSystems(Runtime& runtime, const RuntimeMode& mode) {
    (void)mode;
    runtime.AddSystem(std::make_unique<Input>());
    runtime.AddSystem(std::make_unique<InputScript>());
}

}  // namespace rt
