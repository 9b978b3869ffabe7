// The homing projectile effect: its flight, its collision event and copies made from a template.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "platform/projectile/projectile_effect.h"
#include "support/world.h"

using namespace engine;
using platform::ProjectileEffect;

namespace {

// Flies homing shots at a target in a small world and records the collision events they raise.
// Range builds that world with a target 10 units ahead of the shot and a listener that copies each
// event into heard, which the tests read once the frames have run. With one physics step a frame,
// a frame count converts directly into distance: 0.2 units a step after the two frames that pass
// before the first move. Further tests cover what becomes of the shot after a strike, copies made
// from a template, and the listeners themselves.
testing_support::WorldOptions one_step_per_frame() {
    testing_support::WorldOptions o;
    o.frame_time = 0.02;  // one physics step a frame
    return o;
}

// Holds values instead of references, because the shot is destroyed after a strike by default and
// could not be asked later.
struct Heard {
    bool hit;
    std::string collider;  // object of the hit collider
    Vec3 point;
    Vec3 normal;
    Vec3 effect_at;  // where the effect was when it raised the event
};

// The members depend on their order: w comes first because the target, the shot and its effect are
// made from it. The listener captures this, so a Range has to stay where it was built.
struct Range {
    testing_support::World w{one_step_per_frame()};
    SceneObject& target = w.create("Target");
    SceneObject& shot = w.create("Shot");
    ProjectileEffect& effect = shot.add_component<ProjectileEffect>();
    std::vector<Heard> heard;

    Range() {
        // 10 units at 0.2 a step take about 50 steps, so the 80 frames most tests run leave room
        // to spare.
        target.transform().local_position = {0, 0, 10};
        effect.target = Ref<SceneObject>(target);
        effect.move_speed = 10;  // 0.2 units a step
        effect.collider_radius = 0.3f;
        listen(effect);
    }
    // Also used for copies of the shot, so events from several effects land in the same list in
    // the order they are raised.
    void listen(ProjectileEffect& e) {
        e.add_collision_listener([this](ProjectileEffect& sender, const std::optional<RaycastHit>& hit) {
            // An empty hit means the target point was reached; the name and vectors then get blank
            // values so that nothing is read from it.
            heard.push_back({hit.has_value(), hit ? hit->object()->name : "", hit ? hit->point : Vec3(0),
                             hit ? hit->normal : Vec3(0), sender.transform().position()});
        });
    }
    // The box is 0.5 thick, so the face toward the shot lies 0.25 in front of z.
    SceneObject& wall(float z, int layer = 0) {
        SceneObject& o = w.create("Wall");
        o.transform().local_position = {0, 0, z};
        auto& box = o.add_component<BoxCollider>();
        box.size = {4, 4, 0.5f};
        box.layer = layer;
        return o;
    }
};

}  // namespace

TEST(ProjectileEffect, StrikingAColliderRaisesTheEventWithTheHit) {
    Range r;
    r.wall(5);  // face at z = 4.75
    // The face is about 24 steps away, so the strike falls well inside 60 frames.
    r.w.step(60);
    // Asserted, not expected, because front() below needs an entry; exactly one also shows that
    // the event is not repeated.
    ASSERT_EQ(r.heard.size(), 1u);
    const Heard& h = r.heard.front();
    EXPECT_TRUE(h.hit);
    EXPECT_EQ(h.collider, "Wall");
    EXPECT_NEAR(h.point.z, 4.75f, 1e-3f);
    EXPECT_NEAR(h.normal.z, -1.0f, 1e-3f);
    EXPECT_LE(h.effect_at.z, 4.75f + 1e-3f) << "it never goes through what it strikes";
    EXPECT_EQ(r.w.find("Shot"), nullptr) << "destroyed after the strike by default";
}

TEST(ProjectileEffect, ReachingTheTargetPointRaisesTheEventWithAnEmptyHit) {
    Range r;
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 1u);
    EXPECT_FALSE(r.heard.front().hit);
    // The allowed gap equals the collider_radius that Range sets.
    EXPECT_LE(distance(r.heard.front().effect_at, {0, 0, 10}), 0.3f);
}

TEST(ProjectileEffect, ItsOwnCollidersAndLayersOutsideTheMaskAreNotStruck) {
    Range r;
    // This sphere sits on the shot itself, where a sweep that counted it would strike at once.
    r.shot.add_component<SphereCollider>().radius = 0.25f;
    r.wall(5, 6);
    // Clears bit 6 and leaves the others set, so every layer but the wall's can still be struck.
    r.effect.layer_mask = ~(1 << 6);
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 1u);
    EXPECT_FALSE(r.heard.front().hit) << "it flew through the wall on layer 6 to the target point";
}

