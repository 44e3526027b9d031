/*
 * Converts field values between JSON and C++, and parses and runs control bindings. Reads throw
 * FieldError on a value of the wrong shape. References and bindings are read in two steps: the
 * text is parsed at once, but the objects are looked up in a deferred step, because they may be
 * built later than the field that names them. That step holds the field by reference, so the field
 * must stay at its address until the step has run.
 */
#include "platform/core/codec.h"

#include "platform/core/registry.h"
#include "platform/core/runtime.h"

#include <charconv>
#include <cstdlib>

namespace rt {

std::string JsonTypeName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return "true/false";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return "a whole number";
        case Json::value_t::number_float:
            return "a number";
        case Json::value_t::string:
            return "a text";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::object:
            return "an object";
        default:
            return "an unsupported value";
    }
}

Json FloatJson(float value) {
    // JSON has no form for infinity or NaN, so both are written as null.
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // The shortest digits that identify the float are read back as a double, which then prints
    // with those same digits; a direct cast would show the float's rounding error. to_chars writes
    // no terminator, hence the string built from the exact range before strtod.
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    if (ec != std::errc()) return static_cast<double>(value);
    return std::strtod(std::string(text, end).c_str(), nullptr);
}

void FailType(const char* expected, const Json& got) {
    std::string shown = got.dump();
    // The shown text stays within 40 bytes: 37 of the value plus three dots.
    if (shown.size() > 40) shown = shown.substr(0, 37) + "...";
    throw FieldError(std::string("expected ") + expected + ", got " + JsonTypeName(got) + " " + shown);
}

void ReadFloats(const Json& in, float* out, size_t minSize, size_t maxSize, const char* what) {
    // The upper bound also protects the output, since the caller must provide maxSize floats in a
    // row. Entries are stored as they are checked, so a bad third entry leaves the first two
    // already overwritten.
    if (!in.is_array() || in.size() < minSize || in.size() > maxSize) FailType(what, in);
    for (size_t i = 0; i < in.size(); ++i) {
        if (!in[i].is_number()) FailType(what, in);
        const double v = in[i].get<double>();
        // The range is tested on the double, because converting a value beyond the float range is
        // undefined.
        if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) FailType(what, in);
        out[i] = static_cast<float>(v);
    }
}

void Codec<Color>::Read(const Json& in, Color& out, ReadContext&) {
    // With three numbers the alpha keeps the value it had before the read, and the loop below
    // checks that value too.
    ReadFloats(in, &out.r, 3, 4, "[r, g, b, a] with channels 0..1");
    for (float channel : {out.r, out.g, out.b, out.a}) {
        if (channel < 0.0f || channel > 1.0f) throw FieldError("colour channels lie in 0..1");
    }
}

void Codec<LayerMask>::Read(const Json& in, LayerMask& out, ReadContext& ctx) {
    if (in.is_number_integer()) {
        const auto bits = in.get<int64_t>();
        // 4294967295 sets all 32 bits and 4294967296 is refused.
        if (bits < 0 || bits > 0xffffffffLL) throw FieldError("a layer mask number has 32 bits");
        out.bits = static_cast<uint32_t>(bits);
        return;
    }
    if (!in.is_array()) FailType("a list of layer names", in);
    out.bits = 0;
    for (const auto& name : in) {
        if (!name.is_string()) FailType("a layer name", name);
        auto number = ctx.Layers().Number(name.get<std::string>());
        if (!number) throw FieldError("unknown layer \"" + name.get<std::string>() + "\"");
        // Layer number 3 adds the bit 8. A layer named twice changes nothing, and an empty list
        // leaves the mask empty.
        out.bits |= 1u << *number;
    }
}

Json Codec<LayerMask>::Write(LayerMask v, const Registry& registry) {
    Json out = Json::array();
    for (int i = 0; i < LayerTable::kCount; ++i) {
        if (!v.Contains(i)) continue;
        const auto name = registry.Layers().Name(i);
        out.push_back(name.empty() ? Json(i) : Json(std::string(name)));
    }
    return out;
}

