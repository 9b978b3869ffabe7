/*
 * Turns JSON data into typed fields and back, and keeps the tables that describe component types,
 * records and enumerations. Reading starts from a RecordInfo or a codec, goes down through the
 * number helpers, and carries a ReadContext whose file, object, component and field path say where
 * a bad value stood. The number helpers return a Result, while the codecs turn a failure into a
 * LoadError thrown by ReadContext::fail. References are not resolved while reading: they are
 * handed to the context's builder with a function that stores the target later. Method calls by
 * name use the same type tables, searching a type first and then its bases.
 */
#include "engine/core/registry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/scene_loader.h"
#include "engine/core/suggest.h"

namespace engine {

// ---- field metadata ----

std::string FieldLimits::text() const {
    // With min 0, max 1 and nonzero set this gives "0 to 1, not 0"; with nonzero alone, "any
    // number but 0"; with no limits, an empty text.
    std::string s;
    if (min && max)
        s = fmt::format("{:g} to {:g}", *min, *max);
    else if (min)
        s = fmt::format("at least {:g}", *min);
    else if (max)
        s = fmt::format("at most {:g}", *max);
    if (nonzero) s += s.empty() ? "any number but 0" : ", not 0";
    return s;
}

// An empty text means the value is accepted. Both bounds are inclusive: with min 0 and max 1, both
// 0 and 1 pass unless nonzero is set, which refuses -0.0 as well because it compares equal to 0.
std::string FieldLimits::refuse(double v) const {
    if (min && v < *min) return fmt::format("{:g} is below {:g}", v, *min);
    if (max && v > *max) return fmt::format("{:g} is above {:g}", v, *max);
    if (nonzero && v == 0) return "0 is refused here";
    return "";
}

// Cuts the " reference" ending off the type's name to get the component's: "Door reference"
// becomes "an object with a Door component". A name without that ending is used whole, since
// substr then runs to its end. meta must be set, as it is read unchecked.
std::string FieldInfo::wants() const {
    const std::string type = type_name ? type_name() : kind;
    const std::string what =
        type == "object reference" ? "an object"
        : type == "transform reference"
            ? "an object (its transform)"
            : "an object with a " + type.substr(0, type.rfind(" reference")) + " component";
    const std::string& line = meta->description;
    return "it wants " + what + (line.empty() ? "" : " (" + line + ")");
}

// ---- ReadContext ----

std::string ReadContext::location() const {
    // Builds the text from the outside in and leaves out the levels that are empty. Path parts are
    // joined with dots, except that one starting with '[' attaches directly: "items", "[2]",
    // "speed" become 'items[2].speed'.
    std::string s = file.empty() ? std::string("<data>") : file;
    if (!object_path.empty()) s += ": object '" + object_path + "'";
    if (!component.empty()) s += ", component '" + component + "'";
    if (!fields.empty()) {
        std::string f;
        for (const auto& part : fields) {
            if (!f.empty() && part[0] != '[') f += '.';
            f += part;
        }
        s += ", field '" + f + "'";
    }
    return s;
}

// Does not return: it ends in a throw. The readers below rely on that and go on after a failed
// check as if the check had passed, without a return of their own.
void ReadContext::fail(const std::string& what) const {
    ErrorContext where;
    where.file = file;
    where.object = object_path;
    if (!component.empty()) where.field = "component '" + component + "'";
    const std::string at = location();
    // The field path is taken from the finished location text instead of being joined a second
    // time, so where.field can read "component 'Door', field 'speed'".
    if (const size_t field = at.find("field '"); field != std::string::npos)
        where.field += (where.field.empty() ? "" : ", ") + at.substr(field);
    throw LoadError(at + ": " + what, std::move(where));
}

// Stores nothing now: the builder gets the value, this context and the function that will assign
// the object found. Whatever `assign` points to must therefore stay alive and in place until the
// builder runs it.
void ReadContext::defer_ref(const json& value, std::function<std::string(SceneObject&)> assign) {
    if (!builder) fail("references cannot be set here");
    builder->defer(value, *this, std::move(assign));
}

std::string json_type_name(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::number_integer:
        case json::value_t::number_unsigned:
            return "an integer";
        case json::value_t::number_float:
            return "a number";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "a list";
        case json::value_t::object:
            return "an object";
        default:
            return "something else";
    }
}

