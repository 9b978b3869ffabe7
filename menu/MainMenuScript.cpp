/*
 * Runs the menu from saved preferences: start loads them into the level grid, the garage and the
 * switches, and button clicks then write changes back and redraw what they affect. The robot store
 * works on one selected robot number, set by a card click and used by the purchase dialog. The
 * price stored for a robot doubles as its ownership mark, with 0 meaning owned, and a copy of the
 * prices is kept in memory beside the saved ones. Level buttons are indexed from 0, and grids
 * longer than ten levels are split into pages.
 */
#include "menu/MainMenuScript.h"

#include <algorithm>
#include <string>

#include "ads/mediation/QuillonAdsMediation.h"
#include "controls/MenuActions.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GameSounds.h"
#include "gameplay/LevelList.h"
#include "gameplay/LevelRecord.h"
#include "gameplay/RobotSelection.h"
#include "menu/BuildSettings.h"
#include "menu/SoundManager.h"
#include "menu/spirite_change.h"

ENGINE_COMPONENT(MainMenuScript, "MainMenuScript") {
    t.field("iconAd", &MainMenuScript::iconAd)
        .doc("icon ad object, kept for the scene; the menu does not read it");
    t.field("Loading", &MainMenuScript::Loading).doc("loading panel shown when a level is picked");
    t.field("LevelSelectionp", &MainMenuScript::LevelSelectionp).doc("level selection panel");
    t.field("Garrage_BuyBtn", &MainMenuScript::Garrage_BuyBtn)
        .doc("the store's buy button, shown for a robot not yet owned");
    t.field("buy_panel", &MainMenuScript::buy_panel)
        .doc("purchase dialog; its children 0 and 1 are yes and no");
    t.field("main_menu_panel", &MainMenuScript::main_menu_panel).doc("the main panel");
    t.field("setting_panel", &MainMenuScript::setting_panel).doc("the settings panel");
    t.field("totalEarning", &MainMenuScript::totalEarning)
        .doc("text showing the coin balance; its parent is the balance display");
    t.field("dilogText", &MainMenuScript::dilogText).doc("text of the purchase dialog");
    t.field("CharacterBtns", &MainMenuScript::CharacterBtns)
        .doc("robot buttons by robot number; child 0 of each is its lock");
    t.field("levelsBtns", &MainMenuScript::levelsBtns)
        .doc("level buttons by level index; child 0 of each is its lock");
    t.field("prices", &MainMenuScript::prices)
        .doc("price of each robot in coins, by robot number, filled from the saves at start; 0 means owned");
    t.field("CardNames", &MainMenuScript::CardNames)
        .doc("store cards' name texts by robot number (each may be empty)");
    t.field("CardStatus", &MainMenuScript::CardStatus)
        .doc("store cards' price or \"owned\" texts by robot number (each may be empty)");
    t.field("CardTraits", &MainMenuScript::CardTraits)
        .doc("store cards' texts of what each robot changes in play, by robot number (each may be empty)");
    t.field("CardHighlights", &MainMenuScript::CardHighlights)
        .doc("store cards' frames shown on the selected card, by robot number");
    t.field("CardInUse", &MainMenuScript::CardInUse)
        .doc("store cards' marks shown on the robot being played, by robot number");
    t.field("selectedRobotText", &MainMenuScript::selectedRobotText)
        .doc("the main panel's text naming the robot played");
    t.method("Level_Selection", &MainMenuScript::Level_Selection);
    t.method("next_level_page", &MainMenuScript::next_level_page);
    t.method("previous_level_page", &MainMenuScript::previous_level_page);
    t.method("ShowInterstitial", &MainMenuScript::ShowInterstitial);
    t.method("ClickSound", &MainMenuScript::ClickSound);
    t.method("setting_btn_pressed", &MainMenuScript::setting_btn_pressed);
    t.method("setting_back_btn_pressed", &MainMenuScript::setting_back_btn_pressed);
    t.method("MoreGames", &MainMenuScript::MoreGames);
    t.method("RateUs", &MainMenuScript::RateUs);
    t.method("Privacy", &MainMenuScript::Privacy);
    t.method("CharacterSelect", &MainMenuScript::CharacterSelect);
    t.method("Buy", &MainMenuScript::Buy);
    t.method("Buy_Yes", &MainMenuScript::Buy_Yes);
    t.method("Buy_No", &MainMenuScript::Buy_No);
    t.method("sound_btn_click", &MainMenuScript::sound_btn_click);
    t.method("music_btn_click", &MainMenuScript::music_btn_click);
}

