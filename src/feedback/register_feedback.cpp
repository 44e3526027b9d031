/*
 * Registers the feedback components with their settable fields; running state, such as a piece's
 * age or the ring's elapsed time, is left out.
 */
#include "feedback/register_feedback.h"

#include "platform/core/registry.h"

#include "feedback/burst_piece.h"
#include "feedback/hit_flash.h"
#include "feedback/reload_ring.h"

void RegisterFeedback(rt::Registry& registry) {
    RT_COMPONENT(HitFlash, RT_FIELD(body), RT_FIELD(flashColor), RT_FIELD(seconds), RT_FIELD(burstColor),
                 RT_FIELD(burstOnDestroy));
    RT_COMPONENT(BurstPiece, RT_FIELD(velocity), RT_FIELD(life));
    RT_COMPONENT(ReloadRing, RT_FIELD(button), RT_FIELD(seconds));
}