TEST(ProjectileEffect, HomesOnAMovingTarget) {
    Range r;
    r.w.step(20);
    // After 20 frames the shot has flown 18 steps, to z = 3.6. From there the new place is about
    // 8.8 units off, or 44 steps, and the old path would miss it by 6.
    r.target.transform().local_position = {6, 0, 10};
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 1u);
    EXPECT_LE(distance(r.heard.front().effect_at, {6, 0, 10}), 0.3f);
}

TEST(ProjectileEffect, TheFirstPhysicsStepAfterActivationIsSkipped) {
    Range r;
    r.w.step(1);  // start() runs after this frame's physics step
    EXPECT_EQ(r.shot.transform().position(), Vec3(0));
    r.w.step(1);  // its first physics step
    EXPECT_EQ(r.shot.transform().position(), Vec3(0));
    r.w.step(1);
    EXPECT_NEAR(r.shot.transform().position().z, 0.2f, 1e-5f);
    // Three frames have run but one step was flown: the skipped ones do not count.
    EXPECT_EQ(r.effect.flown_steps(), 1);
}

TEST(ProjectileEffect, WithoutATargetItStaysPut) {
    Range r;
    // Cleared before the first frame, so the shot never has anything to fly at.
    r.effect.target = nullptr;
    r.w.step(30);
    EXPECT_EQ(r.shot.transform().position(), Vec3(0));
    EXPECT_TRUE(r.heard.empty());
}

// A target destroyed in flight spends the shot as a strike would (no shot left hanging in the air),
// with no event: there is nothing it struck.
TEST(ProjectileEffect, ATargetDestroyedInFlightEndsItsFlightWithoutAnEvent) {
    // The last pair switches both settings off, which leaves the shot in the world.
    for (const auto& [destroy, deactivate] : {std::pair{true, false}, {false, true}, {false, false}}) {
        SCOPED_TRACE(testing::Message() << "destroy " << destroy << ", deactivate " << deactivate);
        Range r;
        r.effect.destroy_on_strike = destroy;
        r.effect.deactivate_on_strike = deactivate;
        r.w.step(10);
        const Vec3 at = r.shot.transform().position();
        EXPECT_GT(at.z, 0.0f);
        r.w.engine().destroy(r.target);
        r.w.step(30);
        EXPECT_TRUE(r.heard.empty());
        // find is expected to return nothing for a deactivated shot as well as a destroyed one, so
        // both settings share one check.
        SceneObject* shot = r.w.engine().find("Shot");
        if (destroy || deactivate) {
            EXPECT_EQ(shot, nullptr);
        } else {
            ASSERT_NE(shot, nullptr) << "with neither setting it stays where it stopped";
            // The tolerance leaves room for one more step of 0.2 units after the target is
            // destroyed.
            EXPECT_NEAR(shot->transform().position().z, at.z, 0.21f);
        }
    }
}

// After a strike it flies no more, whatever its settings say to do with it.
struct AfterStrike {
    const char* name;
    bool deactivate, destroy;
    // The expected outcome: whether the shot is still in the world, and whether it is still
    // active.
    bool exists, active;
};

class ProjectileAfterStrike : public ::testing::TestWithParam<AfterStrike> {};