namespace {

// Robots 1 to 4 keep their price under these keys; robot 0 is always owned.
const char* const kRobotKeys[] = {nullptr, "Char_01", "Char_02", "Char_03", "Char_04"};
// Must match the length of the key table and the range named in the error text of robot_in_range;
// the loops over prices and cards rely on it too.
constexpr int kRobots = 5;

void set_active(const engine::Ref<engine::SceneObject>& o, bool active) {
    if (o) o->set_active(active);
}

// Gives null for an empty reference as well as for an absent child, so callers need a single
// check.
engine::SceneObject* child(const engine::Ref<engine::SceneObject>& o, size_t index) {
    if (!o) return nullptr;
    engine::Transform* c = o->transform().child(index);
    return c ? &c->object() : nullptr;
}

void set_child_active(const engine::Ref<engine::SceneObject>& o, size_t index, bool active) {
    if (engine::SceneObject* c = child(o, index)) c->set_active(active);
}

}  // namespace

const char* const MainMenuScript::kOpenElsewhere =
    "The game is open elsewhere: this copy plays without saving";

// The order matters: default prices are saved before prices are read, level buttons are made
// before they are unlocked, and the garage is drawn once prices and the selected robot are known.
void MainMenuScript::start() {
    // The time scale outlives a scene, so a value left by earlier play is reset here.
    engine::Time::set_scale(1.0f);
    // The flags are inverted: a volume of 0 makes them true, meaning off, and a volume of 1 makes
    // them false.
    is_sound = !(GameManager_1::Sound_value > 0);
    is_music = !(GameManager_1::Music_value > 0);
    if (auto* ads = Quillon::QuillonAdsMediation::Instance()) ads->ShowBanner(0);
    show_balance();

    engine::Prefs& saved = engine().prefs();
    // An unset marker does not read as 1, so a new save gets its prices here. Skipping this would
    // leave the robots without their starting prices.
    if (saved.get_int("FirstTime") != 1) FirstTime();
    if (saved.open_elsewhere()) show_saves_notice();
    if (!engine().app().can_quit) drop_quit();

    // With the flag set, the menu opens straight on the level grid instead of the main panel.
    if (GameManager_1::is_level) {
        set_active(main_menu_panel, false);
        set_active(LevelSelectionp, true);
    } else {
        set_active(main_menu_panel, true);
    }

    // The code fills five prices whatever the scene gave.
    if (prices.size() < kRobots) prices.resize(kRobots);
    prices[0] = 0;
    // Starts at 1 because robot 0 has a null key, which must not reach the preferences.
    for (int i = 1; i < kRobots; ++i) prices[i] = saved.get_int(kRobotKeys[i]);

    // The level list says how many levels there are; without one, the scene's buttons do.
    const std::optional<LevelList> list = LevelList::load();
    make_level_buttons(list ? list->count() : static_cast<int>(levelsBtns.size()));

    unlockedLevels = saved.get_int("UnlockedLevels");
    // UnlockedLevels is the highest open index, not a count. With 25 levels the last index is 24,
    // so a saved 30 is lowered to 24, in the save as well as in memory.
    const int last_button = level_count_ - 1;
    if (unlockedLevels > last_button) {
        saved.set_int("UnlockedLevels", last_button);
        unlockedLevels = saved.get_int("UnlockedLevels");
    }
    // The upper end is included: a saved 0 opens the first level, and 3 opens four of them. Empty
    // button slots are skipped without shifting the others.
    for (int i = 0; i <= unlockedLevels && i <= last_button; ++i) {
        const auto& btn = levelsBtns[i];
        if (!btn) continue;
        if (auto* button = btn->get_component<engine::Button>()) button->interactable = true;
        set_child_active(btn, 0, false);
        show_level_record(*btn, i);
    }
    // Opens the page that holds the furthest unlocked level: index 13 of 25 levels gives 13 / 10 =
    // page 1, the second one. The clamp keeps a negative index out of the unsigned division.
    show_level_page(std::clamp(unlockedLevels, 0, std::max(0, last_button)) / kLevelsPerPage);

    // Hides the lock on robots already bought. Robot 0 is left out because it has no price to
    // check.
    for (int i = 1; i < kRobots && i < static_cast<int>(CharacterBtns.size()); ++i)
        if (prices[i] == 0) set_child_active(CharacterBtns[i], 0, false);

    // The garage opens on the robot being played.
    const engine::Result<int> played = robots::played(saved);
    // If the played robot cannot be determined, the garage falls back to robot 0 and the reason is
    // logged.
    char_selected = played.value_or(0);
    if (!played) engine::log_warning("MainMenuScript: " + played.message());
    show_garage();
}

