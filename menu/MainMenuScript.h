#pragma once
// The main menu: first-run defaults, the coin balance, level selection, the robot store, the sound
// and music buttons, the click sound and the outbound links.
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"

class MainMenuScript : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> iconAd;  // kept for the scene; the menu does not read it
    engine::Ref<engine::SceneObject> Loading;
    engine::Ref<engine::SceneObject> LevelSelectionp;
    engine::Ref<engine::SceneObject> Garrage_BuyBtn;
    engine::Ref<engine::SceneObject> buy_panel;  // children 0 and 1: yes and no
    engine::Ref<engine::SceneObject> main_menu_panel;
    engine::Ref<engine::SceneObject> setting_panel;
    engine::Ref<engine::Text> totalEarning;  // its parent is the balance display
    engine::Ref<engine::Text> dilogText;
    // Robot buttons by robot number, level buttons by level index; child 0 of each is its lock.
    std::vector<engine::Ref<engine::SceneObject>> CharacterBtns;
    std::vector<engine::Ref<engine::SceneObject>> levelsBtns;
    // The garage cards by robot number: name, price or "owned", what the robot changes in play, the
    // selected card's frame and the mark on the robot being played. Each may be left out.
    std::vector<engine::Ref<engine::Text>> CardNames;
    std::vector<engine::Ref<engine::Text>> CardStatus;
    std::vector<engine::Ref<engine::Text>> CardTraits;
    std::vector<engine::Ref<engine::SceneObject>> CardHighlights;
    std::vector<engine::Ref<engine::SceneObject>> CardInUse;
    engine::Ref<engine::Text> selectedRobotText;  // the main panel's line naming the robot played

  private:
    int32_t char_selected = 0;
    int32_t unlockedLevels = 0;

  public:
    // Price of each robot in coins; 0 means owned.
    std::vector<int32_t> prices;

  private:
    // True while the switch is off.
    bool is_sound = true;
    bool is_music = true;

  public:
    // Shown along the top of the menu while another copy of the game holds the saves.
    static const char* const kOpenElsewhere;

    void start() override;

    void Level_Selection(int LevelNumber);
    // The level grid's pages, ten buttons each, when the level list is longer than that.
    void next_level_page();
    void previous_level_page();
    int level_page() const { return level_page_; }
    void ShowInterstitial();
    void ClickSound();
    void setting_btn_pressed();
    void setting_back_btn_pressed();
    void MoreGames();
    void RateUs();
    void Privacy();

    // The robot store.
    void CharacterSelect(int n);
    void Buy();
    void Buy_Yes();
    void Buy_No();

    // The settings panel's switches; the argument is the pressed button's object.
    void sound_btn_click(engine::SceneObject* sound);
    void music_btn_click(engine::SceneObject* music);

  private:
    void FirstTime();
    void show_balance();
    void show_saves_notice();
    void drop_quit();
    void set_canvas_mode(engine::CanvasMode mode);
    bool robot_in_range(const char* operation) const;
    void show_garage();
    void make_level_buttons(int levels);
    void show_level_record(engine::SceneObject& button, int level);
    void make_page_buttons(const engine::SceneObject& model);
    void show_level_page(int page);

    static constexpr size_t kLevelsPerPage = 10;
    int level_count_ = 0;  // levels that have a button
    int level_page_ = 0;
    std::vector<engine::Ref<engine::SceneObject>> page_buttons_;
};
