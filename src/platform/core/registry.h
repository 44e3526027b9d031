// The registry: every component class with its name, factory, fields and operations for controls, the records
// that fields may hold, the classes' statics and the game's layer names.
//
// Each game folder registers its classes in one function called from one list at start-up:
//
//     void RegisterHero(rt::Registry& registry) {
//         RT_COMPONENT(ShootScript, RT_FIELD(shootButton), RT_FIELD(magazine), RT_OPERATION(ReloadTIme),
//                      RT_STATIC(shootScript));
//         RT_RECORD(Sound, RT_FIELD(name), RT_FIELD(volume));
//     }
//
// Fields are registered by member pointer, spelled from one name, so name and member cannot drift.
#pragma once

#include "platform/core/codec.h"
#include "platform/core/operation.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace rt {

/// One registered field: read from scene data, written to the state dump. `object` is the Component* of a
/// component, or the record itself.
struct FieldInfo {
    std::string name;
    void (*read)(void* object, const Json& in, ReadContext& ctx) = nullptr;
    Json (*write)(const void* object, const Registry& registry) = nullptr;
};

struct ComponentType {
    std::string name;
    std::type_index cls = typeid(void);
    std::shared_ptr<Component> (*create)() = nullptr;
    std::vector<FieldInfo> fields;
    std::vector<OperationInfo> operations;
    std::string labelField;      ///< a text field the state dump lists under "labels"; empty for none
    bool hasPhysicsStep = true;  ///< the class overrides OnPhysicsStep (the frame loop skips those that do not)
    bool hasFrame = true;        ///< the class overrides OnFrame
    /// Whether the class converts to another (an interface such as a pointer handler), by that class's type
    /// record, and where that part lies in the component: filled by ComponentAs as it is asked, so that a cast
    /// costs a look-up, not a search of the class tree.
    struct Conversion {
        const std::type_info* target;
        bool converts;
        std::ptrdiff_t offset = 0;  ///< bytes from the component's address to the converted one's
    };
    mutable std::vector<Conversion> conversions;

    [[nodiscard]] const FieldInfo* FindField(std::string_view field) const;
    [[nodiscard]] const OperationInfo* FindOperation(std::string_view operation) const;
};

struct RecordType {
    std::string name;
    std::vector<FieldInfo> fields;

    [[nodiscard]] const FieldInfo* FindField(std::string_view field) const;
};

/// A class's static value: dumped by name ("PlayerM.playerM") and put back to its first value between tests.
struct StaticInfo {
    std::string name;
    std::function<Json(const Registry&)> write;
    std::function<void()> reset;
};

/// One entry of a registration list; the macros below write them.
enum class DefKind { Field, Operation, Static, Label };
template <DefKind Kind, auto Pointer>
struct Def {
    const char* name;
};
template <auto Member>
using FieldDef = Def<DefKind::Field, Member>;
template <auto Method>
using OperationDef = Def<DefKind::Operation, Method>;
template <auto Pointer>
using StaticDef = Def<DefKind::Static, Pointer>;
template <auto Member>
using LabelDef = Def<DefKind::Label, Member>;

class Registry {
public:
    Registry();

    /// Registers a component class under a name with its fields, operations, statics and label.
    template <class T, class... Defs>
    void AddComponent(const char* name, const Defs&... defs);
    /// Registers a plain record type whose fields scene data may set.
    template <class T, class... Defs>
    void AddRecord(const char* name, const Defs&... defs);

    [[nodiscard]] const ComponentType* FindComponent(std::string_view name) const;
    [[nodiscard]] const ComponentType* FindComponent(std::type_index cls) const;
    [[nodiscard]] const RecordType* FindRecord(std::type_index cls) const;
    [[nodiscard]] const std::vector<std::unique_ptr<ComponentType>>& Components() const { return components; }
    [[nodiscard]] const std::vector<StaticInfo>& Statics() const { return statics; }

