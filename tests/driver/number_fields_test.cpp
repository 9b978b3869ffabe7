// Numbers that do not fit their field are refused with the loader's message, through every way data
// reaches a field: the scene loader, the prefab loader and a script's "set" step.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "app/driver/script.h"
#include "engine/core/scene_loader.h"
#include "engine/engine.h"
#include "support/world.h"

using engine::json;
using testing_support::World;

namespace {

// Without explicit numbers these are 0, 1 and 2, so the cases can use 2 as a number with a name
// and 7 as one without.
enum class Stance { low, mid, high };

// One field for each way a number can be checked. The script test compares a refused field with a
// freshly made Numbers, so the defaults here are also the values a refusal must leave behind.
class Numbers : public engine::Behaviour {
  public:
    int count = 0;
    std::vector<int> counts;
    Stance stance = Stance::low;
    float scale = 0;
    float rate = 0;
    // Starts at 1 because the field is registered as nonzero; a default of 0 would be a value its
    // own limits refuse.
    float period = 1;
    engine::Vec3 axis{0, 1, 0};
};

}  // namespace

// The quoted name is the one error messages show for the type, as in "7 is not a value of
// NumbersStance".
ENGINE_ENUM(Stance, "NumbersStance", {{"low", Stance::low}, {"mid", Stance::mid}, {"high", Stance::high}});
// Data and messages know the component as NumbersHolder; the C++ name Numbers appears in neither.
ENGINE_COMPONENT(Numbers, "NumbersHolder") {
    t.field("count", &Numbers::count);
    t.field("counts", &Numbers::counts);
    t.field("stance", &Numbers::stance);
    t.field("scale", &Numbers::scale);
    // Both ends belong to the range: the cases load 100 and refuse -1.
    t.field("rate", &Numbers::rate).range(0, 100);
    // The two limits together mean strictly positive: -2 fails the minimum, 0 fails nonzero, and
    // 0.01 loads.
    t.field("period", &Numbers::period).min(0).nonzero();
    // The range holds for each component by itself, and a refusal tells which one, as in
    // "component 0: 1e+38 is above 10".
    t.field("axis", &Numbers::axis).range(-10, 10);
}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Stance>();
    engine::register_type<Numbers>();
}

enum class Kind { integer, integer_list, enumeration, floating, limited, divisor, axis };

// One value for one field and what must come of it. The same case runs through all three loaders,
// so `shown` may hold only text that their messages share.
struct Case {
    const char* name;
    Kind kind;
    // The JSON type counts as well as the number: 2147483648 stored as an integer is shown without
    // a decimal point, stored as a float it is shown as 2147483648.0.
    json value;
    bool loads;
    double expect = 0;       // what the field holds when it loads
    const char* shown = "";  // how the refusal shows the value
};

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a Kind is added.
const char* field_of(Kind k) {
    switch (k) {
        case Kind::integer:
            return "count";
        case Kind::integer_list:
            return "counts";
        case Kind::enumeration:
            return "stance";
        case Kind::floating:
            return "scale";
        case Kind::limited:
            return "rate";
        case Kind::divisor:
            return "period";
        case Kind::axis:
            return "axis";
    }
    return "";
}

// The field's value as the data writes it (a list holds the value as its one element).
json data_value(const Case& c) {
    if (c.kind == Kind::integer_list) return json::array({c.value});
    // Only the first component carries the value; the zeros lie within the range, so a refusal can
    // only be about component 0.
    if (c.kind == Kind::axis) return json::array({c.value, 0, 0});
    return c.value;
}

// Reads back what the field holds. A double represents every 32-bit int and every float exactly,
// so the tests can compare with == and need no tolerance.
double held(const Numbers& n, Kind k) {
    switch (k) {
        case Kind::integer:
            return n.count;
        case Kind::integer_list:
            // An empty list gives -1, which keeps "nothing was loaded" apart from a loaded 0.
            return n.counts.empty() ? -1 : n.counts[0];
        case Kind::enumeration:
            return static_cast<int>(n.stance);
        case Kind::floating:
            return n.scale;
        case Kind::limited:
            return n.rate;
        case Kind::divisor:
            return n.period;
        case Kind::axis:
            return n.axis.x;
    }
    return 0;
}

const double kNaN = std::nan("");

