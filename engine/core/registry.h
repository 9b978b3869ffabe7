#pragma once
// The type registry: every component type registers its name, a factory, its fields and the methods
// that may be called by name. Scenes, prefabs, copies, the driver and the inspector all work from it.
//
//   ENGINE_COMPONENT(Turret, "Turret") {
//       t.field("range", &Turret::range);
//       t.method("fire", &Turret::fire);
//   }
//
// and one line in the layer's register_types() (engine/register_types.cpp and its kin):
//
//   engine::register_type<Turret>();
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/result.h"
#include "engine/core/scene_object.h"

namespace engine {

using json = nlohmann::json;

// Thrown inside the builders only; the entry points turn it into an Error with the same context.
class LoadError : public std::runtime_error {
  public:
    explicit LoadError(const std::string& message, ErrorContext where = {})
        : std::runtime_error(message), where_(std::move(where)) {}
    const ErrorContext& where() const { return where_; }
    Error error() const { return Error(what(), where_); }

  private:
    ErrorContext where_;
};

class SceneBuilder;

// Where a value is being read from, for messages that name the file, the object path and the field.
class ReadContext {
  public:
    std::string file;
    std::string object_path;
    std::string component;
    std::vector<std::string> fields;  // nested field names, e.g. {"EV", "[2]", "Portal"}
    SceneBuilder* builder = nullptr;  // resolves references; null when reading outside a file