// A completed level shows its stars and best time under its number.
void MainMenuScript::show_level_record(engine::SceneObject& button, int level) {
    const LevelRecord record = LevelRecord::read(engine().prefs(), level);
    engine::Transform* label = button.transform().find("Label");
    // A level without stars counts as not completed, so its button gets no record line.
    if (record.stars == 0 || !label) return;
    engine::Text* line = line_below(engine(), label->object(), "Record");
    if (!line) return;
    line->text = record.line();
    line->font_size = engine::kSmallestFont;
}

// The scene holds the first buttons; a level past them gets a copy of the last, carrying its own index,
// in the place its counterpart holds on the first page.
void MainMenuScript::make_level_buttons(int levels) {
    // The model is copied out of the list, not referenced in it, because adding buttons below can
    // move the list's storage.
    const engine::Ref<engine::SceneObject> model =
        levelsBtns.empty() ? engine::Ref<engine::SceneObject>() : levelsBtns.back();
    // Taken before the loop, as the list grows while the count of the scene's own buttons must
    // stay fixed for the placement.
    const size_t scene_buttons = levelsBtns.size();
    while (model && static_cast<int>(levelsBtns.size()) < levels) {
        const int i = static_cast<int>(levelsBtns.size());
        engine::SceneObject* b = engine().instantiate(*model, model->parent());
        b->name = "Level " + std::to_string(i);
        // A copy carries the model's click argument, so without this rewrite each added button
        // would open the model's level.
        if (auto* button = b->get_component<engine::Button>())
            for (auto& binding : button->on_click.bindings)
                if (binding.method == "Level_Selection") binding.arg = i;
        if (auto* lock = b->get_component<LockedFeedback>()) lock->level = i;
        if (engine::Transform* label = b->transform().find("Label"))
            if (auto* text = label->object().get_component<engine::Text>())
                text->text = std::to_string(i + 1);
        // Pages share the same positions: with ten scene buttons, index 12 takes the place of
        // index 2. This cannot crowd the screen because show_level_page shows one page at a time.
        const engine::Ref<engine::SceneObject>& counterpart =
            levelsBtns[static_cast<size_t>(i) % std::min(scene_buttons, kLevelsPerPage)];
        auto* rect = b->get_component<engine::UIRect>();
        if (rect && counterpart)
            if (auto* place = counterpart->get_component<engine::UIRect>()) rect->offset = place->offset;
        levelsBtns.emplace_back(b);
    }
    // Normally the number of levels, but lower when the scene has no button to copy. Later loops
    // index the buttons by this count, so it must not exceed the list's size.
    level_count_ = std::min(levels, static_cast<int>(levelsBtns.size()));
    // Buttons for levels the list does not have stay locked and out of sight.
    for (size_t i = static_cast<size_t>(level_count_); i < levelsBtns.size(); ++i)
        set_active(levelsBtns[i], false);
    if (static_cast<size_t>(level_count_) > kLevelsPerPage && model) make_page_buttons(*model);
}

// Two arrows below the grid, copies of a level button that turn the page instead.
void MainMenuScript::make_page_buttons(const engine::SceneObject& model) {
    const std::pair<const char*, const char*> arrows[] = {{"previous_level_page", "<"},
                                                          {"next_level_page", ">"}};
    for (size_t k = 0; k < 2; ++k) {
        engine::SceneObject* b = engine().instantiate(model, model.parent());
        b->name = k == 0 ? "Previous Levels" : "Next Levels";
        // An arrow stands for no level, so the copied locked-level feedback is removed.
        if (auto* lock = b->get_component<LockedFeedback>()) engine().destroy(*lock);
        if (auto* button = b->get_component<engine::Button>()) {
            button->interactable = true;
            for (auto& binding : button->on_click.bindings)
                if (binding.method == "Level_Selection") {
                    // The click is redirected to a paging method, and the level argument is
                    // cleared because those methods take none. Both names must stay registered in
                    // the component block above.
                    binding.method = arrows[k].first;
                    binding.arg = {};
                }
        }
        // Child 0 is the lock copied from the level button, which an arrow must not show.
        set_child_active(engine::Ref<engine::SceneObject>(b), 0, false);
        if (engine::Transform* label = b->transform().find("Label"))
            if (auto* text = label->object().get_component<engine::Text>()) text->text = arrows[k].second;
        if (auto* rect = b->get_component<engine::UIRect>()) {
            rect->size = {200, 150};  // a thumb's width, a row below the grid
            rect->offset = {k == 0 ? -130.0f : 130.0f, -345.0f};
        }
        if (engine::Transform* label = b->transform().find("Label"))
            if (auto* rect = label->object().get_component<engine::UIRect>()) rect->offset = {0, 0};
        // Order matters: previous goes in first and next second, and show_level_page relies on
        // those indexes.
        page_buttons_.emplace_back(b);
    }
}

