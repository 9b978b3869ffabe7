// The garage on top of the store: each card's name and price or "owned", the selected card's frame,
// the robot in use, and the selection saved under "SelectedRobot" for owned robots only.
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "menu/MainMenuScript.h"
#include "menu_world.h"

namespace menu_test {
namespace {

// Path of card n or of one of its parts: card(2) is "Canvas/StorePanel/Robot 2" and card(2,
// "Status") adds "/Status".
std::string card(int n, const char* part = "") {
    return "Canvas/StorePanel/Robot " + std::to_string(n) + (*part ? "/" : "") + part;
}

class Garage : public MenuTest {
  protected:
    // After the first run; robots in `owned` bought, `balance` coins, on the garage panel.
    void open_garage(std::initializer_list<int> owned = {}, int balance = 0) {
        // Marks the first run as done, so that the menu does not write its default prices over the
        // ones set here.
        world->prefs().set_int("FirstTime", 1);
        const int prices[] = {0, 1500, 2500, 3500, 5000};
        // Starts at 1 because robot 0 has no price key; a stored price of 0 means the robot is
        // owned.
        for (int n = 1; n < 5; ++n) world->prefs().set_int("Char_0" + std::to_string(n), prices[n]);
        // Must follow the price loop, which would otherwise put the price back on an owned robot.
        for (int n : owned) world->prefs().set_int("Char_0" + std::to_string(n), 0);
        world->prefs().set_int("TotalEarnings", balance);
        open("MainMenu");
        click("Canvas/MainPanel/Garage");
    }
    // The one card with its frame on: -1 when there is none, 99 when there are several. With cards
    // 1 and 4 both lit, found goes from -1 to 1 and then to 99, so a comparison with any robot
    // number fails.
    int highlighted() const {
        int found = -1;
        for (int n = 0; n < 5; ++n)
            if (object(card(n, "Highlight")).active_self()) found = found < 0 ? n : 99;
        return found;
    }
    // Counts the "InUse" marks the same way as highlighted(), so a mark left behind on a former
    // robot shows up as 99.
    int in_use() const {
        int found = -1;
        for (int n = 0; n < 5; ++n)
            if (object(card(n, "InUse")).active_self()) found = found < 0 ? n : 99;
        return found;
    }
};

TEST_F(Garage, CardsShowTheirRobotNamePriceOrOwnedAndTraits) {
    open_garage({3});
    const char* names[] = {"Vanguard", "Cobalt", "Glacier", "Aurora", "Titan"};
    const char* status[] = {"owned", "1500 coins", "2500 coins", "owned", "5000 coins"};
    const char* traits[] = {"Armour 0%\nDamage +0%\nMissiles x1", "Armour 25%\nDamage +0%\nMissiles x1",
                            "Armour 10%\nDamage +30%\nMissiles x1", "Armour 15%\nDamage +15%\nMissiles x3",
                            "Armour 30%\nDamage +35%\nMissiles x2"};
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(text(card(n, "Label")), names[n]);
        EXPECT_EQ(text(card(n, "Status")), status[n]);
        EXPECT_EQ(text(card(n, "Traits")), traits[n]);
    }
    EXPECT_EQ(highlighted(), 0) << "without a saved selection the garage opens on robot 0";
    EXPECT_EQ(in_use(), 0);
    EXPECT_FALSE(world->prefs().has_key("SelectedRobot")) << "opening the menu writes no selection";
}

TEST_F(Garage, SelectingAnOwnedRobotMakesItTheOneYouPlay) {
    open_garage({2});
    click(card(2));
    EXPECT_EQ(world->prefs().get_int("SelectedRobot"), 2);
    EXPECT_EQ(highlighted(), 2);
    EXPECT_EQ(in_use(), 2);
    click("Canvas/StorePanel/Back");
    EXPECT_EQ(text("Canvas/MainPanel/RobotName"), "Robot: Glacier");

    click("Canvas/MainPanel/Garage");
    click(card(0));
    EXPECT_EQ(world->prefs().get_int("SelectedRobot"), 0);
    EXPECT_EQ(in_use(), 0);
}

// Looking and choosing part ways here: the frame follows the last card clicked, while the saved
// selection, the mark and the name on the main panel stay with robot 1.
TEST_F(Garage, SelectingARobotNotOwnedOnlyLooksAtIt) {
    open_garage({1});
    click(card(1));
    click(card(4));
    EXPECT_EQ(world->prefs().get_int("SelectedRobot"), 1) << "robot 4 is not owned";
    EXPECT_EQ(highlighted(), 4);
    EXPECT_EQ(in_use(), 1);
    EXPECT_TRUE(active("Canvas/StorePanel/BuyButton"));
    EXPECT_EQ(text("Canvas/MainPanel/RobotName"), "Robot: Cobalt");
}

TEST_F(Garage, ABoughtRobotIsTheOneInUse) {
    // 3000 coins cover robot 2's price of 2500.
    open_garage({}, 3000);
    click(card(2));
    click("Canvas/StorePanel/BuyButton");
    click("Canvas/BuyPanel/Yes");
    EXPECT_EQ(text(card(2, "Status")), "owned");
    EXPECT_EQ(world->prefs().get_int("SelectedRobot"), 2);
    EXPECT_EQ(in_use(), 2) << "IN USE moves to the robot just bought";
    click(card(0));
    EXPECT_EQ(in_use(), 0) << "and the card of any owned robot takes it back";
}

TEST_F(Garage, ADamagedSelectionShowsRobotZeroWithAWarningAndIsNotWrittenBack) {
    // Robots run from 0 to 4, so 9 and -4 do not exist; 3 exists, but open_garage() without
    // arguments leaves it at its price of 3500.
    const struct {
        int saved;
        const char* reason;
    } cases[] = {{9, "there is no robot 9"}, {3, "robot 3 is not owned"}, {-4, "there is no robot -4"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        // A fresh world for each case, so that a warning found in the log belongs to this case.
        new_world();
        // Saved before the menu opens, since the selection is checked as it starts.
        world->prefs().set_int("SelectedRobot", c.saved);
        open_garage();
        EXPECT_TRUE(world->log().contains(c.reason));
        EXPECT_EQ(in_use(), 0);
        EXPECT_EQ(highlighted(), 0);
        EXPECT_EQ(world->prefs().get_int("SelectedRobot"), c.saved);
        // One more frame, to catch a correction written back later than the start.
        world->step();
        EXPECT_EQ(world->prefs().get_int("SelectedRobot"), c.saved);
    }
}

}  // namespace
}  // namespace menu_test