    std::string location() const;
    [[noreturn]] void fail(const std::string& what) const;
    // References are resolved once every object of the file exists. `assign` gets the object the text
    // names (never null) and returns an error text, or "" when it took it.
    void defer_ref(const json& value, std::function<std::string(SceneObject&)> assign);
};

// Maps objects of a copied hierarchy to their copies; references to anything else are kept.
struct CopyContext {
    const std::unordered_map<const Object*, Object*>* remap = nullptr;
    Object* map(const Object* o) const {
        if (!remap || !o) return const_cast<Object*>(o);
        auto it = remap->find(o);
        return it == remap->end() ? const_cast<Object*>(o) : it->second;
    }
};

struct RecordInfo;
struct EnumInfo;

// The values a number field takes, held by every number the value holds (each element of a list,
// each component of a vector). Checked wherever data reaches a field, as the type's own range is.
struct FieldLimits {
    std::optional<double> min, max;
    bool nonzero = false;  // a divisor: 0 (or the zero vector) is refused
    bool any() const { return min || max || nonzero; }
    // "0 to 1000", "at least 0", "not 0", for the component reference; "" when unlimited.
    std::string text() const;
    // "" or why `v` is refused.
    std::string refuse(double v) const;
};

// What the builder says about a field beyond its type.
struct FieldMeta {
    std::string description;  // one line for the component reference
    bool required = false;    // a reference the scene must set
    FieldLimits limits;
};

struct FieldInfo {
    std::string name;
    std::string kind;
    // For the component reference: the value's type as a designer writes it ("int", "list of float",
    // "AssigningEnemy"), and the enumeration or record it holds, if any (lists included). Looked up
    // when asked, since enumerations may register after the components that use them.
    std::function<std::string()> type_name;
    std::function<const EnumInfo*()> enum_info;
    std::function<const RecordInfo*()> record_info;
    std::function<void(void* owner, const json& value, ReadContext& ctx)> read;
    std::function<json(const void* owner)> write;
    std::function<void(void* dst, const void* src, CopyContext& ctx)> copy;
    // Shared with `read`, which checks the limits the builder sets after the field is made.
    std::shared_ptr<FieldMeta> meta = std::make_shared<FieldMeta>();
    // References only: whether the field names nothing.
    std::function<bool(const void* owner)> is_null;
    // "it wants an object", "it wants an object with a Text component": what a reference should name.
    std::string wants() const;
};

// An argument of a method called by name (UI bindings, the driver). Numbers convert between int and float.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string, Ref<SceneObject>>;

struct MethodInfo {
    std::string name;
    std::string arg_kind;  // "" for none, else "bool", "int", "float", "string", "object"
    std::function<void(Component&, const MethodArg&)> call;
};

struct RecordInfo {
    std::string name;
    std::vector<FieldInfo> fields;
    std::function<json()> defaults;  // a default-made record as data, for the reference
    const FieldInfo* find_field(std::string_view n) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, int>> values;
    // Any 32-bit number reads, named or not; a later check of the data reports the unnamed ones.
    bool any_number = false;
    const std::string* name_of(int v) const;
    const int* value_of(std::string_view n) const;
};

// What a component looks for in its scene at run time, so the checker can ask for it before play: an
// object with a tag, or one with a name.
struct TypeNeed {
    std::string tag;     // an active object carries this tag, or
    std::string object;  // an object has this name
    std::string why;     // what goes wrong without it
};

struct TypeInfo {
    std::string name;
    std::vector<TypeNeed> needs;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    std::type_index base_type = typeid(void);  // registered base whose fields and methods are inherited
    uint8_t frame_hooks = 0;                   // a behaviour type's frame_hooks_of; 0 for other components
    const TypeInfo* base() const;
    const FieldInfo* find_field(std::string_view n) const;
    const MethodInfo* find_method(std::string_view n) const;
    // Own fields after the base's.
    std::vector<const FieldInfo*> all_fields() const;
};

// ---- field codecs: how one C++ type reads from and writes to JSON, and copies with remapping ----

template <class T, class Enable = void>
struct FieldCodec;

// Class templates with a partial FieldCodec specialization of their own say so here, so that the
// record fallback below does not also match them. Full specializations need nothing.
template <class T>
struct codec_custom : std::false_type {};
template <class T>
struct codec_custom<std::vector<T>> : std::true_type {};
template <class T>
struct codec_custom<Ref<T>> : std::true_type {};
template <class T>
struct codec_custom<std::shared_ptr<T>> : std::true_type {};

const RecordInfo* find_record_info(std::type_index t);
const EnumInfo* find_enum_info(std::type_index t);
std::string json_type_name(const json& v);

// Checked conversions for numbers read from data. Each gives the number or why the value does not
// fit, naming the value it got: a number beyond the type's range, a fraction where an integer is
// expected, a number that is not finite.
Result<int64_t> json_to_integer(const json& v, int64_t lo, int64_t hi);
Result<float> json_to_float(const json& v);
Result<double> json_to_double(const json& v);
// A number as a message shows it ("2.5", "1e+30", "NaN").
std::string json_number_text(const json& v);
// The names of an enumeration's values, for messages: "a, b, c".
std::string enum_value_list(const EnumInfo& info);

template <class I>
struct IntegerCodec {
    static void read(const json& v, I& out, ReadContext& ctx) {
        const Result<int64_t> n =
            json_to_integer(v, std::numeric_limits<I>::min(), std::numeric_limits<I>::max());
        if (!n) ctx.fail(n.message());
        out = static_cast<I>(*n);
    }
    static json write(const I& v) { return v; }
    static void copy(I& dst, const I& src, CopyContext&) { dst = src; }
};
template <>
struct FieldCodec<int> : IntegerCodec<int> {
    static const char* kind() { return "int"; }
};
template <>
struct FieldCodec<int64_t> : IntegerCodec<int64_t> {
    static const char* kind() { return "int64"; }
};
template <>
struct FieldCodec<float> {
    static const char* kind() { return "float"; }
    static void read(const json& v, float& out, ReadContext& ctx) {
        const Result<float> f = json_to_float(v);
        if (!f) ctx.fail(f.message());
        out = *f;
    }
    static json write(const float& v) { return v; }
    static void copy(float& dst, const float& src, CopyContext&) { dst = src; }
};
template <>
struct FieldCodec<double> {
    static const char* kind() { return "double"; }
    static void read(const json& v, double& out, ReadContext& ctx) {
        const Result<double> d = json_to_double(v);
        if (!d) ctx.fail(d.message());
        out = *d;
    }
    static json write(const double& v) { return v; }
    static void copy(double& dst, const double& src, CopyContext&) { dst = src; }
};

#define ENGINE_SIMPLE_CODEC(Type, Kind, Check, What)                                                \
    template <>                                                                                     \
    struct FieldCodec<Type> {                                                                       \
        static const char* kind() { return Kind; }                                                  \
        static void read(const json& v, Type& out, ReadContext& ctx) {                              \
            if (!(Check)) ctx.fail(std::string("expected ") + What + ", got " + json_type_name(v)); \
            out = v.get<Type>();                                                                    \
        }                                                                                           \
        static json write(const Type& v) { return v; }                                              \
        static void copy(Type& dst, const Type& src, CopyContext&) { dst = src; }                   \
    };

ENGINE_SIMPLE_CODEC(bool, "bool", v.is_boolean(), "true or false")
ENGINE_SIMPLE_CODEC(std::string, "string", v.is_string(), "a string")
#undef ENGINE_SIMPLE_CODEC

// In data: null, true/false, a number, a text, or {"object": reference}.
template <>
struct FieldCodec<MethodArg> {
    static const char* kind() { return "argument"; }
    static void read(const json& v, MethodArg& out, ReadContext& ctx);
    static json write(const MethodArg& a);
    static void copy(MethodArg& d, const MethodArg& s, CopyContext& ctx);
};

template <>
struct FieldCodec<Vec2> {
    static const char* kind() { return "vec2"; }
    static void read(const json& v, Vec2& out, ReadContext& ctx);
    static json write(const Vec2& v) { return json::array({v.x, v.y}); }
    static void copy(Vec2& d, const Vec2& s, CopyContext&) { d = s; }
};
template <>
struct FieldCodec<Vec3> {
    static const char* kind() { return "vec3"; }
    static void read(const json& v, Vec3& out, ReadContext& ctx);
    static json write(const Vec3& v) { return json::array({v.x, v.y, v.z}); }
    static void copy(Vec3& d, const Vec3& s, CopyContext&) { d = s; }
};
template <>
struct FieldCodec<Vec4> {
    static const char* kind() { return "vec4"; }
    static void read(const json& v, Vec4& out, ReadContext& ctx);
    static json write(const Vec4& v) { return json::array({v.x, v.y, v.z, v.w}); }
    static void copy(Vec4& d, const Vec4& s, CopyContext&) { d = s; }
};
// Rotations read as Euler degrees [x, y, z] or a quaternion [x, y, z, w]; written as Euler degrees.
template <>
struct FieldCodec<Quat> {
    static const char* kind() { return "rotation"; }
    static void read(const json& v, Quat& out, ReadContext& ctx);
    static json write(const Quat& q);
    static void copy(Quat& d, const Quat& s, CopyContext&) { d = s; }
};
// Colours read as [r, g, b], [r, g, b, a] (0..1) or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static const char* kind() { return "color"; }
    static void read(const json& v, Color& out, ReadContext& ctx);
    static json write(const Color& c) { return json::array({c.r, c.g, c.b, c.a}); }
    static void copy(Color& d, const Color& s, CopyContext&) { d = s; }
};

