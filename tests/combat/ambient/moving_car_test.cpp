// The traffic car shuttles between its two end points at 6 to 13 units a second, drawn every physics step.
#include "combat/ambient/moving_car.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "support/world.h"

using namespace engine;

namespace {

// Records the car after every physics step; created after the mover, so it runs after it.
class CarProbe : public Behaviour {
  public:
    Ref<moving_car> mover;
    std::vector<Vec3> positions;
    std::vector<float> speeds;
    // A position is stored only while a car exists but a speed on every step, so the same index in
    // the two lists need not mean the same step.
    void fixed_update() override {
        if (SceneObject* c = mover->spawned()) positions.push_back(c->transform().position());
        speeds.push_back(mover->speed);
    }
};

struct Road {
    testing_support::World world;
    SceneObject* a = nullptr;
    SceneObject* b = nullptr;
    moving_car* mover = nullptr;
    CarProbe* probe = nullptr;

    // The ends lie ten units apart on Z and face opposite ways, so both position and rotation tell
    // which end the car has reached.
    Road() {
        Ref<SceneObject> car = world.engine().load_prefab_text("Car", R"({"name": "Car"})").value();
        a = &world.create("A");
        b = &world.create("B");
        a->transform().set_position({0, 0, 0});
        b->transform().set_position({0, 0, 10});
        a->transform().set_rotation(euler(0, 0, 0));
        b->transform().set_rotation(euler(0, 180, 0));
        mover = &world.add<moving_car>("Traffic");
        mover->car = car;
        mover->pos1 = Ref<SceneObject>(a);
        mover->pos2 = Ref<SceneObject>(b);
        probe = &world.add<CarProbe>("Probe");
        probe->mover = Ref<moving_car>(mover);
    }
};

// The tolerance is far below the shortest step of 6 * 0.02 = 0.12 units, so a match means the car
// was put on the end point itself, not that it passed close by.
bool at(const Vec3& p, const SceneObject* end) {
    return distance(p, end->transform().position()) < 1e-5f;
}

}  // namespace

// The limits follow from a 0.02 s step: at 13 units a second a step covers 0.26, and 10 / 0.26 =
// 38.5 rounds up to 39 steps; at 6 it covers 0.12, and 10 / 0.12 = 83.3 rounds up to 84.
TEST(MovingCar, EachLegOfTenUnitsTakes39To84StepsAndTheCarNeverStops) {
    Road road;
    road.world.step_seconds(12);
    SceneObject* car = road.mover->spawned();
    ASSERT_NE(car, nullptr);
    ASSERT_TRUE(car->active_self());

    const auto& pos = road.probe->positions;
    ASSERT_GT(pos.size(), 500u);
    std::vector<SceneObject*> arrivals;
    std::vector<size_t> arrival_steps;
    for (size_t i = 0; i < pos.size(); ++i) {
        const Vec3 before = i == 0 ? pos[0] : pos[i - 1];
        if (i > 0) {
            const float moved = distance(before, pos[i]);
            EXPECT_GT(moved, 0.0f) << "stopped at step " << i;
            EXPECT_LE(moved, 0.26f + 1e-4f) << "step " << i;
        }
        // Because the car moves on at every step, a visit to an end point lasts one sample and is
        // recorded once.
        for (SceneObject* end : {road.a, road.b})
            if (at(pos[i], end) && i > 0) {
                arrivals.push_back(end);
                arrival_steps.push_back(i);
            }
    }
    ASSERT_GE(arrivals.size(), 5u);
    // The car sets out from A, so arrivals 0, 2, 4 are at B and 1, 3, 5 at A.
    for (size_t k = 0; k < arrivals.size(); ++k)
        EXPECT_EQ(arrivals[k], k % 2 == 0 ? road.b : road.a) << "arrival " << k;
    // The first leg began with the start-up step; the later ones are whole legs of physics steps.
    for (size_t k = 1; k < arrival_steps.size(); ++k) {
        const size_t steps = arrival_steps[k] - arrival_steps[k - 1];
        EXPECT_GE(steps, 39u) << "leg " << k;
        EXPECT_LE(steps, 84u) << "leg " << k;
    }
}

TEST(MovingCar, SpeedIsAWholeNumberFrom6To13DrawnEveryStep) {
    Road road;
    // About 1000 draws for eight values, so a gap points at the draw range; comparing whole sets
    // also catches a speed outside 6 to 13.
    road.world.step_seconds(20);
    std::set<float> seen(road.probe->speeds.begin(), road.probe->speeds.end());
    std::set<float> expected;
    for (int s = 6; s <= 13; ++s) expected.insert(static_cast<float>(s));
    EXPECT_EQ(seen, expected);
}

TEST(MovingCar, ArrivingTurnsTheCarLikeTheEndPointThenItHeadsBack) {
    Road road;
    SceneObject* car = nullptr;
    int frame = 0;
    // Until the car arrives at B.
    for (; frame < 600; ++frame) {
        road.world.step();
        car = road.mover->spawned();
        if (car && at(car->transform().position(), road.b)) break;
    }
    // A frame count below 600 means the loop broke at B, which also guarantees that car is not
    // null below.
    ASSERT_LT(frame, 600);
    EXPECT_LT(angle_between(car->transform().rotation(), road.b->transform().rotation()), 0.01f);
    const float z_at_b = car->transform().position().z;
    road.world.step(10);
    EXPECT_LT(car->transform().position().z, z_at_b) << "heads back toward A";
    EXPECT_LT(angle_between(car->transform().rotation(), road.b->transform().rotation()), 0.01f)
        << "keeps facing like B until it reaches A";
}

TEST(MovingCar, ADestroyedCarIsNotReplaced) {
    Road road;
    road.world.step(5);
    SceneObject* car = road.mover->spawned();
    ASSERT_NE(car, nullptr);
    road.world.engine().destroy(*car);
    // Leaves the mover plenty of steps in which it could spawn a second car.
    road.world.step(200);
    EXPECT_EQ(road.mover->spawned(), nullptr);
    EXPECT_EQ(road.world.find("Car"), nullptr);
}