// JSON has no NaN or infinity and dump() would print them as null, so they are named here. A value
// that is no number gives its type's name.
std::string json_number_text(const json& v) {
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (std::isnan(d)) return "NaN";
        if (std::isinf(d)) return d > 0 ? "infinity" : "-infinity";
    }
    if (v.is_number()) return v.dump();
    return json_type_name(v);
}

// Accepts integers and also floats without a fraction: 4.0 reads as 4, while 4.5 is refused.
// nlohmann stores integers as signed or unsigned, so each form is compared in its own type before
// it is converted.
Result<int64_t> json_to_integer(const json& v, int64_t lo, int64_t hi) {
    const std::string range = "an integer from " + std::to_string(lo) + " to " + std::to_string(hi);
    if (v.is_number_unsigned()) {
        // Compared as unsigned: a number above int64's top would turn negative if it were
        // converted first. This needs hi to be zero or more.
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return Error(v.dump() + " is out of range: expected " + range);
        return static_cast<int64_t>(u);
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        if (i < lo || i > hi) return Error(v.dump() + " is out of range: expected " + range);
        return i;
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        // Must come before the fraction test, because floor(infinity) equals infinity and would
        // pass as a whole number.
        if (!std::isfinite(d)) return Error("expected an integer, got " + json_number_text(v));
        if (std::floor(d) != d) return Error("expected an integer, got the fraction " + json_number_text(v));
        // Compared as doubles before converting: converting a double beyond the range is undefined.
        // 2^63 is the first double past int64's top, which itself rounds up to it.
        if (d < static_cast<double>(lo) || d >= std::ldexp(1.0, 63) || d > static_cast<double>(hi))
            return Error(json_number_text(v) + " is out of range: expected " + range);
        return static_cast<int64_t>(d);
    }
    return Error("expected an integer, got " + json_type_name(v));
}

Result<double> json_to_double(const json& v) {
    if (!v.is_number()) return Error("expected a number, got " + json_type_name(v));
    const double d = v.get<double>();
    if (!std::isfinite(d)) return Error("expected a finite number, got " + json_number_text(v));
    return d;
}

// Checks the range while the value is still a double, since converting one beyond float's range is
// undefined. Within the range, digits a float cannot hold are rounded without a message.
Result<float> json_to_float(const json& v) {
    const Result<double> d = json_to_double(v);
    if (!d) return d.error();
    if (std::fabs(*d) > static_cast<double>(FLT_MAX))
        return Error(fmt::format("expected a number from {:g} to {:g}, got {}", -FLT_MAX, FLT_MAX,
                                 json_number_text(v)));
    return static_cast<float>(*d);
}

// Gives, for example, "Off (0), On (1)", in the order of info.values.
std::string enum_value_list(const EnumInfo& info) {
    std::string out;
    for (const auto& [n, x] : info.values)
        out += (out.empty() ? "" : ", ") + n + " (" + std::to_string(x) + ")";
    return out;
}

// Takes a name or a number. `out` is written only after every check has passed, so a failure
// leaves it as it was. lo and hi must lie within int, because the accepted number is cast to int.
void read_enum_value(const EnumInfo* info, const json& v, int64_t lo, int64_t hi, int& out,
                     ReadContext& ctx) {
    if (!info) ctx.fail("enumeration type is not registered");
    if (v.is_string()) {
        const std::string name = v.get<std::string>();
        const int* n = info->value_of(name);
        if (!n) {
            std::vector<std::string> names;
            for (const auto& value : info->values) names.push_back(value.first);
            ctx.fail("'" + name + "' is not a value of " + info->name + did_you_mean(name, names) +
                     " (values: " + enum_value_list(*info) + ")");
        }
        out = *n;
        return;
    }
    if (!v.is_number())
        ctx.fail("expected a name of " + info->name + ", got " + json_type_name(v) +
                 " (values: " + enum_value_list(*info) + ")");
    // Goes through json_to_integer, so 2.0 is accepted as 2.
    const Result<int64_t> n = json_to_integer(v, lo, hi);
    if (!n) ctx.fail(n.message() + " (values of " + info->name + ": " + enum_value_list(*info) + ")");
    // Without any_number, a number must belong to a named value; with it, whatever lies between lo
    // and hi is taken.
    if (!info->any_number && !info->name_of(static_cast<int>(*n)))
        ctx.fail(std::to_string(*n) + " is not a value of " + info->name +
                 " (values: " + enum_value_list(*info) + ")");
    out = static_cast<int>(*n);
}

// ---- codecs ----

