// How field values are read from scene data and written to the state dump.
//
// Codec<T> has Read(json, T&, ReadContext&) and Write(const T&, const Registry&). The runtime provides codecs for
// numbers, text, vectors, colours, lists, layer masks, templates, bindings and references; any other class is a
// record (see RT_RECORD) whose fields the registry knows.
#pragma once

#include "platform/base/math.h"
#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/layers.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace rt {

using Json = nlohmann::json;
class Registry;

/// A field value that does not fit its field. The loader adds the file, object and field to the message.
class FieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What a codec may ask of the loader while reading one field.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    /// Runs `resolve` once the whole scene or template has been built; it may throw FieldError.
    virtual void Defer(std::function<void()> resolve) = 0;
    /// The object at a path ("Canvas/Score"), inside the tree being built first, then in the scene; or nullptr.
    [[nodiscard]] virtual GameObject* FindPath(std::string_view path) const = 0;
    /// The template of that name; throws FieldError when there is none.
    [[nodiscard]] virtual Template RequireTemplate(std::string_view name) = 0;
    [[nodiscard]] virtual const Registry& GetRegistry() const = 0;
    [[nodiscard]] virtual const LayerTable& Layers() const = 0;
};

/// A float as the JSON number with the fewest digits that reads back as the same float (0.09, not 0.0900000036).
[[nodiscard]] Json FloatJson(float value);

/// Short JSON type names for error messages.
[[nodiscard]] std::string JsonTypeName(const Json& value);
[[noreturn]] void FailType(const char* expected, const Json& got);

/// Records: every class without a codec of its own. Defined in registry.h.
template <class T>
struct Codec {
    static void Read(const Json& in, T& out, ReadContext& ctx);
    static Json Write(const T& value, const Registry& registry);
};

template <>
struct Codec<bool> {
    static void Read(const Json& in, bool& out, ReadContext&) {
        if (!in.is_boolean()) FailType("true or false", in);
        out = in.get<bool>();
    }
    static Json Write(bool v, const Registry&) { return v; }
};

template <>
struct Codec<int> {
    static void Read(const Json& in, int& out, ReadContext&) {
        if (in.is_number_integer()) {
            const auto v = in.get<int64_t>();
            if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
                throw FieldError("the number " + in.dump() + " does not fit a 32-bit integer");
            out = static_cast<int>(v);
            return;
        }
        if (in.is_number_unsigned()) throw FieldError("the number " + in.dump() + " does not fit a 32-bit integer");
        FailType("a whole number", in);
    }
    static Json Write(int v, const Registry&) { return v; }
};

template <>
struct Codec<float> {
    static void Read(const Json& in, float& out, ReadContext&) {
        if (!in.is_number()) FailType("a number", in);
        const double v = in.get<double>();
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
            throw FieldError("the number " + in.dump() + " is out of range");
        out = static_cast<float>(v);
    }
    static Json Write(float v, const Registry&) { return FloatJson(v); }
};

template <>
struct Codec<double> {
    static void Read(const Json& in, double& out, ReadContext&) {
        if (!in.is_number()) FailType("a number", in);
        out = in.get<double>();
    }
    static Json Write(double v, const Registry&) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<std::string> {
    static void Read(const Json& in, std::string& out, ReadContext&) {
        if (!in.is_string()) FailType("a text", in);
        out = in.get<std::string>();
    }
    static Json Write(const std::string& v, const Registry&) { return v; }
};

/// Reads an array of 2..maxSize numbers into `out`; missing trailing entries keep their values.
void ReadFloats(const Json& in, float* out, size_t minSize, size_t maxSize, const char* what);

template <>
struct Codec<Vec2> {
    static void Read(const Json& in, Vec2& out, ReadContext&) { ReadFloats(in, &out.x, 2, 2, "[x, y]"); }
    static Json Write(Vec2 v, const Registry&) { return Json::array({FloatJson(v.x), FloatJson(v.y)}); }
};

template <>
struct Codec<Vec3> {
    static void Read(const Json& in, Vec3& out, ReadContext&) { ReadFloats(in, &out.x, 2, 3, "[x, y, z]"); }
    static Json Write(Vec3 v, const Registry&) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }
};

