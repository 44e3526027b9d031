#include "platform/core/transform.h"

#include "platform/core/game_object.h"

#include <cmath>
#include <numbers>

namespace rt {

namespace {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    [[nodiscard]] Affine Then(const Affine& inner) const {  // this ∘ inner
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    [[nodiscard]] Vec2 ApplyInverse(Vec2 p) const {
        const float det = a * d - b * c;
        if (det == 0.0f) return {0, 0};
        const float x = p.x - tx, y = p.y - ty;
        return {(d * x - c * y) / det, (-b * x + a * y) / det};
    }
};

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

Affine LocalMatrix(const Transform& t) {
    const float r = t.localRotation * kDegToRad;
    const float cs = std::cos(r), sn = std::sin(r);
    return {cs * t.localScale.x, sn * t.localScale.x, -sn * t.localScale.y,
            cs * t.localScale.y, t.localPosition.x,   t.localPosition.y};
}

Affine WorldMatrix(const GameObject& object) {
    Affine m = LocalMatrix(object.transform);
    for (const GameObject* p = object.Parent(); p; p = p->Parent())
        m = LocalMatrix(p->transform).Then(m);
    return m;
}

Affine ParentMatrix(const GameObject& object) {
    return object.Parent() ? WorldMatrix(*object.Parent()) : Affine{};
}

float ParentZ(const GameObject& object) {
    return object.Parent() ? object.Parent()->transform.Position().z : 0.0f;
}

}  // namespace

Vec3 Transform::Position() const {
    const Vec2 p = ParentMatrix(owner).Apply(localPosition.XY());
    return {p.x, p.y, localPosition.z + ParentZ(owner)};
}

void Transform::SetPosition(Vec3 world) {
    const Vec2 p = ParentMatrix(owner).ApplyInverse(world.XY());
    localPosition = {p.x, p.y, world.z - ParentZ(owner)};
}

float Transform::Rotation() const {
    float degrees = localRotation;
    for (const GameObject* p = owner.Parent(); p; p = p->Parent())
        degrees += p->transform.localRotation;
    return degrees;
}

void Transform::SetRotation(float worldDegrees) {
    localRotation = worldDegrees - (owner.Parent() ? owner.Parent()->transform.Rotation() : 0.0f);
}

Vec3 Transform::LossyScale() const {
    Vec3 s = localScale;
    for (const GameObject* p = owner.Parent(); p; p = p->Parent()) {
        s = {s.x * p->transform.localScale.x, s.y * p->transform.localScale.y, s.z * p->transform.localScale.z};
    }
    return s;
}

Vec2 Transform::TransformPoint(Vec2 local) const {
    return WorldMatrix(owner).Apply(local);
}

Vec2 Transform::InverseTransformPoint(Vec2 world) const {
    return WorldMatrix(owner).ApplyInverse(world);
}

Vec2 Transform::Right() const {
    const Affine m = WorldMatrix(owner);
    const Vec2 r{m.a, m.b};
    const float len = r.Length();
    return len > 0.0f ? Vec2{r.x / len, r.y / len} : Vec2{1, 0};
}

}  // namespace rt