namespace {
// Reads a list of exactly N numbers into N floats that follow each other from `out`. Elements are
// stored as they are read, so a failure at the third leaves the first two already changed.
template <int N>
void read_floats(const json& v, float* out, ReadContext& ctx, const char* what) {
    if (!v.is_array() || v.size() != N)
        ctx.fail(std::string("expected ") + what + ", got " + json_type_name(v));
    for (int i = 0; i < N; ++i) {
        if (!v[i].is_number()) ctx.fail(std::string("expected ") + what + " of numbers");
        const Result<float> f = json_to_float(v[i]);
        if (!f) ctx.fail(std::string(what) + ": " + f.message());
        out[i] = *f;
    }
}
}  // namespace

void FieldCodec<Vec2>::read(const json& v, Vec2& out, ReadContext& ctx) {
    // Passing the address of x relies on the vector's components lying next to each other in
    // memory, in this order; the same goes for Vec3 and Vec4.
    read_floats<2>(v, &out.x, ctx, "[x, y]");
}
void FieldCodec<Vec3>::read(const json& v, Vec3& out, ReadContext& ctx) {
    read_floats<3>(v, &out.x, ctx, "[x, y, z]");
}
void FieldCodec<Vec4>::read(const json& v, Vec4& out, ReadContext& ctx) {
    read_floats<4>(v, &out.x, ctx, "[x, y, z, w]");
}

// The list's length picks the meaning: four numbers are a quaternion, three are Euler angles in
// degrees.
void FieldCodec<Quat>::read(const json& v, Quat& out, ReadContext& ctx) {
    if (v.is_array() && v.size() == 4) {
        float f[4];
        read_floats<4>(v, f, ctx, "[x, y, z, w]");
        // The data puts w last but the constructor takes it first, hence f[3] in front.
        // Normalizing lets rounded, hand-written numbers still give a pure rotation.
        out = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
        return;
    }
    Vec3 e;
    // Anything but a list of four ends up here, so the message for a wrong value asks for the
    // Euler form.
    read_floats<3>(v, &e.x, ctx, "Euler degrees [x, y, z]");
    out = euler(e);
}

// Writes the three-number form, so a rotation that was read from four numbers is saved as Euler
// angles.
json FieldCodec<Quat>::write(const Quat& q) {
    const Vec3 e = euler_angles(q);
    return json::array({e.x, e.y, e.z});
}

// Takes "#RRGGBB", "#RRGGBBAA", three numbers or four; alpha is 1 when it is not given. "#FF8000"
// gives red 1, green 128/255 (about 0.502), blue 0 and alpha 1. Numbers in a list are not clamped
// to 0..1.
void FieldCodec<Color>::read(const json& v, Color& out, ReadContext& ctx) {
    if (v.is_string()) {
        const std::string s = v.get<std::string>();
        // All digits are checked before std::stoi sees them, because stoi throws on text that is
        // no number and accepts signs and leading spaces.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#' &&
            s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos) {
            auto byte = [&](size_t at) { return std::stoi(s.substr(at, 2), nullptr, 16) / 255.0f; };
            out = {byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) : 1.0f};
            return;
        }
        ctx.fail("expected a colour \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
    }
    if (v.is_array() && v.size() == 3) {
        float f[3];
        read_floats<3>(v, f, ctx, "[r, g, b]");
        out = {f[0], f[1], f[2], 1.0f};
        return;
    }
    float f[4];
    read_floats<4>(v, f, ctx, "a colour [r, g, b, a]");
    out = {f[0], f[1], f[2], f[3]};
}

// A component is written as the path of its object, so its type is not in the data and must come
// from the field that reads it. Assets get the "prefab:" prefix; an empty reference, or a target
// that is neither an object nor a component, becomes null.
json ref_to_json(const Object* target) {
    if (!target) return nullptr;
    if (auto* o = dynamic_cast<const SceneObject*>(target))
        return (o->is_asset() ? "prefab:" : "") + o->path();
    if (auto* c = dynamic_cast<const Component*>(target)) {
        const SceneObject& o = c->object();
        return (o.is_asset() ? "prefab:" : "") + o.path();
    }
    return nullptr;
}