template <>
struct Codec<Color> {
    static void Read(const Json& in, Color& out, ReadContext&);
    static Json Write(Color v, const Registry&) {
        return Json::array({FloatJson(v.r), FloatJson(v.g), FloatJson(v.b), FloatJson(v.a)});
    }
};

template <>
struct Codec<LayerMask> {
    static void Read(const Json& in, LayerMask& out, ReadContext& ctx);
    static Json Write(LayerMask v, const Registry& registry);
};

template <>
struct Codec<Template> {
    static void Read(const Json& in, Template& out, ReadContext& ctx);
    static Json Write(const Template& v, const Registry&) {
        return v.name.empty() ? Json(nullptr) : Json("template:" + v.name);
    }
};

template <>
struct Codec<Binding> {
    static void Read(const Json& in, Binding& out, ReadContext& ctx);
    static Json Write(const Binding& v, const Registry&);
};

template <class T>
struct Codec<std::vector<T>> {
    static void Read(const Json& in, std::vector<T>& out, ReadContext& ctx) {
        if (!in.is_array()) FailType("a list", in);
        out.clear();
        out.resize(in.size());
        for (size_t i = 0; i < in.size(); ++i) {
            try {
                Codec<T>::Read(in[i], out[i], ctx);
            } catch (const FieldError& e) {
                throw FieldError("entry " + std::to_string(i) + ": " + e.what());
            }
        }
    }
    static Json Write(const std::vector<T>& v, const Registry& registry) {
        Json out = Json::array();
        for (const auto& e : v)
            out.push_back(Codec<T>::Write(e, registry));
        return out;
    }
};

/// Reference text helpers: "@path" for objects, "@path:Type" for components.
[[nodiscard]] Json ObjectRefJson(const GameObject* object);
[[nodiscard]] Json ComponentRefJson(const Component* component);
/// Splits "@path:Type" into path and type (type empty when absent); throws FieldError when it is no reference.
void SplitReference(const Json& in, std::string& path, std::string& type);
/// The component a reference names: the given type if any, else the first whose class passes `fits`.
[[nodiscard]] Component* FindReferencedComponent(GameObject& object, const std::string& type,
                                                 const std::function<bool(Component*)>& fits);

template <>
struct Codec<Ref<GameObject>> {
    static void Read(const Json& in, Ref<GameObject>& out, ReadContext& ctx);
    static Json Write(const Ref<GameObject>& v, const Registry&) { return ObjectRefJson(v.Get()); }
};

template <std::derived_from<Component> T>
struct Codec<Ref<T>> {
    static void Read(const Json& in, Ref<T>& out, ReadContext& ctx) {
        out = nullptr;
        if (in.is_null()) return;
        std::string path, type;
        SplitReference(in, path, type);
        ctx.Defer([&out, &ctx, path, type] {
            GameObject* object = ctx.FindPath(path);
            if (!object) throw FieldError("no object at @" + path);
            Component* c = FindReferencedComponent(*object, type, [](Component* c) { return dynamic_cast<T*>(c); });
            T* typed = dynamic_cast<T*>(c);
            if (!typed)
                throw FieldError("@" + path + " has no component " + (type.empty() ? "of the field's class" : type));
            out = Ref<T>(typed);
        });
    }
    static Json Write(const Ref<T>& v, const Registry&) { return ComponentRefJson(v.Get()); }
};

/// Writes a kept static instance: its reference while alive; once its scene has ended, its last field values.
[[nodiscard]] Json KeptComponentJson(const Component* component, const Registry& registry);

template <std::derived_from<Component> T>
struct Codec<Keep<T>> {
    static void Read(const Json&, Keep<T>&, ReadContext&) {
        throw FieldError("a static instance is set by its class, not by scene data");
    }
    static Json Write(const Keep<T>& v, const Registry& registry) { return KeptComponentJson(v.Get(), registry); }
};

}  // namespace rt