// Resolves the object a reference names to the T the field wants (the object, its transform, or a
// component of type T on it); "" or an error text.
template <class T>
std::string take_ref_target(SceneObject& o, Ref<T>& out) {
    if constexpr (std::is_same_v<T, SceneObject>) {
        out = Ref<T>(&o);
        return "";
    } else {
        T* c = o.get_component<T>();
        if (!c) return "object '" + o.path() + "' has no component of the referenced type";
        out = Ref<T>(c);
        return "";
    }
}

json ref_to_json(const Object* target);
// The registered name of a component type, or "component" for an unregistered one.
std::string registered_type_name(std::type_index t);

// References: a path of names from the top of the file ("Level 1/Start"), "#id" for an object
// with that id, "prefab:NAME" for a prefab asset, or null.
template <class T>
struct FieldCodec<Ref<T>> {
    static const char* kind() { return "ref"; }
    static std::string type_name() {
        if constexpr (std::is_same_v<T, SceneObject>)
            return "object reference";
        else if constexpr (std::is_same_v<T, Transform>)
            return "transform reference";
        else
            return registered_type_name(typeid(T)) + " reference";
    }
    static void read(const json& v, Ref<T>& out, ReadContext& ctx) {
        out.reset();
        if (v.is_null()) return;
        if (!v.is_string())
            ctx.fail("expected a reference (a path, \"#id\" or null), got " + json_type_name(v));
        Ref<T>* slot = &out;
        ctx.defer_ref(v, [slot](SceneObject& o) { return take_ref_target(o, *slot); });
    }
    static json write(const Ref<T>& r) { return ref_to_json(r.get()); }
    static void copy(Ref<T>& d, const Ref<T>& s, CopyContext& ctx) {
        T* t = s.get();
        if (!t) {
            d = s;
            return;
        }
        d = Ref<T>(static_cast<T*>(ctx.map(static_cast<const Object*>(t))));
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static const char* kind() { return "list"; }
    static std::string type_name();
    static void read(const json& v, std::vector<T>& out, ReadContext& ctx) {
        if (!v.is_array()) ctx.fail(std::string("expected a list, got ") + json_type_name(v));
        out.clear();
        out.resize(v.size());  // sized first: deferred references point into the elements
        for (size_t i = 0; i < v.size(); ++i) {
            ctx.fields.push_back("[" + std::to_string(i) + "]");
            FieldCodec<T>::read(v[i], out[i], ctx);
            ctx.fields.pop_back();
        }
    }
    static json write(const std::vector<T>& v) {
        json a = json::array();
        for (const auto& e : v) a.push_back(FieldCodec<T>::write(e));
        return a;
    }
    static void copy(std::vector<T>& d, const std::vector<T>& s, CopyContext& ctx) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldCodec<T>::copy(d[i], s[i], ctx);
    }
};