void Codec<Template>::Read(const Json& in, Template& out, ReadContext& ctx) {
    out = {};
    if (in.is_null()) return;
    if (!in.is_string()) FailType("\"template:Name\"", in);
    const std::string text = in.get<std::string>();
    if (!text.starts_with("template:")) FailType("\"template:Name\"", in);
    // The prefix is 9 characters long, so "template:Coin" asks for "Coin". Unlike object
    // references, templates are required at once, not in a deferred step.
    out = ctx.RequireTemplate(text.substr(9));
}

void Codec<Binding>::Read(const Json& in, Binding& out, ReadContext& ctx) {
    out = {};
    std::vector<std::string> texts;
    if (in.is_string()) {
        texts.push_back(in.get<std::string>());
    } else if (in.is_array()) {
        for (const auto& e : in) {
            if (!e.is_string()) FailType("\"@path:Type.Operation\"", e);
            texts.push_back(e.get<std::string>());
        }
    } else if (!in.is_null()) {
        FailType("\"@path:Type.Operation\" or a list of them", in);
    }
    for (const auto& text : texts) {
        if (!text.starts_with("@")) throw FieldError("a binding starts with @: \"" + text + "\"");
        std::string error;
        auto target = ParseBindingTarget(std::string_view(text).substr(1), error);
        if (!target) throw FieldError(error);
        out.targets.push_back(*target);
    }
    ctx.Defer([&out, &ctx] {
        out.resolved.clear();
        for (const auto& target : out.targets) {
            GameObject* object = ctx.FindPath(target.path);
            if (!object) throw FieldError("no object at @" + target.path);
            Component* component = object->GetComponent(target.type);
            if (!component) throw FieldError("@" + target.path + " has no component " + target.type);
            const OperationInfo* op = component->Type()->FindOperation(target.operation);
            if (!op) throw FieldError(target.type + " has no operation " + target.operation);
            // A fixed argument is test-converted here so that a bad one fails while loading and
            // not at the first click. The result is dropped; Invoke converts the text again.
            if (target.fixedArg && !ConvertArg(*target.fixedArg, op->arg))
                throw FieldError(target.type + "." + target.operation + " takes " + ArgKindName(op->arg) + ", not \"" +
                                 *target.fixedArg + "\"");
            out.resolved.push_back({Ref<Component>(component), op, target.fixedArg});
        }
    });
}

Json Codec<Binding>::Write(const Binding& v, const Registry&) {
    if (v.targets.empty()) return nullptr;
    return v.ToString();
}

std::optional<BindingTarget> ParseBindingTarget(std::string_view text, std::string& error) {
    BindingTarget target;
    std::string_view rest = text;
    std::optional<std::string> arg;
    // The argument is cut off first, so that a colon or dot inside it is not mistaken for a
    // separator. Empty parentheses give an empty argument, which still counts as present and
    // replaces the control's value.
    if (rest.ends_with(")")) {
        const size_t open = rest.rfind('(');
        if (open == std::string_view::npos) {
            error = "unbalanced parentheses in \"" + std::string(text) + "\"";
            return std::nullopt;
        }
        arg = std::string(rest.substr(open + 1, rest.size() - open - 2));
        rest = rest.substr(0, open);
    }
    // The last colon and last dot count, so the path itself may contain either. In
    // "Canvas/Shop:Shop.BuyKnife" the colon is at 11 and the dot at 16, so the type is the 4
    // characters from 12. The test below refuses an empty path, type or operation.
    const size_t colon = rest.rfind(':');
    const size_t dot = rest.rfind('.');
    if (colon == std::string_view::npos || dot == std::string_view::npos || dot < colon || colon == 0 ||
        dot == colon + 1 || dot + 1 == rest.size()) {
        error = "a binding reads path:Type.Operation, not \"" + std::string(text) + "\"";
        return std::nullopt;
    }
    target.path = std::string(rest.substr(0, colon));
    target.type = std::string(rest.substr(colon + 1, dot - colon - 1));
    target.operation = std::string(rest.substr(dot + 1));
    target.fixedArg = std::move(arg);
    return target;
}