TEST_P(ProjectileAfterStrike, StopsFlying) {
    Range r;
    r.effect.deactivate_on_strike = GetParam().deactivate;
    r.effect.destroy_on_strike = GetParam().destroy;
    SceneObject& wall = r.wall(5);
    r.w.step(60);
    ASSERT_EQ(r.heard.size(), 1u);
    // Passing true counts inactive objects too; the Deactivate row needs that to find its shot.
    const auto all = r.w.engine().find_objects_of_type<ProjectileEffect>(true);
    ASSERT_EQ(all.size(), GetParam().exists ? 1u : 0u);
    // The shot is read only in the rows where it still exists, since the reference in Range does
    // not outlast the object.
    if (GetParam().exists) {
        EXPECT_EQ(r.shot.active_self(), GetParam().active);
    }
    if (GetParam().exists && GetParam().active) {
        EXPECT_TRUE(r.effect.struck());
        // The wall goes; a flying effect would now go on to the target.
        const Vec3 at = r.shot.transform().position();
        r.w.engine().destroy(wall);
        // A little over 5 units are left to the target, about 27 steps, so 60 frames would be
        // enough to reach it and raise a second event.
        r.w.step(60);
        EXPECT_EQ(r.shot.transform().position(), at);
        EXPECT_EQ(r.heard.size(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, ProjectileAfterStrike,
                         ::testing::Values(AfterStrike{"Destroy", false, true, false, false},
                                           AfterStrike{"DestroyWinsOverDeactivate", true, true, false, false},
                                           AfterStrike{"Deactivate", true, false, true, false},
                                           AfterStrike{"Neither", false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProjectileEffect, ActivatedAgainItFliesAgain) {
    Range r;
    r.effect.destroy_on_strike = false;
    r.effect.deactivate_on_strike = true;
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 1u);
    ASSERT_FALSE(r.shot.active_self());
    // The shot stopped near z = 10 and is not moved back. 80 frames cover at most 16 units, so it
    // can reach 20 only by flying on from there.
    r.target.transform().local_position = {0, 0, 20};
    r.shot.set_active(true);
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 2u);
    EXPECT_LE(distance(r.heard.back().effect_at, {0, 0, 20}), 0.3f);
}

TEST(ProjectileEffect, CopiesTakeTheTemplatesCurrentTarget) {
    Range r;
    SceneObject& other = r.w.create("Other");
    other.transform().local_position = {10, 0, 0};
    r.effect.damage = 40;
    r.shot.set_active(false);  // the template does not fly itself

    auto& copy1 = *r.w.engine().instantiate(r.shot, {0, 0, 0}, kIdentity)->get_component<ProjectileEffect>();
    // Changed between the two copies: the first must keep the old target and the second must take
    // the new one.
    r.effect.target = Ref<SceneObject>(other);
    auto& copy2 = *r.w.engine().instantiate(r.shot, {0, 0, 0}, kIdentity)->get_component<ProjectileEffect>();
    // The copies come from an inactive template, so they are activated by hand, and listeners are
    // added before the first frame moves them.
    copy1.object().set_active(true);
    copy2.object().set_active(true);
    EXPECT_EQ(copy1.target.get(), &r.target);
    EXPECT_EQ(copy2.target.get(), &other);
    EXPECT_FLOAT_EQ(copy2.damage, 40.0f);
    EXPECT_EQ(copy1.on_collision.size(), 0u) << "listeners are not copied";

    r.listen(copy1);
    r.listen(copy2);
    r.w.step(80);
    ASSERT_EQ(r.heard.size(), 2u);
    // Both targets are 10 units away, and the copy activated first is expected to report first. In
    // the other order each distance would be about 14, far above the 0.6 allowed for the two
    // together.
    EXPECT_LE(distance(r.heard[0].effect_at, {0, 0, 10}) + distance(r.heard[1].effect_at, {10, 0, 0}), 0.6f);
}

TEST(ProjectileEffect, DamageIsAFieldWithItsDefault) {
    const TypeInfo* info = TypeRegistry::instance().find("ProjectileEffect");
    ASSERT_NE(info, nullptr);
    // The fields are looked up by name, so renaming one in the effect without changing this list
    // fails here.
    for (const char* f : {"target", "move_speed", "collider_radius", "layer_mask", "deactivate_on_strike",
                          "destroy_on_strike", "damage"})
        EXPECT_NE(info->find_field(f), nullptr) << f;
    // Read from an effect that belongs to no object, so no scene setting can have changed the
    // default.
    EXPECT_FLOAT_EQ(ProjectileEffect().damage, 18.0f);
}

TEST(ProjectileEffect, ListenersCanLeaveAndAFailingOneDoesNotStopTheOthers) {
    Range r;
    int removed_calls = 0, later_calls = 0;
    const auto id = r.effect.add_collision_listener([&](auto&, const auto&) { ++removed_calls; });
    // Added between the recording listener and the last one, so the throw happens before
    // later_calls can be counted.
    r.effect.add_collision_listener([](auto&, const auto&) { throw std::runtime_error("boom"); });
    r.effect.add_collision_listener([&](auto&, const auto&) { ++later_calls; });
    EXPECT_TRUE(r.effect.remove_collision_listener(id));
    // A second removal with the same id reports that there was nothing left to remove.
    EXPECT_FALSE(r.effect.remove_collision_listener(id));
    r.w.step(80);
    EXPECT_EQ(removed_calls, 0);
    EXPECT_EQ(later_calls, 1);
    EXPECT_EQ(r.heard.size(), 1u);
    // The exception does not reach the test; its text ends up in the world's log.
    EXPECT_TRUE(r.w.log().contains("boom"));
}