// Enumerations registered with ENGINE_ENUM read by name or number and write by name. A number
// without a name is refused, unless the enumeration takes any number.
// Numbers are held to [lo, hi], the range the enumeration's type can hold.
void read_enum_value(const EnumInfo* info, const json& v, int64_t lo, int64_t hi, int& out, ReadContext& ctx);

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* kind() { return "enum"; }
    static std::string type_name() {
        const EnumInfo* info = find_enum_info(typeid(E));
        return info ? info->name : std::string("enum");
    }
    static void read(const json& v, E& out, ReadContext& ctx) {
        // A number the enumeration cannot hold is refused, never cut to another value.
        using U = std::underlying_type_t<E>;
        const int64_t lo = std::max<int64_t>(std::numeric_limits<int>::min(), std::numeric_limits<U>::min());
        const int64_t hi = std::min<int64_t>(std::numeric_limits<int>::max(), std::numeric_limits<U>::max());
        int n = 0;
        read_enum_value(find_enum_info(typeid(E)), v, lo, hi, n, ctx);
        out = static_cast<E>(n);
    }
    static json write(const E& e) {
        const EnumInfo* info = find_enum_info(typeid(E));
        const std::string* n = info ? info->name_of(static_cast<int>(e)) : nullptr;
        if (n) return *n;
        return static_cast<int>(e);
    }
    static void copy(E& d, const E& s, CopyContext&) { d = s; }
};

// Plain records registered with ENGINE_RECORD read as objects of their fields.
void read_record(const RecordInfo& info, void* obj, const json& v, ReadContext& ctx);
json write_record(const RecordInfo& info, const void* obj);
void copy_record(const RecordInfo& info, void* dst, const void* src, CopyContext& ctx);

template <class R>
struct FieldCodec<
    R, std::enable_if_t<std::is_class_v<R> && !std::is_base_of_v<Object, R> && !codec_custom<R>::value>> {
    static const char* kind() { return "record"; }
    static std::string type_name() {
        const RecordInfo* i = find_record_info(typeid(R));
        return i ? i->name : std::string("record");
    }
    static const RecordInfo& info(ReadContext* ctx) {
        const RecordInfo* i = find_record_info(typeid(R));
        if (!i) {
            if (ctx) ctx->fail("record type is not registered");
            throw LoadError("record type is not registered");
        }
        return *i;
    }
    static void read(const json& v, R& out, ReadContext& ctx) { read_record(info(&ctx), &out, v, ctx); }
    static json write(const R& r) { return write_record(info(nullptr), &r); }
    static void copy(R& d, const R& s, CopyContext& ctx) { copy_record(info(nullptr), &d, &s, ctx); }
};

// Assets (clips, materials, meshes...) are shared and named by their path under assets/.
class Asset {
  public:
    virtual ~Asset() = default;
    std::string asset_path;
};
Result<std::shared_ptr<Asset>> load_asset_cached(
    std::type_index type, const std::string& path,
    const std::function<Result<std::shared_ptr<Asset>>(const std::string&)>& load);

// An asset type provides: static Result<std::shared_ptr<T>> load(const std::string& full_path).
template <class T>
Result<std::shared_ptr<T>> load_asset(const std::string& path) {
    Result<std::shared_ptr<Asset>> a =
        load_asset_cached(typeid(T), path, [](const std::string& full) -> Result<std::shared_ptr<Asset>> {
            Result<std::shared_ptr<T>> loaded = T::load(full);
            if (!loaded) return loaded.error();
            return std::shared_ptr<Asset>(std::move(*loaded));
        });
    if (!a) return a.error();
    return std::static_pointer_cast<T>(*a);
}