void Binding::Invoke(Runtime& runtime, const OpArg& controlValue) const {
    for (const auto& r : resolved) {
        // Fetched just before its own call, since an earlier operation in the same list may have
        // destroyed this component.
        Component* component = r.component.Get();
        if (!component || !r.operation) {
            runtime.GetLog().Error("binding " + ToString() + ": its target is gone");
            continue;
        }
        const OpArg given = r.fixedArg ? OpArg{*r.fixedArg} : controlValue;
        auto arg = ConvertArg(given, r.operation->arg);
        if (!arg) {
            runtime.GetLog().Error(component->GetObject().Path() + ": " + component->TypeName() + "." +
                                   r.operation->name + " takes " + ArgKindName(r.operation->arg));
            continue;
        }
        runtime.Guard(*component, r.operation->name, [&] { r.operation->invoke(*component, *arg); });
    }
}

std::string Binding::ToString() const {
    std::string out;
    for (const auto& t : targets) {
        if (!out.empty()) out += ", ";
        out += "@" + t.path + ":" + t.type + "." + t.operation;
        if (t.fixedArg) out += "(" + *t.fixedArg + ")";
    }
    return out;
}

Json ObjectRefJson(const GameObject* object) {
    // A destroyed object can still be reached by pointer, so it is tested as well and written as
    // null, like a missing one.
    if (!object || object->IsDestroyed()) return nullptr;
    return "@" + object->Path();
}

Json ComponentRefJson(const Component* component) {
    if (!component || component->IsDestroyed()) return nullptr;
    return "@" + component->GetObject().Path() + ":" + component->TypeName();
}

void SplitReference(const Json& in, std::string& path, std::string& type) {
    if (!in.is_string()) FailType("a reference \"@path\" or null", in);
    const std::string text = in.get<std::string>();
    if (!text.starts_with("@") || text.size() < 2) FailType("a reference \"@path\" or null", in);
    // In "@Canvas/Score:Text" the last colon is at 13, which gives the 12 characters after the @
    // as path and "Text" as type. "@:Text" passes the first check but leaves the path empty, so
    // the last check refuses it.
    const size_t colon = text.rfind(':');
    if (colon != std::string::npos && colon > 0) {
        path = text.substr(1, colon - 1);
        type = text.substr(colon + 1);
    } else {
        path = text.substr(1);
        type.clear();
    }
    if (path.empty()) FailType("a reference \"@path\" or null", in);
}

Component* FindReferencedComponent(GameObject& object, const std::string& type,
                                   const std::function<bool(Component*)>& fits) {
    for (const auto& c : object.Components()) {
        if (c->IsDestroyed()) continue;
        // A given type name is compared as text and `fits` is not asked, so the caller must still
        // check the class of the result. Without a name, the first fitting component in list order
        // wins.
        if (type.empty() ? fits(c.get()) : c->TypeName() == type) return c.get();
    }
    return nullptr;
}

void Codec<Ref<GameObject>>::Read(const Json& in, Ref<GameObject>& out, ReadContext& ctx) {
    out = nullptr;
    if (in.is_null()) return;
    std::string path, type;
    SplitReference(in, path, type);
    if (!type.empty()) throw FieldError("an object reference names no component: @" + path);
    // The path is captured by value because the local string is gone when the step runs. Until
    // then the reference stays null.
    ctx.Defer([&out, &ctx, path] {
        GameObject* object = ctx.FindPath(path);
        if (!object) throw FieldError("no object at @" + path);
        out = Ref<GameObject>(object);
    });
}

Json KeptComponentJson(const Component* component, const Registry& registry) {
    if (!component) return nullptr;
    if (!component->IsDestroyed()) return ComponentRefJson(component);
    // A destroyed component has no reference worth writing, so its registered fields are read from
    // the kept instance. Without type information the field list stays empty.
    Json fields = Json::object();
    if (const ComponentType* type = component->Type()) {
        for (const auto& field : type->fields)
            fields[field.name] = field.write(component, registry);
    }
    return Json{{"alive", false}, {"type", component->TypeName()}, {"fields", fields}};
}

}  // namespace rt