void MainMenuScript::show_level_page(int page) {
    // Rounds up: 25 levels give (25 + 9) / 10 = 3 pages, and 20 give 2. An empty list still counts
    // as one page.
    const int pages =
        std::max(1, (level_count_ + static_cast<int>(kLevelsPerPage) - 1) / static_cast<int>(kLevelsPerPage));
    if (pages == 1) return;  // one page: the scene's own state
    // The paging methods pass the current page plus or minus one unchecked; this clamp stops them
    // at either end.
    level_page_ = std::clamp(page, 0, pages - 1);
    for (int i = 0; i < level_count_; ++i)
        set_active(levelsBtns[static_cast<size_t>(i)], i / static_cast<int>(kLevelsPerPage) == level_page_);
    if (page_buttons_.size() == 2) {
        // Each arrow is hidden where there is nothing further: on page 0 of 3 just the next arrow
        // shows, on page 1 both do.
        set_active(page_buttons_[0], level_page_ > 0);
        set_active(page_buttons_[1], level_page_ < pages - 1);
    }
}

void MainMenuScript::next_level_page() {
    show_level_page(level_page_ + 1);
}

void MainMenuScript::previous_level_page() {
    show_level_page(level_page_ - 1);
}

void MainMenuScript::FirstTime() {
    engine::Prefs& saved = engine().prefs();
    // These keys hold the price until the robot is bought, when Buy_Yes writes 0 over it. Running
    // this again would therefore lock the bought robots, which the marker saved last prevents.
    saved.set_int("Char_01", 1500);
    saved.set_int("Char_02", 2500);
    saved.set_int("Char_03", 3500);
    saved.set_int("Char_04", 5000);
    saved.set_int("FirstTime", 1);
}

// Another copy of the game holds the saves: the player learns it before earning coins that will
// not be kept. The line sits near the top of the canvas, over every panel.
void MainMenuScript::show_saves_notice() {
    engine::SceneObject* panel = main_menu_panel.get();
    auto* canvas = panel ? panel->get_component_in_parent<engine::Canvas>() : nullptr;
    if (!canvas) return;
    // Made a child of the canvas, not of the main panel, so the notice stays visible when panels
    // are switched. The panel just serves to find the canvas.
    engine::SceneObject& notice = engine().create_object("SavesNotice", &canvas->object());
    auto& rect = notice.add_component<engine::UIRect>();
    // At the bottom, between the corner buttons and below the middle column.
    rect.anchor = {0.5f, 0.0f};
    rect.pivot = {0.5f, 0.0f};
    rect.size = {720, 120};
    auto& text = notice.add_component<engine::Text>();
    text.text = kOpenElsewhere;
    text.font_size = engine::kSmallestFont;
    text.color = {1.0f, 0.82f, 0.29f, 1.0f};
}

// A page cannot quit: Quit goes, and Story takes the whole row.
void MainMenuScript::drop_quit() {
    engine::SceneObject* panel = main_menu_panel.get();
    engine::Transform* quit = panel ? panel->transform().find("Quit") : nullptr;
    engine::Transform* story = panel ? panel->transform().find("Story") : nullptr;
    if (!quit || !story) return;
    quit->object().set_active(false);
    auto* row = story->object().get_component<engine::UIRect>();
    auto* other = quit->object().get_component<engine::UIRect>();
    if (!row || !other) return;
    // Offsets are treated as button centres. With Story at -110 and Quit at 110, both 200 wide,
    // the span runs from -210 to 210, so Story moves to 0 and becomes 420 wide, its label 404.
    const float right = other->offset.x + other->size.x * 0.5f, left = row->offset.x - row->size.x * 0.5f;
    row->offset.x = (left + right) * 0.5f;
    row->size.x = right - left;
    if (engine::Transform* label = story->transform().find("Label"))
        if (auto* r = label->object().get_component<engine::UIRect>()) r->size.x = row->size.x - 16;
}

