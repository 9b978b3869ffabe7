// The robot store: selecting, the purchase dialog, paying, refusing, and the purchase landing in the
// saves as one commit.
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/prefs.h"
#include "menu/MainMenuScript.h"
#include "menu_world.h"

namespace menu_test {
namespace {

std::string robot(int n) {
    return "Canvas/StorePanel/Robot " + std::to_string(n);
}

class Store : public MenuTest {
  protected:
    // The menu after its first run, with `balance` coins, on the store panel.
    void open_store(int balance) {
        // The balance has to be stored before the scene loads, since the menu shows and spends
        // what the preferences hold.
        world->prefs().set_int("TotalEarnings", balance);
        open("MainMenu");
        click("Canvas/MainPanel/Garage");
    }
    // Selecting comes first: the buy button acts on the robot chosen last.
    void ask_to_buy(int n) {
        click(robot(n));
        click("Canvas/StorePanel/BuyButton");
    }
    engine::CanvasMode canvas_mode() const { return component<engine::Canvas>("Canvas").render_mode; }
};

// The dialog opens even with no coins, because the balance is checked only on Yes. While it is
// open the canvas is drawn as a screen overlay, and closing it has to bring the camera mode back.
TEST_F(Store, BuyTheDialogNamesThePriceOverEverything) {
    open_store(0);
    ask_to_buy(2);
    EXPECT_TRUE(active("Canvas/BuyPanel"));
    EXPECT_EQ(text("Canvas/BuyPanel/DialogText"), "Do you wish to buy this skin in 2500 coins?");
    EXPECT_EQ(canvas_mode(), engine::CanvasMode::screen_overlay);
    EXPECT_TRUE(active("Canvas/BuyPanel/Yes"));
    EXPECT_TRUE(active("Canvas/BuyPanel/No"));

    click("Canvas/BuyPanel/No");
    EXPECT_FALSE(active("Canvas/BuyPanel"));
    EXPECT_EQ(canvas_mode(), engine::CanvasMode::camera);
}

// Robot 2 costs 2500, robot 1 1500 and robot 4 5000, so 9999 leaves 4999. The second case pays its
// last coin, which a comparison with "greater than" would refuse.
TEST_F(Store, EnoughCoinsBuyTheRobot) {
    const struct {
        int robot, balance, left;
        const char* key;
    } cases[] = {
        {2, 3000, 500, "Char_02"},
        {1, 1500, 0, "Char_01"},  // exactly the price
        {4, 9999, 4999, "Char_04"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case needs untouched locks and prices; a robot bought in the case before would
        // break the check of the others.
        new_world();
        open_store(c.balance);
        ask_to_buy(c.robot);
        click("Canvas/BuyPanel/Yes");
        EXPECT_EQ(world->prefs().get_int("TotalEarnings"), c.left);
        EXPECT_EQ(world->prefs().get_int(c.key), 0);
        EXPECT_EQ(text("Canvas/Balance/Coins"), std::to_string(c.left));
        // The lock's own flag is read, so a hidden parent cannot pass for an opened lock.
        EXPECT_FALSE(object(robot(c.robot) + "/Lock").active_self());
        EXPECT_FALSE(active("Canvas/StorePanel/BuyButton"));
        EXPECT_FALSE(active("Canvas/BuyPanel"));
        EXPECT_EQ(canvas_mode(), engine::CanvasMode::camera);
        EXPECT_EQ(component<MainMenuScript>("MenuController").prices[c.robot], 0);
        // Starts at 1 because robot 0 is not for sale.
        for (int other = 1; other < 5; ++other)
            if (other != c.robot) {
                EXPECT_TRUE(object(robot(other) + "/Lock").active_self()) << other;
            }
    }
}

// 3499 is one coin short of the price of 3500, the closest balance that must be refused.
TEST_F(Store, TooFewCoinsAreRefusedAndTheDialogClosesItself) {
    open_store(3499);
    ask_to_buy(3);
    click("Canvas/BuyPanel/Yes");
    EXPECT_EQ(text("Canvas/BuyPanel/DialogText"), "You don't have enough coins for this purchase.");
    EXPECT_FALSE(active("Canvas/BuyPanel/Yes"));
    EXPECT_FALSE(active("Canvas/BuyPanel/No"));
    EXPECT_TRUE(active("Canvas/BuyPanel"));
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 3499);
    EXPECT_EQ(world->prefs().get_int("Char_03"), 3500);

    // The refusal hides both buttons, so only the timer closes the dialog. 1.4 s and 1.55 s
    // bracket its one and a half seconds.
    world->step_seconds(1.4);
    EXPECT_TRUE(active("Canvas/BuyPanel"));
    world->step_seconds(0.15);
    EXPECT_FALSE(active("Canvas/BuyPanel"));
    EXPECT_EQ(canvas_mode(), engine::CanvasMode::camera);
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 3499);
    EXPECT_EQ(world->prefs().get_int("Char_03"), 3500);
    EXPECT_TRUE(object(robot(3) + "/Lock").active_self());
}

// The coin sound marks a purchase that went through, and only that.
TEST_F(Store, APaidPurchaseRingsTheCoinsARefusedOneDoesNot) {
    // Filters by clip, as other one-shots may play during the same clicks. The comparison adds 1
    // for a match and 0 otherwise.
    const auto coins = [this] {
        int n = 0;
        for (const auto& e : engine::AudioRecorder::of(world->engine()).events())
            n += e.kind == engine::AudioEvent::Kind::one_shot && e.clip == "sounds/coin.wav";
        return n;
    };
    // 2000 coins are too few for robot 3 at 3500 but enough for robot 1 at 1500, so one world
    // shows both outcomes.
    open_store(2000);
    ask_to_buy(3);
    click("Canvas/BuyPanel/Yes");
    EXPECT_EQ(coins(), 0);
    // Gives the refusal dialog time to close before the next purchase opens it again.
    world->step_seconds(2);
    ask_to_buy(1);
    click("Canvas/BuyPanel/Yes");
    EXPECT_EQ(coins(), 1);
}

TEST_F(Store, TheBuyButtonShowsOnlyForARobotNotOwned) {
    // With the first run marked as done, the menu keeps the two keys set below: robot 1 is owned
    // at 0 and robot 2 still costs 2500.
    world->prefs().set_int("FirstTime", 1);
    world->prefs().set_int("Char_01", 0);
    world->prefs().set_int("Char_02", 2500);
    open_store(0);
    const struct {
        int robot;
        // Shown and hidden alternate, so each click has to change the button and a stale state
        // fails at once.
        bool shown;
    } cases[] = {{2, true}, {0, false}, {2, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.robot);
        click(robot(c.robot));
        EXPECT_EQ(active("Canvas/StorePanel/BuyButton"), c.shown);
    }
    click(robot(2));
    component<MainMenuScript>("MenuController").CharacterSelect(7);
    EXPECT_TRUE(active("Canvas/StorePanel/BuyButton")) << "an unknown number leaves the button as it was";
}

TEST_F(Store, AnUnknownRobotNumberIsReportedAndBuysNothing) {
    // 10000 coins would pay for the dearest robot in these tests, so the unchanged balance is not
    // down to a lack of money.
    open_store(10000);
    auto& menu = component<MainMenuScript>("MenuController");
    menu.CharacterSelect(7);
    menu.Buy();
    menu.Buy_Yes();
    EXPECT_TRUE(world->log().contains("there is no robot 7"));
    EXPECT_FALSE(active("Canvas/BuyPanel"));
    EXPECT_EQ(world->prefs().get_int("TotalEarnings"), 10000);
}

TEST_F(Store, APurchaseIsOneCommitOfTheSaves) {
    testing_support::TempDir dir;
    testing_support::WorldOptions options;
    options.prefs_path = dir.path() / "prefs.json";
    new_world(options);
    open_store(3000);
    world->step();
    ask_to_buy(2);

    // Opens the file anew on each call, so the checks see what is on disk and not what the world
    // holds in memory.
    auto on_disk = [&] { return engine::Prefs(options.prefs_path); };
    click("Canvas/BuyPanel/Yes");
    // Read back before the frame ends: the balance and the ownership are already there together.
    const engine::Prefs saved = on_disk();
    EXPECT_EQ(saved.get_int("TotalEarnings"), 500);
    EXPECT_EQ(saved.get_int("Char_02"), 0);
    // No change is still waiting to be written, so the purchase left nothing for a later save.
    EXPECT_FALSE(world->prefs().dirty());

    // 500 coins are left against a price of 3500. Comparing the whole set of values shows that the
    // refusal changed no key at all.
    ask_to_buy(3);
    click("Canvas/BuyPanel/Yes");  // refused: nothing is written
    EXPECT_TRUE(on_disk().values() == saved.values());
}

}  // namespace
}  // namespace menu_test