template <class T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
    static const char* kind() { return "asset"; }
    static std::string type_name() { return "asset path"; }
    static void read(const json& v, std::shared_ptr<T>& out, ReadContext& ctx) {
        out.reset();
        if (v.is_null()) return;
        if (!v.is_string()) ctx.fail("expected an asset path or null, got " + json_type_name(v));
        Result<std::shared_ptr<T>> loaded = load_asset<T>(v.get<std::string>());
        if (!loaded) ctx.fail("cannot load asset '" + v.get<std::string>() + "': " + loaded.message());
        out = std::move(*loaded);
    }
    static json write(const std::shared_ptr<T>& a) { return a ? json(a->asset_path) : json(nullptr); }
    static void copy(std::shared_ptr<T>& d, const std::shared_ptr<T>& s, CopyContext&) { d = s; }
};

// What the component reference says about a field's type.
template <class T>
std::string codec_type_name() {
    if constexpr (requires { FieldCodec<T>::type_name(); })
        return FieldCodec<T>::type_name();
    else
        return FieldCodec<T>::kind();
}
template <class T>
std::string FieldCodec<std::vector<T>>::type_name() {
    return "list of " + codec_type_name<T>();
}
template <class T>
struct FieldTraits {
    static const EnumInfo* enum_info() {
        if constexpr (std::is_enum_v<T>) return find_enum_info(typeid(T));
        return nullptr;
    }
    static const RecordInfo* record_info() {
        if (std::string_view(FieldCodec<T>::kind()) == "record") return find_record_info(typeid(T));
        return nullptr;
    }
};
template <class T>
struct FieldTraits<std::vector<T>> {
    static const EnumInfo* enum_info() { return FieldTraits<T>::enum_info(); }
    static const RecordInfo* record_info() { return FieldTraits<T>::record_info(); }
};

// The numbers a field's value holds, for its limits: plain numbers, vectors by component, lists by
// element. `visit(value, fn)` calls fn(number, where) with where "" or "[2]" or "component 1".
template <class T, class Enable = void>
struct NumberWalk {
    static constexpr bool numeric = false;
};
template <class T>
struct NumberWalk<T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr bool numeric = true;
    template <class Fn>
    static std::string visit(const T& v, Fn&& fn) {
        return fn(static_cast<double>(v), std::string());
    }
};
template <class T>
struct NumberWalk<
    T, std::enable_if_t<std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>>> {
    static constexpr bool numeric = true;
    template <class Fn>
    static std::string visit(const T& v, Fn&& fn) {
        for (int i = 0; i < T::length(); ++i)
            if (std::string e = fn(static_cast<double>(v[i]), "component " + std::to_string(i)); !e.empty())
                return e;
        return "";
    }
};
template <class T>
struct NumberWalk<std::vector<T>> {
    static constexpr bool numeric = NumberWalk<T>::numeric;
    template <class Fn>
    static std::string visit(const std::vector<T>& v, Fn&& fn) {
        for (size_t i = 0; i < v.size(); ++i) {
            const std::string at = "[" + std::to_string(i) + "]";
            std::string e = NumberWalk<T>::visit(v[i], [&](double x, const std::string& where) {
                return fn(x, where.empty() ? at : at + " " + where);
            });
            if (!e.empty()) return e;
        }
        return "";
    }
};

// Why a value breaks the field's limits, or "". A vector that must not be zero is refused only when
// every component is 0.
template <class F>
std::string limits_refusal(const FieldLimits& limits, const F& value) {
    FieldLimits each = limits;
    bool all_zero = true;
    if constexpr (requires { F::length(); }) each.nonzero = false;
    std::string error = NumberWalk<F>::visit(value, [&](double x, const std::string& where) {
        all_zero = all_zero && x == 0;
        std::string why = each.refuse(x);
        return why.empty() || where.empty() ? why : where + ": " + why;
    });
    if constexpr (requires { F::length(); })
        if (error.empty() && limits.nonzero && all_zero) error = "the zero vector is refused here";
    return error;
}

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

template <class Owner, class F>
FieldInfo make_field(std::string name, F Owner::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.kind = FieldCodec<F>::kind();
    f.type_name = [] { return codec_type_name<F>(); };
    f.enum_info = [] { return FieldTraits<F>::enum_info(); };
    f.record_info = [] { return FieldTraits<F>::record_info(); };
    std::shared_ptr<const FieldMeta> meta = f.meta;
    f.read = [member, meta](void* o, const json& v, ReadContext& ctx) {
        F& slot = static_cast<Owner*>(o)->*member;
        if constexpr (NumberWalk<F>::numeric) {
            // Read aside: a refused value never reaches the field, not even half a list of it.
            F value = slot;
            FieldCodec<F>::read(v, value, ctx);
            if (meta->limits.any())
                if (std::string why = limits_refusal(meta->limits, value); !why.empty())
                    ctx.fail(why + " (the field takes " + meta->limits.text() + ")");
            slot = std::move(value);
            return;
        }
        FieldCodec<F>::read(v, slot, ctx);
    };
    f.write = [member](const void* o) { return FieldCodec<F>::write(static_cast<const Owner*>(o)->*member); };
    f.copy = [member](void* d, const void* s, CopyContext& ctx) {
        FieldCodec<F>::copy(static_cast<Owner*>(d)->*member, static_cast<const Owner*>(s)->*member, ctx);
    };
    if constexpr (IsRef<F>::value)
        f.is_null = [member](const void* o) { return !(static_cast<const Owner*>(o)->*member); };
    return f;
}