    /// Puts every registered static back to the value it had when registered (tests call this between cases).
    void ResetStatics() const;

    [[nodiscard]] LayerTable& Layers() { return layers; }
    [[nodiscard]] const LayerTable& Layers() const { return layers; }

private:
    template <class T, auto Member>
    void Apply(ComponentType& type, FieldDef<Member> def);
    template <class T, auto Method>
    void Apply(ComponentType& type, OperationDef<Method> def);
    template <class T, auto Pointer>
    void Apply(ComponentType& type, StaticDef<Pointer> def);
    template <class T, auto Member>
    void Apply(ComponentType& type, LabelDef<Member> def);
    template <class T, class... Defs>
    void Apply(ComponentType& type, const std::tuple<Defs...>& defs) {
        std::apply([&](const auto&... d) { (Apply<T>(type, d), ...); }, defs);
    }
    void Insert(std::unique_ptr<ComponentType> type);

    std::vector<std::unique_ptr<ComponentType>> components;
    std::map<std::string, const ComponentType*, std::less<>> byName;
    std::map<std::type_index, const ComponentType*> byClass;
    std::map<std::type_index, std::unique_ptr<RecordType>> records;
    std::vector<StaticInfo> statics;
    LayerTable layers;
};

// ---- implementation details below ----

namespace detail {

template <class>
struct MethodArg;
template <class C, class R>
struct MethodArg<R (C::*)()> {
    static constexpr ArgKind kind = ArgKind::None;
};
template <class C, class R>
struct MethodArg<R (C::*)() const> : MethodArg<R (C::*)()> {};
template <class C, class R, class A>
struct MethodArg<R (C::*)(A)> {
    using Plain = std::remove_cvref_t<A>;
    static constexpr ArgKind kind = std::is_same_v<Plain, int>           ? ArgKind::Int
                                    : std::is_same_v<Plain, float>       ? ArgKind::Float
                                    : std::is_same_v<Plain, std::string> ? ArgKind::String
                                    : std::is_same_v<Plain, bool>        ? ArgKind::Bool
                                                                         : ArgKind::None;
    static_assert(kind != ArgKind::None,
                  "an operation for controls takes no argument, or an int, float, string or bool");
};
template <class C, class R, class A>
struct MethodArg<R (C::*)(A) const> : MethodArg<R (C::*)(A)> {};

template <class>
struct MemberType;
template <class C, class T>
struct MemberType<T C::*> {
    using Type = T;
};

// For a component class the object pointer is its Component*, so that classes with several bases cast right.
template <class T>
T* AsClass(void* object) {
    if constexpr (std::is_base_of_v<Component, T>) {
        return static_cast<T*>(static_cast<Component*>(object));
    } else {
        return static_cast<T*>(object);
    }
}
template <class T>
const T* AsClass(const void* object) {
    return AsClass<T>(const_cast<void*>(object));
}

template <class T, auto Member>
FieldInfo MakeField(const char* name) {
    using Value = typename MemberType<decltype(Member)>::Type;
    FieldInfo info;
    info.name = name;
    info.read = [](void* object, const Json& in, ReadContext& ctx) {
        Codec<Value>::Read(in, AsClass<T>(object)->*Member, ctx);
    };
    info.write = [](const void* object, const Registry& registry) {
        return Codec<Value>::Write(AsClass<T>(object)->*Member, registry);
    };
    return info;
}

}  // namespace detail

template <class T, class... Defs>
void Registry::AddComponent(const char* name, const Defs&... defs) {
    static_assert(std::is_base_of_v<Component, T>, "a component class derives from rt::Component");
    auto type = std::make_unique<ComponentType>();
    type->name = name;
    type->cls = typeid(T);
    type->create = []() -> std::shared_ptr<Component> { return std::make_shared<T>(); };
    type->hasPhysicsStep = !std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>;
    type->hasFrame = !std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>;
    (Apply<T>(*type, defs), ...);
    Insert(std::move(type));
}