void MainMenuScript::show_balance() {
    if (totalEarning) totalEarning->text = std::to_string(engine().prefs().get_int("TotalEarnings"));
}

// The chosen index is saved before the scene load is requested, so it is in place for the scene to
// read. The loading panel goes up and the grid and balance are hidden first.
void MainMenuScript::Level_Selection(int LevelNumber) {
    set_active(Loading, true);
    engine().prefs().set_int("Level", LevelNumber);
    set_active(LevelSelectionp, false);
    if (totalEarning)
        if (engine::SceneObject* display = totalEarning->object().parent()) display->set_active(false);
    engine().load_scene("gameplay_new");
    ShowInterstitial();
}

void MainMenuScript::ShowInterstitial() {
    // Without an ad mediation instance the request is skipped and the caller carries on.
    if (auto* ads = Quillon::QuillonAdsMediation::Instance()) ads->ShowInterstitialAd(0);
}

void MainMenuScript::ClickSound() {
    if (SoundManager* sm = SoundManager::SM()) sm->PlayClickSound();
}

void MainMenuScript::setting_btn_pressed() {
    set_active(main_menu_panel, false);
    set_active(setting_panel, true);
}

void MainMenuScript::setting_back_btn_pressed() {
    set_active(setting_panel, false);
    set_active(main_menu_panel, true);
}

void MainMenuScript::MoreGames() {
    engine().app().open_url(menu::BuildSettings::load().more_games);
}

void MainMenuScript::RateUs() {
    engine().app().open_url(menu::BuildSettings::load().rate_us);
}

void MainMenuScript::Privacy() {
    engine().app().open_url(menu::BuildSettings::load().privacy);
}

// ---- the robot store ----

bool MainMenuScript::robot_in_range(const char* operation) const {
    // Needed because CharacterSelect stores the number it is given without checking; Buy and
    // Buy_Yes index the prices and keys with it.
    if (char_selected >= 0 && char_selected < kRobots) return true;
    engine::log_error(std::string("MainMenuScript.") + operation + ": there is no robot " +
                      std::to_string(char_selected) + " (robots are 0 to 4)");
    return false;
}

void MainMenuScript::CharacterSelect(int n) {
    // Stored even for a robot not owned, so the garage can highlight it and Buy knows what is
    // meant.
    char_selected = n;
    // A nonzero saved price means not yet bought, so the buy button shows. A number outside 0 to 4
    // leaves the button as it was.
    if (n == 0)
        set_active(Garrage_BuyBtn, false);
    else if (n >= 1 && n < kRobots)
        set_active(Garrage_BuyBtn, engine().prefs().get_int(kRobotKeys[n]) != 0);
    // An owned robot becomes the one played; one not owned is only looked at until it is bought.
    if (n >= 0 && n < kRobots && robots::owned(engine().prefs(), n))
        engine().prefs().set_int(robots::kSelectedKey, n);
    show_garage();
}

void MainMenuScript::show_garage() {
    const engine::Prefs& saved = engine().prefs();
    const int playing = robots::played(saved).value_or(0);
    // Card lists may be shorter than the number of robots or have empty slots; both give null, and
    // that part of the card is skipped.
    auto at = [](const auto& list, int i) {
        return i < static_cast<int>(list.size()) ? list[i].get() : nullptr;
    };
    for (int i = 0; i < kRobots; ++i) {
        if (engine::Text* t = at(CardNames, i)) t->text = robots::name(i);
        if (engine::Text* t = at(CardStatus, i)) {
            const int32_t price = i < static_cast<int>(prices.size()) ? prices[i] : 0;
            t->text = price == 0 ? "owned" : std::to_string(price) + " coins";
        }
        if (engine::Text* t = at(CardTraits, i)) t->text = robots::traits_card(i);
        // Highlight and in-use mark can sit on different cards: looking at unowned robot 3 while
        // playing robot 1 frames card 3 and marks card 1.
        if (engine::SceneObject* o = at(CardHighlights, i)) o->set_active(i == char_selected);
        if (engine::SceneObject* o = at(CardInUse, i)) o->set_active(i == playing);
    }
    if (selectedRobotText) selectedRobotText->text = std::string("Robot: ") + robots::name(playing);
}