// What a builder's field() returns, to say more about the field:
//   t.field("rate", &ParticleEmitter::rate).doc("particles a second").range(0, 10000);
template <class F>
class FieldSpec {
  public:
    explicit FieldSpec(std::shared_ptr<FieldMeta> meta) : meta_(std::move(meta)) {}
    FieldSpec& doc(std::string line) {
        meta_->description = std::move(line);
        return *this;
    }
    // The scene must set it: the loader and the checker name it when it is empty.
    FieldSpec& required() {
        static_assert(IsRef<F>::value, "only a reference is required");
        meta_->required = true;
        return *this;
    }
    FieldSpec& min(double v) {
        static_assert(NumberWalk<F>::numeric, "limits are for number fields");
        meta_->limits.min = v;
        return *this;
    }
    FieldSpec& max(double v) {
        static_assert(NumberWalk<F>::numeric, "limits are for number fields");
        meta_->limits.max = v;
        return *this;
    }
    FieldSpec& range(double lo, double hi) { return min(lo).max(hi); }
    FieldSpec& nonzero() {
        static_assert(NumberWalk<F>::numeric, "limits are for number fields");
        meta_->limits.nonzero = true;
        return *this;
    }

  private:
    std::shared_ptr<FieldMeta> meta_;
};

// ---- method calls by name ----

// A number from data as an argument: an int when written as an integer, else a float; `error` says
// why it fits neither.
Result<MethodArg> method_arg_from_number(const json& v);
bool method_arg_to(const MethodArg& a, bool& out);
bool method_arg_to(const MethodArg& a, int& out);
bool method_arg_to(const MethodArg& a, float& out);
bool method_arg_to(const MethodArg& a, std::string& out);
bool method_arg_to(const MethodArg& a, Ref<SceneObject>& out);
void report_bad_method_arg(const std::string& type, const std::string& method, const char* kind);

template <class A>
struct ArgTraits;
template <>
struct ArgTraits<bool> {
    using Store = bool;
    static constexpr const char* kind = "bool";
};
template <>
struct ArgTraits<int> {
    using Store = int;
    static constexpr const char* kind = "int";
};
template <>
struct ArgTraits<float> {
    using Store = float;
    static constexpr const char* kind = "float";
};
template <>
struct ArgTraits<std::string> {
    using Store = std::string;
    static constexpr const char* kind = "string";
};
template <>
struct ArgTraits<SceneObject*> {
    using Store = Ref<SceneObject>;
    static constexpr const char* kind = "object";
};
template <>
struct ArgTraits<Ref<SceneObject>> {
    using Store = Ref<SceneObject>;
    static constexpr const char* kind = "object";
};

// ---- builders and the registry ----

template <class C>
class ComponentBuilder {
  public:
    explicit ComponentBuilder(TypeInfo& info) : info_(info) {}
    template <class Owner, class F>
    FieldSpec<F> field(std::string name, F Owner::*member) {
        static_assert(std::is_base_of_v<Owner, C>);
        info_.fields.push_back(make_field<C>(std::move(name), static_cast<F C::*>(member)));
        return FieldSpec<F>(info_.fields.back().meta);
    }
    // It finds an object by this tag (or name) at run time; `why` says what fails without one.
    ComponentBuilder& needs_tag(std::string tag, std::string why) {
        info_.needs.push_back({std::move(tag), "", std::move(why)});
        return *this;
    }
    ComponentBuilder& needs_object(std::string name, std::string why) {
        info_.needs.push_back({"", std::move(name), std::move(why)});
        return *this;
    }
    template <class B>
    ComponentBuilder& base() {
        static_assert(std::is_base_of_v<B, C>);
        info_.base_type = typeid(B);
        return *this;
    }
    template <class Owner, class R>
    ComponentBuilder& method(std::string name, R (Owner::*fn)()) {
        MethodInfo m{name, "", [fn](Component& c, const MethodArg&) { (static_cast<C&>(c).*fn)(); }};
        info_.methods.push_back(std::move(m));
        return *this;
    }
    template <class Owner, class R, class A>
    ComponentBuilder& method(std::string name, R (Owner::*fn)(A)) {
        using Plain = std::remove_cvref_t<A>;
        using Store = typename ArgTraits<Plain>::Store;
        std::string type_name = info_.name;
        MethodInfo m{name, ArgTraits<Plain>::kind, [fn, name, type_name](Component& c, const MethodArg& a) {
                         Store v{};
                         if (!method_arg_to(a, v)) {
                             report_bad_method_arg(type_name, name, ArgTraits<Plain>::kind);
                             return;
                         }
                         if constexpr (std::is_same_v<Plain, SceneObject*>)
                             (static_cast<C&>(c).*fn)(v.get());
                         else
                             (static_cast<C&>(c).*fn)(v);
                     }};
        info_.methods.push_back(std::move(m));
        return *this;
    }

