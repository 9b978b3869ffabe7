// The gameplay scene dresses every form in the robot selected in the garage, and a selection that
// names no owned robot plays robot 0 with a warning, leaving the save as it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/physics/collider.h"
#include "gameplay/RobotSelection.h"
#include "gameplay/RobotWardrobe.h"
#include "support/world.h"

namespace {

const char* const kForms[] = {"HumanoidBody/Model", "Car/Body/Model", "Drone/Body/Model"};

struct Saves {
    std::optional<int> selected;
    int owned_mask = 0;  // bit n: robot n's price key holds 0; the others hold their price
    bool first_run = true;
};

class RobotWardrobeScene : public ::testing::Test {
  protected:
    void load(const Saves& s) {
        world = std::make_unique<testing_support::World>();
        engine::Prefs& p = world->prefs();
        if (s.first_run) {
            p.set_int("FirstTime", 1);
            const int prices[] = {0, 1500, 2500, 3500, 5000};
            for (int n = 1; n < 5; ++n)
                p.set_int(robots::price_key(n), (s.owned_mask >> n) & 1 ? 0 : prices[n]);
        }
        if (s.selected) p.set_int("SelectedRobot", *s.selected);
        ASSERT_EQ(world->load_scene("gameplay_new"), "");
        world->step();
    }
    // The form's model holder, found through the wardrobe (the car and the flyer are off at the start).
    engine::SceneObject* holder(const char* form) {
        engine::SceneObject* w = world->find("Wardrobe");
        auto* wardrobe = w ? w->get_component<RobotWardrobe>() : nullptr;
        if (!wardrobe) return nullptr;
        for (const auto& h : wardrobe->holders)
            if (h && h->path() == form) return h.get();
        return nullptr;
    }
    // The design each form shows; -1 when not exactly one is shown.
    int worn(const char* form) {
        engine::SceneObject* holder = this->holder(form);
        if (!holder) return -2;
        int shown = -1;
        for (int n = 0; n < 5; ++n)
            if (holder->transform().child(n)->object().active_self()) {
                if (shown >= 0) return -1;
                shown = n;
            }
        return shown;
    }
    std::unique_ptr<testing_support::World> world;
};

TEST_F(RobotWardrobeScene, EveryFormWearsTheSavedRobot) {
    const struct {
        Saves saves;
        int robot;
    } cases[] = {
        {{std::nullopt, 0}, 0},  // saves from before the selection existed
        {{0, 0}, 0},
        {{2, 1 << 2}, 2},
        {{4, (1 << 4) | (1 << 1)}, 4},
        {{1, 1 << 1}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.robot);
        load(c.saves);
        for (const char* form : kForms) EXPECT_EQ(worn(form), c.robot) << form;
        EXPECT_FALSE(world->log().contains("SelectedRobot"));
        // The designs are looks only: nothing under a model takes part in play.
        for (const char* form : kForms) {
            ASSERT_TRUE(holder(form)) << form;
            EXPECT_TRUE(holder(form)->get_components_in_children<engine::Collider>(true).empty()) << form;
        }
    }
}

TEST_F(RobotWardrobeScene, ASelectionThatNamesNoOwnedRobotPlaysRobotZeroWithAWarning) {
    const struct {
        Saves saves;
        const char* reason;
    } cases[] = {
        {{7, 0b11110}, "there is no robot 7"},
        {{-1, 0b11110}, "there is no robot -1"},
        {{3, 0b10110}, "robot 3 is not owned"},
        // Saves that never had the prices do not own robots by their absence.
        {{2, 0, false}, "robot 2 is not owned"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        load(c.saves);
        for (const char* form : kForms) EXPECT_EQ(worn(form), 0) << form;
        EXPECT_TRUE(world->log().contains(c.reason));
        EXPECT_TRUE(world->log().contains("robot 0 plays instead"));
        // Never written back: the save keeps what it held.
        EXPECT_EQ(world->prefs().get_int("SelectedRobot"), *c.saves.selected);
    }
}

}  // namespace