// The integer cases sit on both sides of the 32-bit limits: 2147483647 loads and 2147483648 does
// not. Expected values of float fields are written as floats where rounding matters: 0.01 is held
// as 0.01f, which differs from the double 0.01, so an exact comparison with the double would fail.
const Case kCases[] = {
    {"int 1e30", Kind::integer, 1e30, false, 0, "1e+30"},
    {"int -1e30", Kind::integer, -1e30, false, 0, "-1e+30"},
    {"int 2.5", Kind::integer, 2.5, false, 0, "2.5"},
    {"int 2^31", Kind::integer, int64_t{2147483648}, false, 0, "2147483648"},
    {"int -2^31-1", Kind::integer, int64_t{-2147483649}, false, 0, "-2147483649"},
    {"int 2^31 as float", Kind::integer, 2147483648.0, false, 0, "2147483648.0"},
    {"int NaN", Kind::integer, kNaN, false, 0, "NaN"},
    {"int largest", Kind::integer, 2147483647, true, 2147483647},
    {"int smallest", Kind::integer, int64_t{-2147483648}, true, -2147483648.0},
    {"int large whole float", Kind::integer, 2e9, true, 2e9},
    {"list 1e30", Kind::integer_list, 1e30, false, 0, "1e+30"},
    {"list -1e30", Kind::integer_list, -1e30, false, 0, "-1e+30"},
    {"list 2.5", Kind::integer_list, 2.5, false, 0, "2.5"},
    {"list 2^31", Kind::integer_list, int64_t{2147483648}, false, 0, "2147483648"},
    {"list -2^31-1", Kind::integer_list, int64_t{-2147483649}, false, 0, "-2147483649"},
    {"list NaN", Kind::integer_list, kNaN, false, 0, "NaN"},
    {"list largest", Kind::integer_list, 2147483647, true, 2147483647},
    {"enum 1e30", Kind::enumeration, 1e30, false, 0, "1e+30"},
    {"enum -1e30", Kind::enumeration, -1e30, false, 0, "-1e+30"},
    {"enum 2.5", Kind::enumeration, 2.5, false, 0, "2.5"},
    {"enum 2^31", Kind::enumeration, int64_t{2147483648}, false, 0, "2147483648"},
    {"enum -2^31-1", Kind::enumeration, int64_t{-2147483649}, false, 0, "-2147483649"},
    {"enum NaN", Kind::enumeration, kNaN, false, 0, "NaN"},
    {"enum number without a name", Kind::enumeration, 7, false, 0, "7 is not a value of NumbersStance"},
    {"enum named number", Kind::enumeration, 2, true, 2},
    {"enum name", Kind::enumeration, "mid", true, 1},
    {"float 1e30", Kind::floating, 1e30, true, 1e30f},
    {"float -1e30", Kind::floating, -1e30, true, -1e30f},
    {"float 2.5", Kind::floating, 2.5, true, 2.5},
    {"float 2^31", Kind::floating, int64_t{2147483648}, true, 2147483648.0},
    {"float -2^31-1", Kind::floating, int64_t{-2147483649}, true, -2147483649.0f},
    {"float NaN", Kind::floating, kNaN, false, 0, "NaN"},
    {"float beyond its range", Kind::floating, 1e300, false, 0, "1e+300"},
    // Limits the registry gives a field, beyond what its type holds.
    {"limited 1e38", Kind::limited, 1e38, false, 0, "1e+38 is above 100 (the field takes 0 to 100)"},
    {"limited below", Kind::limited, -1, false, 0, "-1 is below 0"},
    {"limited top", Kind::limited, 100, true, 100},
    {"limited inside", Kind::limited, 2.5, true, 2.5},
    {"divisor 0", Kind::divisor, 0, false, 0, "0 is refused here (the field takes at least 0, not 0)"},
    {"divisor negative", Kind::divisor, -2, false, 0, "-2 is below 0"},
    {"divisor small", Kind::divisor, 0.01, true, 0.01f},
    {"axis 1e38", Kind::axis, 1e38, false, 0, "component 0: 1e+38 is above 10"},
    {"axis inside", Kind::axis, -10, true, -10},
};

// googletest finds this by argument-dependent lookup and names the case in its output, so it has
// to stay in the same namespace as Case.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Builds the object entry that the scene and prefab loaders read. The case "list 2.5" gives a
// NumbersHolder whose fields are {"counts": [2.5]}.
json holder_entry(const Case& c) {
    return {{"name", "Holder"},
            {"components",
             json::array({{{"type", "NumbersHolder"}, {"fields", {{field_of(c.kind), data_value(c)}}}}})}};
}

