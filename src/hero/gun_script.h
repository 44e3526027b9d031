// A gun on a holder: fires while the fire button is held, limits the rate of fire, counts the magazine on the
// magazine label and reloads 3 seconds after it runs dry. The one implementation behind ShootScript and the
// fixed-magazine guns; a variant says how a shot is made and how the magazine is refilled.
#pragma once

#include "hero/press_state_button.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/core/routine.h"
#include "platform/core/template.h"
#include "platform/ui/text.h"

#include <cstdint>
#include <string>

class GunScript : public rt::Component {
public:
    /// The fire button's press state.
    rt::Ref<ShootButton> shootButton;
    /// Where shots are made; its rotation becomes the shot's.
    rt::Ref<rt::GameObject> shootingPoint;
    /// The shot to clone.
    rt::Template bulletTemplate;
    /// The fire button's object: hidden while the magazine is empty; shots need it shown.
    rt::Ref<rt::GameObject> shootingButton;
    /// The size shown after the "/"; the automatic reload runs only while it is above 0.
    int32_t magzineSize = 0;
    /// Rounds left.
    int32_t magazine = 0;
    /// Shows "rounds/size".
    rt::Ref<rt::Text> magazineText;
    /// Seconds left before the next shot may go.
    float timeBtwShots = 0.0f;
    /// Seconds between shots; 0 lets a shot go every frame.
    float startTimeBtwShots = 0.0f;

    /// Game seconds from an empty magazine (or a call of ReloadTIme) to the refill.
    static constexpr float kReloadSeconds = 3.0f;

    /// For a control: starts a reload at once, whatever the magazine holds; the fire button stays as it is.
    void ReloadTIme();

    void OnFrame() override;

protected:
    /// Clones the shot and plays its sound.
    virtual void MakeShot() = 0;
    /// Fills the magazine at the end of a reload.
    virtual void Refill() = 0;
    /// False while the gun lacks a control it must have to fire (ShootScript without its button).
    [[nodiscard]] virtual bool CanReadButton() const { return true; }
    /// Clones the shot template at the shooting point, with its rotation, as a free object.
    void CloneShot();

private:
    // The label's text for the numbers it was last put together from.
    struct Shown {
        std::string text;
        int32_t magazine = 0;
        int32_t size = 0;
    };

    void ShowLabel();
    rt::Routine Reload();
    rt::RoutineHandle reload;  // the automatic reload, while it runs
    Shown shown;
};
