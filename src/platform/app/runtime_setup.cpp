#include "platform/app/runtime_setup.h"

#include "platform/ads/register_ad_service.h"
#include "platform/app/gamepad_action.h"
#include "platform/app/input_script.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/register_audio.h"
#include "platform/core/builtin.h"
#include "platform/core/runtime.h"
#include "platform/input/input.h"
#include "platform/input/text_input.h"
#include "platform/net/register_net.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/register_physics.h"
#include "platform/render/camera.h"
#include "platform/render/gamepad_events.h"
#include "platform/render/graphics.h"
#include "platform/render/window_events.h"
#include "platform/ui/field_focus.h"
#include "platform/ui/focus_navigation.h"
#include "platform/ui/key_control.h"
#include "platform/ui/register_ui.h"
#include "platform/ui/ui_actions.h"
#include "platform/ui/ui_system.h"

namespace rt {

void RegisterRuntime(Registry& registry) {
    RegisterCore(registry);
    RegisterRender(registry);
    RegisterPhysics(registry);
    RegisterUi(registry);
    RegisterNet(registry);
    RegisterAudio(registry);
    RegisterAdService(registry);
}

void AddRuntimeSystems(Runtime& runtime, const RuntimeMode& mode) {
    runtime.AddSystem(std::make_unique<Input>());
    runtime.AddSystem(std::make_unique<TextInput>());                         // typed text, apart from the game's keys
    if (!mode.headless) runtime.AddSystem(std::make_unique<WindowEvents>());  // feeds Input from the window
    auto& script = runtime.AddSystem(std::make_unique<InputScript>());
    for (auto& action : UiScriptActions())
        script.Handle(action.kind, std::move(action.play));
    // After the script, so that a virtual pad's moves reach the keys in the frame they are made.
    auto& pads = runtime.AddSystem(std::make_unique<GamepadEvents>(!mode.headless));
    pads.SetControlQuery([&runtime](Key key) {
        const auto* keys = runtime.GetSystem<KeyControls>();
        return keys && keys->Binds(key);
    });
    script.Handle("gamepad", PlayGamepad);
    runtime.AddSystem(std::make_unique<KeyControls>());  // held keys hold their controls
    if (mode.makeDriver) runtime.AddSystem(mode.makeDriver());
    runtime.AddSystem(std::make_unique<FieldFocus>());       // the field with the keyboard takes this frame's edits
    runtime.AddSystem(std::make_unique<UiSystem>());         // routes the pointers the input state now holds
    runtime.AddSystem(std::make_unique<FocusNavigation>());  // Tab, Enter and Escape move through the buttons
    runtime.AddSystem(std::make_unique<PhysicsWorld>());
    AddNetSystem(runtime);                            // the room client: its callbacks run in the callbacks phase
    AddAdService(runtime, mode.ads);                  // the ad service: after the room client's callbacks
    runtime.AddSystem(std::make_unique<Graphics>());  // draws nothing until the application gives it a display
    runtime.AddSystem(MakeAudioMixer(runtime.GetLog(), mode.headless));  // silent when headless
}

}  // namespace rt
