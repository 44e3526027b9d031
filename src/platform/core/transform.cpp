#include "platform/core/transform.h"

#include "platform/core/game_object.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>

namespace rt {

namespace {

// A 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    [[nodiscard]] Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // The inner map is applied first: with a shift of tx = 10 here and a scale of 2 inside, x = 3
    // goes to 2 · 3 + 10 = 16.
    [[nodiscard]] Affine Then(const Affine& inner) const {  // this ∘ inner
        return {a * inner.a + c * inner.b, b * inner.a + d * inner.b,        a * inner.c + c * inner.d,
                b * inner.c + d * inner.d, a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    [[nodiscard]] Vec2 ApplyInverse(Vec2 p) const {
        const float det = a * d - b * c;
        // A zero scale on an axis flattens the map, so there is no inverse and the origin is
        // returned instead.
        if (det == 0.0f) return {0, 0};
        const float x = p.x - tx, y = p.y - ty;
        return {(d * x - c * y) / det, (-b * x + a * y) / det};
    }
};

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

// Scales, then rotates, then shifts: at 90° with scale (2, 1), local (1, 0) lands about 2 units
// along +y from localPosition.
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

// Bits are compared so that an unchanged NaN equals itself and doesn't force a rebuild on each
// call, while 0.0 and −0.0 count as different.
bool Same(float x, float y) {
    return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y);
}

bool Same(const Vec3& p, const Vec3& q) {
    // Bit for bit, as Same(float, float) for each of the three, in two loads a side.
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    return std::memcmp(&p, &q, sizeof(Vec3)) == 0;
}

}  // namespace

uint64_t Transform::Revision() const {
    const GameObject* parentObject = owner.Parent();
    const Transform* parent = parentObject ? &parentObject->transform : nullptr;
    const uint64_t parentRevision = parent ? parent->Revision() : 0;
    if (known && parent == placement.parent && parentRevision == placement.parentRevision &&
        Same(localPosition, placement.position) && Same(localRotation, placement.rotation) &&
        Same(localScale, placement.scale))
        return revision;
    Remake(parent, parentRevision);
    return revision;
}

void Transform::Remake(const Transform* parent, uint64_t parentRevision) const {
    known = true;
    ++revision;
    placement.position = localPosition;
    placement.rotation = localRotation;
    placement.scale = localScale;
    placement.parent = parent;
    placement.parentRevision = parentRevision;
    placement.matrixMade = false;
    // The same sum as the parent chain's, from the top down: the parent's z already holds everything above.
    placement.z = localPosition.z + (parent ? parent->placement.z : 0.0f);
}

// Kept small so that the lookups of a world position take it in: the check that nothing changed is most of them.
inline const Transform::Placement& Transform::World() const {
    Revision();
    if (!placement.matrixMade) MakeMatrix();
    return placement;
}

void Transform::MakeMatrix() const {
    // Made from the whole chain in one pass, as products from this object up, so that a cached matrix holds
    // exactly the values an uncached one would.
    const Affine m = WorldMatrix(owner);
    std::tie(placement.a, placement.b, placement.c, placement.d, placement.tx, placement.ty) =
        std::tuple(m.a, m.b, m.c, m.d, m.tx, m.ty);
    placement.matrixMade = true;
}

Vec3 Transform::Position() const {
    const GameObject* parent = owner.Parent();
    if (!parent) {
        const Vec2 p = Affine{}.Apply(localPosition.XY());
        return {p.x, p.y, localPosition.z + 0.0f};
    }
    const Placement& world = parent->transform.World();
    const Vec2 p = Affine{world.a, world.b, world.c, world.d, world.tx, world.ty}.Apply(localPosition.XY());
    return {p.x, p.y, localPosition.z + world.z};
}

void Transform::SetPosition(Vec3 world) {
    const GameObject* parent = owner.Parent();
    if (!parent) {
        const Vec2 p = Affine{}.ApplyInverse(world.XY());
        localPosition = {p.x, p.y, world.z - 0.0f};
        return;
    }
    const Placement& w = parent->transform.World();
    // With an unrotated parent at x = 10 and scale 2, world x = 16 gives local (16 − 10) / 2 = 3.
    const Vec2 p = Affine{w.a, w.b, w.c, w.d, w.tx, w.ty}.ApplyInverse(world.XY());
    localPosition = {p.x, p.y, world.z - w.z};
}

// The angles are summed without wrapping: 270 under a parent at 180 gives 450.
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
    const Placement& w = World();
    return Affine{w.a, w.b, w.c, w.d, w.tx, w.ty}.Apply(local);
}

Vec2 Transform::Right() const {
    const Placement& w = World();
    const Vec2 r{w.a, w.b};
    const float len = r.Length();
    // The fallback covers an x scale of zero, where there is no direction to normalise.
    return len > 0.0f ? Vec2{r.x / len, r.y / len} : Vec2{1, 0};
}

}  // namespace rt