// Walks the data, not the field list: fields that the data does not mention keep the values `obj`
// already has, and a key with no matching field is an error.
void read_record(const RecordInfo& info, void* obj, const json& v, ReadContext& ctx) {
    if (!v.is_object()) ctx.fail("expected an object of " + info.name + " fields, got " + json_type_name(v));
    for (auto it = v.begin(); it != v.end(); ++it) {
        const FieldInfo* f = info.find_field(it.key());
        // Pushed before the field is checked, so that the message for an unknown key names it too.
        // A throw skips the pop and leaves the path pointing at the place that failed.
        ctx.fields.push_back(it.key());
        if (!f) {
            std::vector<std::string> names;
            for (const auto& field : info.fields) names.push_back(field.name);
            ctx.fail("unknown field of " + info.name + did_you_mean(it.key(), names) +
                     " (fields: " + join_names(names) + ")");
        }
        f->read(obj, it.value(), ctx);
        ctx.fields.pop_back();
    }
}

json write_record(const RecordInfo& info, const void* obj) {
    json o = json::object();
    for (const auto& f : info.fields) o[f.name] = f.write(obj);
    return o;
}

// dst and src must both be objects of the type that `info` describes: they arrive as untyped
// pointers and nothing here can check them.
void copy_record(const RecordInfo& info, void* dst, const void* src, CopyContext& ctx) {
    for (const auto& f : info.fields) f.copy(dst, src, ctx);
}

// ---- assets ----

Result<std::shared_ptr<Asset>> load_asset_cached(
    std::type_index type, const std::string& path,
    const std::function<Result<std::shared_ptr<Asset>>(const std::string&)>& load) {
    // Holds weak pointers, so the cache does not keep an asset alive: it is shared while somebody
    // uses it and loaded again after the last user lets go. The type is part of the key, so one
    // path loaded as two types gives two assets. There is no lock around the map, so calls must
    // not overlap.
    static std::map<std::pair<std::type_index, std::string>, std::weak_ptr<Asset>> cache;
    const auto key = std::make_pair(type, path);
    if (auto it = cache.find(key); it != cache.end())
        if (auto a = it->second.lock()) return a;
    const std::filesystem::path rel(path);
    // Refuses ".." anywhere in the text, so even a file named "a..b" is turned down. Checking
    // after the look-up is enough, since only paths that passed here are ever stored.
    if (rel.is_absolute() || path.find("..") != std::string::npos)
        return Error("asset paths are relative to the assets folder");
    Result<std::shared_ptr<Asset>> a = load((assets_dir() / rel).string());
    // A failure is not remembered, so the next call tries the file again. On success `load` must
    // give a real asset, because it is dereferenced right below.
    if (!a) return a;
    (*a)->asset_path = path;
    cache[key] = *a;
    return a;
}