template <class T, class... Defs>
void Registry::AddRecord(const char* name, const Defs&... defs) {
    ComponentType scratch;
    (Apply<T>(scratch, defs), ...);
    auto record = std::make_unique<RecordType>();
    record->name = name;
    record->fields = std::move(scratch.fields);
    records[typeid(T)] = std::move(record);
}

template <class T, auto Member>
void Registry::Apply(ComponentType& type, FieldDef<Member> def) {
    static_assert(std::is_member_object_pointer_v<decltype(Member)>, "RT_FIELD names a data member");
    type.fields.push_back(detail::MakeField<T, Member>(def.name));
}

template <class T, auto Method>
void Registry::Apply(ComponentType& type, OperationDef<Method> def) {
    static_assert(std::is_member_function_pointer_v<decltype(Method)>, "RT_OPERATION names a method");
    using Arg = detail::MethodArg<decltype(Method)>;
    OperationInfo op;
    op.name = def.name;
    op.arg = Arg::kind;
    op.invoke = [](Component& c, const OpArg& arg) {
        T& self = static_cast<T&>(c);
        if constexpr (Arg::kind == ArgKind::None) {
            (self.*Method)();
        } else {
            (self.*Method)(std::get<typename Arg::Plain>(arg));
        }
    };
    type.operations.push_back(std::move(op));
}

template <class T, auto Pointer>
void Registry::Apply(ComponentType& type, StaticDef<Pointer> def) {
    using Value = std::remove_pointer_t<decltype(Pointer)>;
    StaticInfo info;
    info.name = type.name + "." + def.name;
    info.write = [](const Registry& registry) { return Codec<Value>::Write(*Pointer, registry); };
    info.reset = [initial = *Pointer] { *Pointer = initial; };
    statics.push_back(std::move(info));
}

template <class T, auto Member>
void Registry::Apply(ComponentType& type, LabelDef<Member> def) {
    Apply<T>(type, FieldDef<Member>{def.name});
    type.labelField = def.name;
}

template <class T>
void Codec<T>::Read(const Json& in, T& out, ReadContext& ctx) {
    const RecordType* record = ctx.GetRegistry().FindRecord(typeid(T));
    if (!record) throw FieldError("the field's record type is not registered");
    if (!in.is_object()) FailType("an object", in);
    for (const auto& [key, value] : in.items()) {
        const FieldInfo* field = record->FindField(key);
        if (!field) throw FieldError("unknown field " + record->name + "." + key);
        try {
            field->read(&out, value, ctx);
        } catch (const FieldError& e) {
            throw FieldError(record->name + "." + key + ": " + e.what());
        }
    }
}

template <class T>
Json Codec<T>::Write(const T& value, const Registry& registry) {
    const RecordType* record = registry.FindRecord(typeid(T));
    if (!record) return nullptr;
    Json out = Json::object();
    for (const auto& field : record->fields)
        out[field.name] = field.write(&value, registry);
    return out;
}

}  // namespace rt

#define RT_FIELD(member)            \
    ::rt::FieldDef<&Self::member> { \
#member                     \
    }
#define RT_OPERATION(method)            \
    ::rt::OperationDef<&Self::method> { \
#method                         \
    }
#define RT_STATIC(member)            \
    ::rt::StaticDef<&Self::member> { \
#member                      \
    }
#define RT_LABEL(member)            \
    ::rt::LabelDef<&Self::member> { \
#member                     \
    }
#define RT_COMPONENT(Class, ...)                                        \
    [&] {                                                               \
        using Self = Class;                                             \
        registry.AddComponent<Self>(#Class __VA_OPT__(, ) __VA_ARGS__); \
    }()
#define RT_RECORD(Class, ...)                                        \
    [&] {                                                            \
        using Self = Class;                                          \
        registry.AddRecord<Self>(#Class __VA_OPT__(, ) __VA_ARGS__); \
    }()
