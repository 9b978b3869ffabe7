// Scaled and real time, fixed steps, routines and delayed invocation under the pause time scale.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/world.h"

using namespace engine;
using testing_support::World;

namespace {

class Waiter : public Behaviour {
  public:
    bool scaled_done = false, realtime_done = false, invoked = false;
    int fixed_steps = 0;
    std::vector<std::string> order;
    void fixed_update() override { fixed_steps++; }
    static inline int fires = 0;  // every Waiter's calls, readable after one is gone
    void Fire() {
        invoked = true;
        ++fires;
    }
    Routine scaled(float s) {
        co_await seconds(s);
        scaled_done = true;
    }
    Routine realtime(float s) {
        co_await realtime_seconds(s);
        realtime_done = true;
    }
    Routine frames() {
        order.push_back("begin");
        co_await next_frame();
        order.push_back("next");
        co_await end_of_frame();
        order.push_back("end");
    }
    void late_update() override {
        if (!order.empty() && order.back() == "next") order.push_back("late");
    }
};

}  // namespace

ENGINE_COMPONENT(Waiter, "TimeWaiter") {
    t.method("Fire", &Waiter::Fire);
}

namespace {

// The types this file describes, registered by each test that uses them.
void register_test_types() {
    engine::register_type<Waiter>();
}

}  // namespace

TEST(Time, PauseScaleFreezesScaledWaitsAndFixedStepsButNotRealTime) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    world.step();
    const int fixed_before = w.fixed_steps;
    Time::set_scale(0.000001f);
    w.start_routine(w.scaled(1.0f));
    w.start_routine(w.realtime(1.8f));
    w.invoke("Fire", 0.7f);

    world.step(600);  // 10 s of real time
    EXPECT_FALSE(w.scaled_done);
    EXPECT_FALSE(w.invoked);
    EXPECT_TRUE(w.realtime_done);
    EXPECT_LE(w.fixed_steps - fixed_before, 1) << "fixed steps practically stop";

    // Back at normal speed everything resumes where it stood: about 0.7 s to the invoke, 1 s to the wait.
    Time::set_scale(1.0f);
    world.step_seconds(0.65);
    EXPECT_FALSE(w.invoked);
    world.step_seconds(0.1);
    EXPECT_TRUE(w.invoked);
    EXPECT_FALSE(w.scaled_done);
    world.step_seconds(0.3);
    EXPECT_TRUE(w.scaled_done);
    EXPECT_GT(w.fixed_steps - fixed_before, 40);
}

TEST(Time, FixedStepsFollowScaledTime) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    world.step();
    const int before = w.fixed_steps;
    world.step_seconds(1.0);
    EXPECT_NEAR(w.fixed_steps - before, 50, 1);
    Time::set_scale(0.5f);
    world.step_seconds(1.0);
    EXPECT_NEAR(w.fixed_steps - before, 75, 1);
}

TEST(Time, NextFrameAndEndOfFrameWaits) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    world.step();
    w.start_routine(w.frames());
    EXPECT_EQ(w.order, std::vector<std::string>{"begin"}) << "a routine runs at once up to its first wait";
    world.step();
    // The next frame resumes before late_update, and the end-of-frame wait after it.
    EXPECT_EQ(w.order, (std::vector<std::string>{"begin", "next", "late", "end"}));
}

TEST(Time, CancelInvokeDropsPendingCalls) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    w.invoke("Fire", 0.2f);
    EXPECT_TRUE(w.is_invoking("Fire"));
    w.cancel_invoke();
    world.step_seconds(0.5);
    EXPECT_FALSE(w.invoked);

    // After a call has run, and after a cancel, later calls are still held and still cancelled.
    w.invoke("Fire", 0.1f);
    world.step_seconds(0.3);
    ASSERT_TRUE(w.invoked);
    w.invoked = false;
    w.invoke("Fire", 0.1f);
    w.cancel_invoke("Fire");
    w.invoke("Fire", 0.2f);
    EXPECT_TRUE(w.is_invoking("Fire"));
    w.cancel_invoke();
    EXPECT_FALSE(w.is_invoking("Fire"));
    world.step_seconds(0.5);
    EXPECT_FALSE(w.invoked);
}

TEST(Time, InvokeSurvivesDeactivationAndEndsWithItsComponent) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    w.invoke("Fire", 0.2f);
    w.object().set_active(false);
    world.step_seconds(0.5);
    EXPECT_TRUE(w.invoked);

    auto& gone = world.add<Waiter>("Gone");
    gone.invoke("Fire", 0.2f);
    world.engine().destroy(gone.object());
    const int fires_before = Waiter::fires;
    world.step_seconds(0.5);
    EXPECT_EQ(Waiter::fires, fires_before) << "the call outlived its component";
}

TEST(Time, InvokeOfAnUnknownMethodIsLoggedAndSkipped) {
    register_test_types();
    World world;
    auto& w = world.add<Waiter>("Waiter");
    w.invoke("NoSuchMethod", 0.1f);
    EXPECT_TRUE(world.log().contains("NoSuchMethod"));
    EXPECT_FALSE(w.is_invoking("NoSuchMethod"));
}