// Checks that a refusal leads to the value: file, object, component, field and the value itself.
// `file` is matched as a part of the message, so a prefix is enough.
void expect_refusal(const std::string& error, const Case& c, const std::string& file) {
    ASSERT_FALSE(error.empty()) << "refused";
    EXPECT_NE(error.find(file), std::string::npos) << error;
    EXPECT_NE(error.find("object 'Holder'"), std::string::npos) << error;
    EXPECT_NE(error.find("component 'NumbersHolder'"), std::string::npos) << error;
    // A list's message names the element, counts[0]. A vector's names the whole field, and the
    // component is part of the text in `shown`.
    const std::string field = std::string(field_of(c.kind)) + (c.kind == Kind::integer_list ? "[0]" : "");
    EXPECT_NE(error.find("field '" + field + "'"), std::string::npos) << error;
    // An empty `shown` would be found in any message, so a case that is refused has to fill it in.
    EXPECT_NE(error.find(c.shown), std::string::npos) << error;
}

class NumberFields : public testing::TestWithParam<Case> {};

TEST_P(NumberFields, SceneLoader) {
    register_test_types();
    const Case& c = GetParam();
    World world;
    std::string error;
    // Declared outside the try block so that the tree is still there when its root is read below.
    engine::StagedTree tree;
    try {
        tree = engine::SceneBuilder(world.engine(), "numbers.json")
                   .build_scene({{"objects", json::array({holder_entry(c)})}});
    } catch (const engine::LoadError& e) {
        error = e.what();
    }
    if (!c.loads) return expect_refusal(error, c, "numbers.json");
    ASSERT_EQ(error, "");
    EXPECT_EQ(held(*tree.roots.at(0)->get_component<Numbers>(), c.kind), c.expect);
}

TEST_P(NumberFields, PrefabLoader) {
    register_test_types();
    const Case& c = GetParam();
    World world;
    // The prefab is named after the case, and the JSON goes through text here, unlike in the scene
    // test, which hands over the document itself.
    const auto loaded =
        world.engine().load_prefab_text(std::string("Numbers ") + c.name, holder_entry(c).dump());
    const std::string error = loaded.message();
    // A refused prefab comes out empty, which lets the checks below test it like a pointer.
    const auto prefab = loaded.value_or({});
    // Prefabs are read from text, where a NaN cannot be written: it comes out as null, refused too.
    if (c.value.is_number_float() && std::isnan(c.value.get<double>())) {
        // The text holds null instead of NaN, so the message cannot show the value; only the
        // field's name is looked for.
        EXPECT_FALSE(prefab);
        EXPECT_NE(error.find(field_of(c.kind)), std::string::npos) << error;
        return;
    }
    if (!c.loads) return expect_refusal(error, c, "prefabs/Numbers ");
    ASSERT_TRUE(prefab) << error;
    EXPECT_EQ(held(*prefab->get_component<Numbers>(), c.kind), c.expect);
}

TEST_P(NumberFields, ScriptSetStep) {
    register_test_types();
    const Case& c = GetParam();
    World world;
    auto& holder = world.add<Numbers>("Holder");
    robot_game::Script script;
    // Parsing must succeed even for a value the field will refuse: the refusal is expected from
    // run_due, when the step is carried out.
    ASSERT_EQ(script
                  .parse(json::array({{{"frame", 0},
                                       {"set",
                                        {{"object", "Holder"},
                                         {"component", "NumbersHolder"},
                                         {"field", field_of(c.kind)},
                                         {"value", data_value(c)}}}}}))
                  .message(),
              "");
    std::ostringstream out;
    const std::string error = script.run_due(world.engine(), out);
    if (!c.loads) {
        // The default is taken from a new Numbers. For the list both sides are -1, as both lists
        // are empty.
        EXPECT_EQ(held(holder, c.kind), held(Numbers{}, c.kind)) << "a refused value never reaches the field";
        return expect_refusal(error, c, "script");
    }
    ASSERT_EQ(error, "");
    EXPECT_EQ(held(holder, c.kind), c.expect);
}

// Test names may hold only letters, digits and underscores, so other characters are replaced: "int
// -2^31-1" becomes int__2_31_1. Two case names must still differ after that, or googletest rejects
// the suite.
INSTANTIATE_TEST_SUITE_P(Values, NumberFields, testing::ValuesIn(kCases), [](const auto& info) {
    std::string n = info.param.name;
    // The cast to unsigned char is needed because isalnum is undefined for negative values, which
    // a plain char can have.
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
});

}  // namespace
