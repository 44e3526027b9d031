/*
 * Makes a ring of small circles and moves each one by itself until its life runs out. Spray
 * creates the objects and sets their starting velocity; from then on each piece's own OnFrame
 * applies fall, movement and fading, and destroys the object.
 */
#include "feedback/burst_piece.h"

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/render/sprite_renderer.h"

#include <cmath>
#include <numbers>

namespace {

constexpr float kSpeed = 6.0f;
constexpr float kFall = -14.0f;  // world units per second squared
constexpr float kPieceSize = 0.24f;

}  // namespace

void BurstPiece::Spray(rt::Runtime& runtime, rt::Vec2 at, rt::Color color, int count) {
    for (int i = 0; i < count; ++i) {
        // Evenly round, no random draw: the shared random numbers stay the game's own.
        const float angle =
            2.0f * std::numbers::pi_v<float> * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
        rt::GameObject& piece = runtime.CreateObject("Burst");
        piece.transform.SetPosition(at);
        auto& sprite = piece.AddComponent<rt::SpriteRenderer>();
        sprite.shape = rt::SpriteShape::Circle;
        sprite.size = {kPieceSize, kPieceSize};
        sprite.color = color;
        sprite.sortingOrder = 6;
        auto& flight = piece.AddComponent<BurstPiece>();
        // Odd pieces start at 3.9 instead of 6, giving two rings; the extra 2 upwards lifts the
        // whole burst before it falls.
        const float speed = kSpeed * (i % 2 == 0 ? 1.0f : 0.65f);
        flight.velocity = {std::cos(angle) * speed, std::sin(angle) * speed + 2.0f};
    }
}

void BurstPiece::OnFrame() {
    const float dt = GetRuntime().GetClock().DeltaTime();
    age += dt;
    // Leaving here keeps age below life further down, so the alpha stays above 0 and a life of 0
    // never divides.
    if (age >= life) {
        GetObject().Destroy();
        return;
    }
    velocity.y += kFall * dt;
    rt::Transform& at = GetTransform();
    const rt::Vec3 p = at.Position();
    at.SetPosition(rt::Vec2{p.x + velocity.x * dt, p.y + velocity.y * dt});
    if (auto* sprite = GetObject().GetComponent<rt::SpriteRenderer>()) sprite->color.a = 1.0f - age / life;
}