Result<MethodArg> method_arg_from_number(const json& v) {
    // Whole numbers written as integers stay integers; everything else is a float.
    if (v.is_number_integer()) {
        // An integer outside int's range is an error and does not fall back to a float: 3 gives an
        // int, 3.0 a float, and 3000000000 is refused.
        const Result<int64_t> n =
            json_to_integer(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        if (!n) return n.error();
        return MethodArg(static_cast<int>(*n));
    }
    const Result<float> f = json_to_float(v);
    if (!f) return f.error();
    return MethodArg(*f);
}

// The kind of JSON value decides which kind of argument is stored. A reference needs its own form,
// {"object": ...}, because a plain string is already a text argument.
void FieldCodec<MethodArg>::read(const json& v, MethodArg& out, ReadContext& ctx) {
    if (v.is_null()) {
        out = std::monostate{};
    } else if (v.is_boolean()) {
        out = v.get<bool>();
    } else if (v.is_number()) {
        Result<MethodArg> arg = method_arg_from_number(v);
        if (!arg) ctx.fail(arg.message());
        out = std::move(*arg);
    } else if (v.is_string()) {
        out = v.get<std::string>();
    } else if (v.is_object() && v.size() == 1 && v.contains("object")) {
        // Set to an empty reference first, so the argument has the right kind even when the target
        // is null or not yet resolved.
        out = Ref<SceneObject>();
        if (v["object"].is_null()) return;
        if (!v["object"].is_string()) ctx.fail("expected {\"object\": reference}");
        // The address is kept until the builder resolves the reference, so the argument must not
        // move before then, for instance by its vector growing.
        MethodArg* slot = &out;
        ctx.defer_ref(v["object"], [slot](SceneObject& o) {
            *slot = Ref<SceneObject>(&o);
            return std::string();
        });
    } else {
        ctx.fail("expected an argument (null, a boolean, a number, a text or {\"object\": reference}), got " +
                 json_type_name(v));
    }
}

// Keeps int and float apart for the next read: a float 2 is written as 2.0, which reads back as a
// float. An argument that holds nothing becomes null.
json FieldCodec<MethodArg>::write(const MethodArg& a) {
    if (auto* b = std::get_if<bool>(&a)) return *b;
    if (auto* i = std::get_if<int>(&a)) return *i;
    if (auto* f = std::get_if<float>(&a)) return *f;
    if (auto* s = std::get_if<std::string>(&a)) return *s;
    if (auto* r = std::get_if<Ref<SceneObject>>(&a)) return json{{"object", ref_to_json(r->get())}};
    return nullptr;
}

// A reference goes through the codec for references with ctx, so it is copied by the same rules as
// a reference field. The other kinds are plain values.
void FieldCodec<MethodArg>::copy(MethodArg& d, const MethodArg& s, CopyContext& ctx) {
    if (auto* r = std::get_if<Ref<SceneObject>>(&s)) {
        Ref<SceneObject> copy;
        FieldCodec<Ref<SceneObject>>::copy(copy, *r, ctx);
        d = copy;
    } else {
        d = s;
    }
}

// ---- methods ----

bool method_arg_to(const MethodArg& a, bool& out) {
    // In this and the overloads below, an argument that holds nothing gives the type's empty
    // value: false, 0, an empty text or an empty reference. On false, `out` is left untouched.
    // Booleans and numbers are not converted into each other.
    if (auto* b = std::get_if<bool>(&a)) return out = *b, true;
    if (std::holds_alternative<std::monostate>(a)) return out = false, true;
    return false;
}
bool method_arg_to(const MethodArg& a, int& out) {
    if (auto* i = std::get_if<int>(&a)) return out = *i, true;
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&a)) {
        // A float beyond int's range has no int to become.
        if (!(*f >= -2147483648.0f && *f < 2147483648.0f)) return false;
        return out = static_cast<int>(*f), true;
    }
    if (std::holds_alternative<std::monostate>(a)) return out = 0, true;
    return false;
}
bool method_arg_to(const MethodArg& a, float& out) {
    if (auto* f = std::get_if<float>(&a)) return out = *f, true;
    // Large integers are rounded to the nearest float: 16777217 becomes 16777216.
    if (auto* i = std::get_if<int>(&a)) return out = static_cast<float>(*i), true;
    if (std::holds_alternative<std::monostate>(a)) return out = 0, true;
    return false;
}
bool method_arg_to(const MethodArg& a, std::string& out) {
    if (auto* s = std::get_if<std::string>(&a)) return out = *s, true;
    if (std::holds_alternative<std::monostate>(a)) return out.clear(), true;
    return false;
}
bool method_arg_to(const MethodArg& a, Ref<SceneObject>& out) {
    if (auto* r = std::get_if<Ref<SceneObject>>(&a)) return out = *r, true;
    if (std::holds_alternative<std::monostate>(a)) return out.reset(), true;
    return false;
}
void report_bad_method_arg(const std::string& type, const std::string& method, const char* kind) {
    log_error(type + "." + method + " takes " + kind + "; the call was skipped");
}

// True means that a method of this name was found on the type or one of its bases and was invoked;
// it says nothing about whether the argument suited it. A missing method is logged and skipped,
// not thrown.
bool call_method(Component& c, std::string_view method, const MethodArg& arg) {
    const TypeInfo* info = c.type_info();
    const MethodInfo* m = info ? info->find_method(method) : nullptr;
    if (!m) {
        log_error("no method '" + std::string(method) + "' on " +
                  (info ? info->name : std::string("component")) + " of '" + c.object().path() + "'");
        return false;
    }
    m->call(c, arg);
    return true;
}

// ---- infos ----