  private:
    TypeInfo& info_;
};

template <class R>
class RecordBuilder {
  public:
    explicit RecordBuilder(RecordInfo& info) : info_(info) {}
    template <class F>
    FieldSpec<F> field(std::string name, F R::*member) {
        info_.fields.push_back(make_field<R>(std::move(name), member));
        return FieldSpec<F>(info_.fields.back().meta);
    }

  private:
    RecordInfo& info_;
};

class TypeRegistry {
  public:
    static TypeRegistry& instance();

    template <class C>
    void component(std::string name, void (*describe)(ComponentBuilder<C>&)) {
        static_assert(std::is_base_of_v<Component, C>);
        if (find(typeid(C))) return;  // registering again changes nothing
        TypeInfo& info = add_type(name, typeid(C));
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            info.create = [] { return std::unique_ptr<Component>(new C()); };
        if constexpr (std::is_base_of_v<Behaviour, C>) info.frame_hooks = frame_hooks_of<C>();
        ComponentBuilder<C> b(info);
        describe(b);
    }
    template <class R>
    void record(std::string name, void (*describe)(RecordBuilder<R>&)) {
        if (find_record(typeid(R))) return;
        RecordInfo& info = add_record(name, typeid(R));
        if constexpr (std::is_default_constructible_v<R>)
            info.defaults = [&info] {
                const R r{};
                return write_record(info, &r);
            };
        RecordBuilder<R> b(info);
        describe(b);
    }
    template <class E>
    void enumeration(std::string name, std::vector<std::pair<std::string, E>> values,
                     bool any_number = false) {
        if (find_enum(typeid(E))) return;
        EnumInfo info{std::move(name), {}, any_number};
        for (auto& [n, v] : values) info.values.emplace_back(n, static_cast<int>(v));
        enums_[typeid(E)] = std::move(info);
    }

    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    const TypeInfo* find_for(const Component& c) const { return find(typeid(c)); }
    const RecordInfo* find_record(std::type_index type) const;
    const EnumInfo* find_enum(std::type_index type) const;
    std::vector<std::string> type_names() const;
    std::vector<const RecordInfo*> records() const;
    std::vector<const EnumInfo*> enumerations() const;

    // A layer's register_types() starts with this: true the first time for that layer, so a program
    // (or every test fixture) may call it again.
    bool begin_layer(std::string_view layer);
    bool layer_registered(std::string_view layer) const;

  private:
    std::vector<std::string> layers_;
    TypeInfo& add_type(const std::string& name, std::type_index type);
    RecordInfo& add_record(const std::string& name, std::type_index type);
    std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> by_name_;
    std::unordered_map<std::type_index, TypeInfo*> by_type_;
    std::unordered_map<std::type_index, std::unique_ptr<RecordInfo>> records_;
    std::unordered_map<std::type_index, EnumInfo> enums_;
};

// Registers one type described by an ENGINE_COMPONENT, ENGINE_RECORD, ENGINE_ENUM or ENGINE_CLASS
// block in the type's own source; each layer's register_types() calls it for every type it holds.
template <class T>
void register_type();

// Which layer a registered component type or named class comes from, known for every layer of the
// build whether or not this program links it (a table generated from the sources); null if none.
const char* catalogued_layer(std::string_view type_name);

// Calls a registered method by name on a component; logs and returns false when there is none.
bool call_method(Component& c, std::string_view method, const MethodArg& arg = {});

// ---- plain classes found by their dotted full name ----

