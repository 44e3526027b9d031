// What a hit and a death look like on a body: the body's sprite flashes for a moment when its health drops, and a
// burst of pieces flies from it when it dies. It watches the health component on its own object (an enemy's, the
// player's or a duel body's) and changes nothing of it: the look only.
#pragma once

#include "platform/base/math.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "platform/render/sprite_renderer.h"

#include <cstdint>
#include <optional>

class HitFlash : public rt::Component {
public:
    /// The body's sprite, flashed on a hit.
    rt::Ref<rt::SpriteRenderer> body;
    /// The colour the body takes for `seconds` after a hit.
    rt::Color flashColor{1.0f, 1.0f, 1.0f, 1.0f};
    float seconds = 0.12f;
    /// The pieces of the death burst.
    rt::Color burstColor{0.93f, 0.30f, 0.30f, 1.0f};
    /// Bursts whenever the body is destroyed in play: the duel's copy of the other's body, whose health this
    /// member does not count, goes when it dies.
    bool burstOnDestroy = false;

    void OnStart() override;
    void OnFrame() override;
    /// The player's object is switched off when it dies: that is when its burst goes.
    void OnDisable() override;
    /// A revived body starts unflashed.
    void OnEnable() override;
    /// A body killed late in a frame (after this component's own frame) is destroyed before its next: it bursts
    /// as it goes, unless its whole scene is ending.
    void OnDestroy() override;

private:
    /// The watched health now, or nothing when the object has no health component.
    [[nodiscard]] std::optional<int32_t> Health() const;
    [[nodiscard]] bool Died() const;
    void Burst();
    /// Puts the body's colour back, if it is flashing.
    void EndFlash();

    std::optional<int32_t> last;
    rt::Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    float flashLeft = 0.0f;
    bool flashing = false;
    bool burst = false;
};