const FieldInfo* RecordInfo::find_field(std::string_view n) const {
    // The result points into the vector, so it holds only until `fields` is changed.
    for (const auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const std::string* EnumInfo::name_of(int v) const {
    // When two names share a number, the first in the list is returned, so that is the one shown
    // for it.
    for (const auto& [n, x] : values)
        if (x == v) return &n;
    return nullptr;
}
const int* EnumInfo::value_of(std::string_view n) const {
    for (const auto& [name, x] : values)
        if (name == n) return &x;
    return nullptr;
}

const TypeInfo* TypeInfo::base() const {
    // void marks a type without a base. The base is looked up on each call and not stored, so it
    // may be registered after the types built on it; until then this gives null, as for a type
    // without one.
    return base_type == typeid(void) ? nullptr : TypeRegistry::instance().find(base_type);
}
const FieldInfo* TypeInfo::find_field(std::string_view n) const {
    // Goes from the type up to its bases, so a field declared again in a derived type hides the
    // base's field of that name.
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& f : t->fields)
            if (f.name == n) return &f;
    return nullptr;
}
const MethodInfo* TypeInfo::find_method(std::string_view n) const {
    for (const TypeInfo* t = this; t; t = t->base())
        for (const auto& m : t->methods)
            if (m.name == n) return &m;
    return nullptr;
}
std::vector<const FieldInfo*> TypeInfo::all_fields() const {
    std::vector<const FieldInfo*> out;
    // Bases come first, then the type's own fields, so the outermost base leads the list. Nothing
    // is filtered: a name declared at two levels is listed twice.
    if (const TypeInfo* b = base()) out = b->all_fields();
    for (const auto& f : fields) out.push_back(&f);
    return out;
}

TypeRegistry& TypeRegistry::instance() {
    // Made at the first call, so it is ready for whoever asks first, even during the start-up of
    // other static objects.
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::add_type(const std::string& name, std::type_index type) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->type = type;
    // Taken before the move below empties `info`. by_name_ owns the TypeInfo and by_type_ only
    // points to it; being on the heap, it keeps its address while the maps grow. Names must be
    // unique, because adding one again frees the TypeInfo held under it.
    TypeInfo& ref = *info;
    by_name_[name] = std::move(info);
    by_type_[type] = &ref;
    return ref;
}

RecordInfo& TypeRegistry::add_record(const std::string& name, std::type_index type) {
    auto info = std::make_unique<RecordInfo>();
    info->name = name;
    RecordInfo& ref = *info;
    // Records are found by type alone; the name serves messages and the sorting in records().
    records_[type] = std::move(info);
    return ref;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = by_name_.find(name);
    return it == by_name_.end() ? nullptr : it->second.get();
}
const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = by_type_.find(type);
    return it == by_type_.end() ? nullptr : it->second;
}
const RecordInfo* TypeRegistry::find_record(std::type_index type) const {
    auto it = records_.find(type);
    return it == records_.end() ? nullptr : it->second.get();
}
const EnumInfo* TypeRegistry::find_enum(std::type_index type) const {
    auto it = enums_.find(type);
    return it == enums_.end() ? nullptr : &it->second;
}
std::vector<std::string> TypeRegistry::type_names() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : by_name_) out.push_back(n);
    return out;
}
std::vector<const RecordInfo*> TypeRegistry::records() const {
    std::vector<const RecordInfo*> out;
    for (const auto& [_, r] : records_) out.push_back(r.get());
    // The map is keyed by type, whose order has nothing to do with names, so the list is sorted to
    // come out in a predictable order.
    std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    return out;
}
std::vector<const EnumInfo*> TypeRegistry::enumerations() const {
    std::vector<const EnumInfo*> out;
    for (const auto& [_, e] : enums_) out.push_back(&e);
    std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->name < b->name; });
    return out;
}

// For messages: a type that is not registered is simply called "component".
std::string registered_type_name(std::type_index t) {
    const TypeInfo* info = TypeRegistry::instance().find(t);
    return info ? info->name : std::string("component");
}

// True only the first time a layer is named, so a caller can register its types on true and skip
// them on false. The layer counts as registered from this call on, before any of its types are
// added.
bool TypeRegistry::begin_layer(std::string_view layer) {
    if (layer_registered(layer)) return false;
    layers_.emplace_back(layer);
    return true;
}
bool TypeRegistry::layer_registered(std::string_view layer) const {
    return std::find(layers_.begin(), layers_.end(), layer) != layers_.end();
}

const RecordInfo* find_record_info(std::type_index t) {
    return TypeRegistry::instance().find_record(t);
}
const EnumInfo* find_enum_info(std::type_index t) {
    return TypeRegistry::instance().find_enum(t);
}

ClassFactory& ClassFactory::instance() {
    static ClassFactory f;
    return f;
}
std::vector<std::string> ClassFactory::names() const {
    std::vector<std::string> out;
    for (const auto& [n, _] : makers_) out.push_back(n);
    return out;
}
void ClassFactory::remove(std::string_view name) {
    // Removing a name that has no maker does nothing.
    auto it = makers_.find(name);
    if (it != makers_.end()) makers_.erase(it);
}

}  // namespace engine