// The root of plain (non-component) classes that are created by name.
class PlainClass {
  public:
    virtual ~PlainClass() = default;
};

class ClassFactory {
  public:
    static ClassFactory& instance();
    template <class T>
    void add(std::string dotted_name) {
        static_assert(std::is_base_of_v<PlainClass, T>);
        makers_[std::move(dotted_name)] = [] { return std::unique_ptr<PlainClass>(new T()); };
    }
    bool contains(std::string_view name) const { return makers_.find(name) != makers_.end(); }
    // A new instance, or null when nothing is registered under the name or it is not a Base.
    template <class Base>
    std::unique_ptr<Base> create(std::string_view name) const {
        auto it = makers_.find(name);
        if (it == makers_.end()) return nullptr;
        std::unique_ptr<PlainClass> p = it->second();
        if (auto* b = dynamic_cast<Base*>(p.get())) {
            p.release();
            return std::unique_ptr<Base>(b);
        }
        return nullptr;
    }
    std::vector<std::string> names() const;
    void remove(std::string_view name);

  private:
    std::map<std::string, std::function<std::unique_ptr<PlainClass>()>, std::less<>> makers_;
};

}  // namespace engine

#define ENGINE_CONCAT_INNER(a, b) a##b
#define ENGINE_CONCAT(a, b) ENGINE_CONCAT_INNER(a, b)

// Each block below defines engine::register_type<T>() for its type, which the layer's register_types()
// calls: nothing registers before main, and a type exists exactly when its layer is registered. The
// blocks specialise an engine template, so they stand at global scope or inside namespace engine.
#define ENGINE_COMPONENT_IMPL(Class, Name, id)                                                    \
    static void ENGINE_CONCAT(id, _describe)(::engine::ComponentBuilder<Class> & t);              \
    template <>                                                                                   \
    void ::engine::register_type<Class>() {                                                       \
        ::engine::TypeRegistry::instance().component<Class>(Name, &ENGINE_CONCAT(id, _describe)); \
    }                                                                                             \
    static void ENGINE_CONCAT(id, _describe)([[maybe_unused]] ::engine::ComponentBuilder<Class> & t)

// Describes a component type through `t` in the block that follows.
#define ENGINE_COMPONENT(Class, Name) \
    ENGINE_COMPONENT_IMPL(Class, Name, ENGINE_CONCAT(engine_type_, __LINE__))

#define ENGINE_RECORD_IMPL(Type, Name, id)                                                    \
    static void ENGINE_CONCAT(id, _describe)(::engine::RecordBuilder<Type> & t);              \
    template <>                                                                               \
    void ::engine::register_type<Type>() {                                                    \
        ::engine::TypeRegistry::instance().record<Type>(Name, &ENGINE_CONCAT(id, _describe)); \
    }                                                                                         \
    static void ENGINE_CONCAT(id, _describe)([[maybe_unused]] ::engine::RecordBuilder<Type> & t)

// Describes a plain record type (a value type held in fields); the block describes its fields.
#define ENGINE_RECORD(Type, Name) ENGINE_RECORD_IMPL(Type, Name, ENGINE_CONCAT(engine_record_, __LINE__))

// An enumeration's value names: ENGINE_ENUM(Kind, "Kind", {{"a", Kind::a}, {"b", Kind::b}});
#define ENGINE_ENUM(Type, Name, ...)                                      \
    template <>                                                           \
    void ::engine::register_type<Type>() {                                \
        ::engine::TypeRegistry::instance().enumeration<Type>(             \
            Name, std::vector<std::pair<std::string, Type>> __VA_ARGS__); \
    }                                                                     \
    static_assert(true)

// The same for an enumeration whose fields take any 32-bit number, named or not, because a later
// check of the data reports the numbers without a name in its own terms.
#define ENGINE_ENUM_ANY_NUMBER(Type, Name, ...)                                 \
    template <>                                                                 \
    void ::engine::register_type<Type>() {                                      \
        ::engine::TypeRegistry::instance().enumeration<Type>(                   \
            Name, std::vector<std::pair<std::string, Type>> __VA_ARGS__, true); \
    }                                                                           \
    static_assert(true)

// A plain class created by its dotted full name: ENGINE_CLASS(AdmobBanner,
// "Quillon.Adpater.Admob.AdmobBanner");
#define ENGINE_CLASS(Type, DottedName)                            \
    template <>                                                   \
    void ::engine::register_type<Type>() {                        \
        ::engine::ClassFactory::instance().add<Type>(DottedName); \
    }                                                             \
    static_assert(true)