void MainMenuScript::Buy() {
    if (!robot_in_range("Buy")) return;
    if (dilogText)
        dilogText->text =
            "Do you wish to buy this skin in " + std::to_string(prices[char_selected]) + " coins?";
    set_active(buy_panel, true);
    // The canvas stays in overlay mode while the dialog is open; both ways of closing it must
    // switch back to camera mode.
    set_canvas_mode(engine::CanvasMode::screen_overlay);
    // A refused purchase hides the yes and no buttons, so they are shown again each time the
    // dialog opens.
    set_child_active(buy_panel, 0, true);
    set_child_active(buy_panel, 1, true);
}

void MainMenuScript::Buy_Yes() {
    if (!robot_in_range("Buy_Yes")) return;
    engine::Prefs& saved = engine().prefs();
    const int32_t balance = saved.get_int("TotalEarnings");
    const int32_t price = prices[char_selected];
    // An exact balance is enough: 1500 coins buy a robot priced 1500 and leave 0.
    if (balance < price) {
        if (dilogText) dilogText->text = "You don't have enough coins for this purchase.";
        // The refusal closes itself: Buy_No is called by its registered name after 1.5 seconds,
        // and the answer buttons are hidden meanwhile so the message can be read without another
        // answer.
        invoke("Buy_No", 1.5f);
        set_child_active(buy_panel, 0, false);
        set_child_active(buy_panel, 1, false);
        return;
    }
    // The payment and the ownership are one commit: a crash cannot keep the coins and lose the robot.
    saved.set_int("TotalEarnings", balance - price);
    // Writing 0 over the price is what records ownership. Robot 0 is skipped because its key is
    // null.
    if (char_selected >= 1) saved.set_int(kRobotKeys[char_selected], 0);
    // A robot just bought is the one the player means to play.
    saved.set_int(robots::kSelectedKey, char_selected);
    saved.commit();

    // The in-memory prices are loaded just once, at start, so this one must change as well;
    // otherwise show_garage would go on printing the old price.
    prices[char_selected] = 0;
    GameSounds::play(GameSounds::Cue::coin);
    show_balance();
    set_active(Garrage_BuyBtn, false);
    if (char_selected < static_cast<int>(CharacterBtns.size()))
        set_child_active(CharacterBtns[char_selected], 0, false);
    set_active(buy_panel, false);
    set_canvas_mode(engine::CanvasMode::camera);
    show_garage();
}

// Serves both the no button and the delayed close after a refusal. It changes no saved value.
void MainMenuScript::Buy_No() {
    set_active(buy_panel, false);
    set_canvas_mode(engine::CanvasMode::camera);
}

void MainMenuScript::set_canvas_mode(engine::CanvasMode mode) {
    // The canvas is found by its object name, so renaming that object in the scene would make the
    // mode switch do nothing.
    engine::SceneObject* o = engine().find("Canvas");
    if (auto* canvas = o ? o->get_component<engine::Canvas>() : nullptr) canvas->render_mode = mode;
}

// ---- sound and music ----

void MainMenuScript::sound_btn_click(engine::SceneObject* sound) {
    spirite_change* picture = sound ? sound->get_component<spirite_change>() : nullptr;
    float value;
    // True means the sound is off, so this branch turns it on: value 1 and picture 1. The other
    // branch is the reverse. A button without a picture component still switches the sound.
    if (is_sound) {
        if (picture) picture->sound_sprite_change(1);
        value = 1.0f;
        is_sound = false;
    } else {
        if (picture) picture->sound_sprite_change(0);
        value = 0.0f;
        is_sound = true;
    }
    // Two copies are kept: the static value, which start reads to set the flag, and the saved one,
    // which outlasts the run. Both must change together.
    GameManager_1::Sound_value = value;
    engine().prefs().set_float("sound_value", value);
}

void MainMenuScript::music_btn_click(engine::SceneObject* music) {
    spirite_change* picture = music ? music->get_component<spirite_change>() : nullptr;
    float value;
    // Works as the sound switch does, with its own flag, picture call and saved key, so music and
    // sound can be set independently.
    if (is_music) {
        if (picture) picture->music_sprite_change(1);
        value = 1.0f;
        is_music = false;
    } else {
        if (picture) picture->music_sprite_change(0);
        value = 0.0f;
        is_music = true;
    }
    GameManager_1::Music_value = value;
    engine().prefs().set_float("music_value", value);
}
