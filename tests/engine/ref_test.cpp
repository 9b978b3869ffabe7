// A Ref whose object is gone is caught where it is used: the debug and test builds stop there, and a
// release build logs the type and the object and skips the call, and the game goes on.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "support/world.h"

using namespace engine;

namespace {

class Counter : public Behaviour {
  public:
    int hits = 0;
    void hit() { ++hits; }
};

// Each frame it hits its target through the Ref, then counts the frame.
class Hitter : public Behaviour {
  public:
    Ref<Counter> target;
    int frames = 0;
    void update() override {
        target->hit();
        ++frames;
    }
};

// Switches the policy for one test and puts it back.
struct Policy {
    DanglingRefPolicy before = dangling_ref_policy();
    explicit Policy(DanglingRefPolicy p) { set_dangling_ref_policy(p); }
    ~Policy() { set_dangling_ref_policy(before); }
};

}  // namespace

TEST(Ref, ADestroyedTargetIsLoggedByTypeAndNameAndTheCallSkipped) {
    Policy release(DanglingRefPolicy::log_and_skip);
    testing_support::World world;
    Counter& counter = world.add<Counter>("Crate 7");
    Hitter& hitter = world.add<Hitter>("Gunner");
    hitter.target = Ref<Counter>(&counter);
    world.step();
    ASSERT_EQ(hitter.frames, 1);
    world.engine().destroy(counter.object());
    world.step();  // the crate goes at the end of this frame
    world.step(3);
    EXPECT_EQ(hitter.frames, 2) << "the rest of each update after the bad use is skipped";
    EXPECT_TRUE(
        world.log().contains("a Ref<(anonymous namespace)::Counter> to 'Crate 7', which was destroyed"))
        << testing::PrintToString(world.log().texts());
    EXPECT_TRUE(world.log().contains("update of 'Gunner' failed"))
        << testing::PrintToString(world.log().texts());
}

TEST(Ref, OneNeverSetIsCaughtTheSameWay) {
    Policy release(DanglingRefPolicy::log_and_skip);
    testing_support::World world;
    world.add<Hitter>("Gunner");
    world.step(2);
    EXPECT_EQ(world.log().count("that was never set was used"), 2u)
        << testing::PrintToString(world.log().texts());
}

TEST(RefDeathTest, DebugAndTestBuildsStopAtTheBadUse) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Policy debug(DanglingRefPolicy::assert_fail);
    Ref<Counter> gone;
    {
        testing_support::World world;
        gone = Ref<Counter>(&world.add<Counter>("Crate 7"));
    }
    EXPECT_DEATH(gone->hit(), "assertion failed: a Ref<.*Counter> to 'Crate 7', which was destroyed");
}
