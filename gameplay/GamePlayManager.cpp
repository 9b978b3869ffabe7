#include "gameplay/GamePlayManager.h"

#include "gameplay/LevelList.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <tuple>
#include <utility>

#include "ads/mediation/QuillonAdsMediation.h"
#include "combat/weapon/GunFire.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/nav/nav_world.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/Coins.h"
#include "gameplay/EnemyTarget.h"
#include "gameplay/GameManager.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GameSounds.h"
#include "gameplay/LevelRecord.h"
#include "gameplay/WeaponActivation.h"
#include "menu/SoundManager.h"
#include "platform/controllers/humanoid_controller.h"

using engine::SceneObject;
using engine::Vec3;

// Held as a Ref, so after a scene load it reads as null instead of dangling, and the next
// controller's set-up can claim it.
engine::Ref<GamePlayManager> GamePlayManager::GM;

namespace {

// The switch point for bodies and animations that come out of the air.
const Vec3 kLift{0, 10, 0};
// The flying form comes out lower than the animation: at the full lift it would hover above the height
// below which it may turn back into the humanoid, and the way back would be shut until it sank.
const Vec3 kFlyingLift{0, 4, 0};

// A body the physics moves: while its form is hidden it must not fall through the world, and a body
// put somewhere new starts from rest.
void hold_body(SceneObject* o, bool held) {
    if (!o) return;
    if (auto* rb = o->get_component<engine::Rigidbody>()) {
        rb->is_kinematic = held;
        rb->velocity = Vec3{0, 0, 0};
        rb->angular_velocity = Vec3{0, 0, 0};
    }
}

// Entry `i` of a scene array; null where the scene has no such entry or left it empty.
template <class T>
T* entry(const std::vector<engine::Ref<T>>& list, int64_t i) {
    // The index is signed and 64 bits wide, so a negative level is rejected here instead of
    // wrapping to a huge unsigned index.
    return i >= 0 && i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

void set_active(SceneObject* o, bool on) {
    if (o) o->set_active(on);
}

void set_text(const engine::Ref<engine::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}

// The car and the flying form are out exactly when their root is active.
bool form_out(const GamePlayManager::Objects& form) {
    // In each form array entry 0 is the root and entry 1 is the body that is moved and aimed at.
    // The humanoid has an entry 2 as well, which is on only while it is out.
    SceneObject* root = entry(form, 0);
    return root && root->active_in_hierarchy();
}

// At least two digits, the sign in front: -5 reads "-05".
std::string two_digits(int64_t n) {
    // The width in {:02} counts the sign, so -5 formatted directly would read "-5". Negating first
    // and writing the sign apart gives "-05". The argument comes from whole_seconds, whose limit
    // keeps -n from overflowing.
    return n < 0 ? fmt::format("-{:02}", -n) : fmt::format("{:02}", n);
}

// Truncated toward zero, within what an integer holds.
int64_t whole_seconds(float t) {
    // Converting NaN or an out-of-range float to an integer is undefined, so NaN becomes 0 and the
    // rest is clamped first. 61.9 gives 61, -0.5 gives 0 and infinity gives 1e15.
    if (std::isnan(t)) return 0;
    const double limit = 1e15;
    return static_cast<int64_t>(std::fmax(-limit, std::fmin(limit, static_cast<double>(t))));
}

void fire(const engine::Ref<engine::Animator>& a, const char* trigger) {
    if (a) a->set_trigger(trigger);
}

// At this scale one second of game time takes a million real seconds, more than eleven days.
constexpr float kPausedTimeScale = 0.000001f;

void play_click_sound() {
    if (SoundManager* sm = SoundManager::SM()) sm->PlayClickSound();
}

}  // namespace

// ---- lifecycle and set-up ----

void GamePlayManager::awake() {
    report_scene_faults();
}

void GamePlayManager::on_enable() {
    screen_setup();
}

// reset_values clears the quota that set_Values then fills, so the two cannot swap places.
// set_Values also reads Level_Number, which screen_setup assigns; the call at the end of this
// method comes too late for it, so the level has to come from the one in on_enable.
void GamePlayManager::start() {
    set_active(Pause_btn.get(), false);
    reset_values();
    set_Values();
    if (Quillon::QuillonAdsMediation::Instance()) {
        hide_banner();
        show_banner();
    }
    // A second pass through the set-up. kits_placed_ and level_warned_ keep it from placing the
    // kits or logging the warning twice.
    screen_setup();
}

// Brings the scene to its state before play: the UI camera, play button and objective panel are
// on, while the forms, levels, animations and dron_array entries are off. start_game leads out of
// this state.
void GamePlayManager::screen_setup() {
    set_active(ui_camera.get(), true);
    set_active(cons.get(), false);
    set_active(animation_parent.get(), false);
    for (auto& a : animation_object) set_active(a.get(), false);
    set_active(object_btn.get(), false);
    set_active(play_btn.get(), true);
    for (auto& d : dron_array) set_active(d.get(), false);
    // The controller of an earlier load of this scene reads as gone and is replaced.
    if (!GM) GM = this;
    isLevelComplete = false;
    for (auto& l : Levels) set_active(l.get(), false);

    set_active(objective_panel.get(), true);
    // The objective text is looked for on the panel's second child. Without it Obj_text is null
    // and set_text skips the line.
    engine::Transform* holder = objective_panel ? objective_panel->transform().child(1) : nullptr;
    Obj_text = holder ? holder->object().get_component<engine::Text>() : nullptr;

    Level_Number = engine().prefs().get_int("Level");
    // A saved level counts only if every per-level array reaches it. With ten entries in each, 9
    // is accepted, while 10 or -1 falls back to 0. The fallback changes the member and leaves the
    // saved value as it is.
    if (!level_has_entries(Level_Number)) {
        // exchange returns the old flag and sets it in one step, so the warning appears once per
        // controller however often the set-up runs.
        if (!std::exchange(level_warned_, true))
            engine::log_warning(
                fmt::format("GamePlayManager: the saved level {} has no entry in {}; level 0 is "
                            "set up instead",
                            Level_Number, arrays_without(Level_Number)));
        Level_Number = 0;
    }
    // Level_Number is 0 or more by now, so the upper bound is enough. The test is still needed,
    // because in a broken scene even level 0 may have no text.
    if (Level_Number < static_cast<int32_t>(Objective_Texts.size()))
        set_text(Obj_text, Objective_Texts[static_cast<size_t>(Level_Number)]);

    PreLoad();
    HealthKitSpwan();
}

// A level with spots of its own (the children of its Level_Kit_Spots entry) uses those, else the shared ones.
GamePlayManager::Points GamePlayManager::kit_spots(int32_t level) const {
    const SceneObject* own = level >= 0 && level < static_cast<int32_t>(Level_Kit_Spots.size())
                                 ? Level_Kit_Spots[level].get()
                                 : nullptr;
    if (!own) return HealthKitPos;
    Points spots;
    for (engine::Transform* c : own->transform().children()) spots.emplace_back(c);
    return spots;
}

// The counters are static and outlive the scene, so each attempt has to clear them. Afterwards
// kills and quota are both 0, which CheckLevel_Progression would take for a finished level (0 >=
// 0), so set_Values must run before any progress check.
void GamePlayManager::reset_values() {
    GameManager::killed_machine_rebort = 0;
    GameManager::killed_normal_rebort = 0;
    GameManager::killed_boss_rebort = 0;
    GameManager::killed_zindel = 0;
    GameManager::killed_heli = 0;
    GameManager::EnemyDied = 0;
    GameManager::Total_Level_Enemy = 0;
}

// Copies the level's quota into the static counters and refreshes both halves of the display. A
// level without a record gets the zeros of a default EnemiValues. HealthKitToPic is not copied,
// since HealthKitSpwan reads it from EV itself.
void GamePlayManager::set_Values() {
    EnemiValues q;
    if (Level_Number >= 0 && Level_Number < static_cast<int32_t>(EV.size()))
        q = EV[static_cast<size_t>(Level_Number)];
    GameManager::Total_Level_Enemy = q.Total_Level_Enemy;
    GameManager::total_machine_rebort = q.total_machine_rebort;
    GameManager::total_normal_rebort = q.total_normal_rebort;
    GameManager::total_boss_rebort = q.total_boss_rebort;
    GameManager::total_zindel = q.total_zindel;
    GameManager::total_heli = q.total_heli;
    Update_EnmyKilledCOunter();
    set_total_value();
}

// Leaves no form out and no level on. The set-up uses it before play, and both end routines call
// it before they show their panel.
void GamePlayManager::PreLoad() {
    off_players();
    for (auto& l : Levels) set_active(l.get(), false);
}

void GamePlayManager::HealthKitSpwan() {
    if (kits_placed_) return;
    kits_placed_ = true;
    if (Level_Number < 0 || Level_Number >= static_cast<int32_t>(EV.size())) return;
    const int32_t count = EV[static_cast<size_t>(Level_Number)].HealthKitToPic;
    const Points spots = kit_spots(Level_Number);
    if (count <= 0 || spots.empty() || !healthKit) return;  // reported at awake
    const int n = static_cast<int>(spots.size());
    for (int32_t i = 0; i < count; ++i) {
        // Independent draws: one spot may get several kits.
        engine::Transform* spot = spots[static_cast<size_t>(engine::random().range(0, n))].get();
        if (spot) engine().instantiate(*healthKit, spot->position(), engine::kIdentity);
    }
}

void GamePlayManager::enter_level(int32_t level) {
    Objects* form = nullptr;
    switch (my_start_player) {
        case first_start_player::car_rebort:
            form = &car_player;
            for (auto& o : car_player) set_active(o.get(), true);
            break;
        case first_start_player::shooter:
            form = &shoot_player;
            show_humanoid();
            break;
        case first_start_player::Drown:
            form = &drown_player;
            for (auto& o : drown_player) set_active(o.get(), true);
            break;
    }
    SceneObject* body = form ? entry(*form, 1) : nullptr;
    SceneObject* start_point = entry(Player_Positions, level);
    if (body && start_point) body->transform().set_position(start_point->transform().position());
    current_obj = body;
    if (body)
        if (auto* rb = body->get_component<engine::Rigidbody>()) rb->velocity = Vec3{0, 0, 0};
    set_active(entry(Levels, level), true);
    // The nav mesh was built as the scene loaded, with every level still off: the units of this one
    // must walk around its buildings, not through them. In a window a mesh not baked or cached is
    // built off the frame while the units wait.
    if (auto* nav = engine().find_module<engine::NavWorld>()) nav->refresh();
    retarget_enemies();
    follow_form_flags();
}

// ---- the level loop ----

void GamePlayManager::update() {
    // The humanoid rides along inside the other forms: its jump button shows only while it is out.
    if (SceneObject* body = entry(shoot_player, 1))
        if (auto* h = body->get_component<platform::HumanoidController>()) h->touch_jump = humanoid_is_out();
    Timer();
    follow_double_offer();
    if (is_start_animation) transformation_watch();
}

void GamePlayManager::Timer() {
    const float t = time;
    if (t < 0)
        timerFlag = false;
    else if (timerFlag && attempt_running())  // behind the end panels it shows the time that counted
        time = t + engine::Time::delta();
    const int64_t s = whole_seconds(t);
    set_text(timeText, two_digits(s / 60) + ":" + two_digits(s % 60));
}

// The text elements and the static counters share their names: the bare name is this controller's
// Text, the one after GameManager:: is the number. Nothing here watches the counters, so this has
// to be called after they change.
void GamePlayManager::Update_EnmyKilledCOunter() {
    set_text(killed_machine_rebort, std::to_string(GameManager::killed_machine_rebort));
    set_text(killed_normal_rebort, std::to_string(GameManager::killed_normal_rebort));
    set_text(killed_boss_rebort, std::to_string(GameManager::killed_boss_rebort));
    set_text(killed_zindel, std::to_string(GameManager::killed_zindel));
    set_text(killed_heli, std::to_string(GameManager::killed_heli));
}

// The separator is part of the text, so a quota of 10 reads " / 10" and continues the kill count
// held in its own element.
void GamePlayManager::set_total_value() {
    set_text(total_machine_rebort, " / " + std::to_string(GameManager::total_machine_rebort));
    set_text(total_normal_rebort, " / " + std::to_string(GameManager::total_normal_rebort));
    set_text(total_boss_rebort, " / " + std::to_string(GameManager::total_boss_rebort));
    set_text(total_zindel, " / " + std::to_string(GameManager::total_zindel));
    set_text(total_heli, " / " + std::to_string(GameManager::total_heli));
}

// The pick-up has already counted the kit.
void GamePlayManager::Update_HealthKit_Counter() {}

void GamePlayManager::CheckLevel_Progression() {
    if (GameManager::EnemyDied >= GameManager::Total_Level_Enemy && !isLevelComplete &&
        outcome_ == Outcome::none) {
        outcome_ = Outcome::completion_pending;
        note_finish();  // before the forms hide
        invoke("call_level_complete", 0.7f);
        off_players();
    }
    if (!isPortalLevel) return;
    // Machine, normal and boss quotas must be met; helicopters and zindles only not exceeded.
    if (GameManager::killed_machine_rebort < GameManager::total_machine_rebort ||
        GameManager::killed_normal_rebort < GameManager::total_normal_rebort ||
        GameManager::killed_boss_rebort < GameManager::total_boss_rebort || isNotified ||
        GameManager::total_heli < GameManager::killed_heli ||
        GameManager::total_zindel < GameManager::killed_zindel)
        return;
    isNotified = true;
    retarget_enemies();
    if (humanoid_check()) is_shoot_player = true;
    if (form_out(car_player)) is_rebort_Car_active = true;
    object_btn_pressed();
}

void GamePlayManager::call_level_complete() {
    isLevelComplete = true;
    Level_Complete();
}

void GamePlayManager::Level_Complete() {
    if (outcome_ != Outcome::none && outcome_ != Outcome::completion_pending) return;
    if (outcome_ == Outcome::none) note_finish();
    outcome_ = Outcome::completing;
    show_banner();
    show_intertial();
    set_active(ui_camera.get(), true);
    start_routine(Compelet());
    GameManager_1::is_player_sound = false;
    GameManager_1::is_level = true;
}

engine::Routine GamePlayManager::Compelet() {
    co_await engine::seconds(1.0f);
    PreLoad();
    set_active(LevelCompelte.get(), true);
    GameSounds::play(GameSounds::Cue::level_complete);
    engine::Prefs& prefs = engine().prefs();
    const int64_t score = Level_Number >= 0 && Level_Number < static_cast<int32_t>(Per_Level_Score.size())
                              ? Per_Level_Score[static_cast<size_t>(Level_Number)]
                              : 0;
    const int32_t balance = coins::pay(prefs, score);
    const int32_t unlocked = prefs.get_int("UnlockedLevels");
    if (prefs.get_int("Level") == unlocked) {
        // Play never unlocks beyond the last level of the list.
        const std::optional<LevelList> list = LevelList::load();
        const int32_t last = list ? list->last() : kLastLevelWithoutList;
        const int64_t next = static_cast<int64_t>(unlocked) + 1;
        prefs.set_int("UnlockedLevels", next >= last ? last : static_cast<int32_t>(next));
    }
    set_text(Reward_text, fmt::format("+{} coins paid   balance {}", score, balance));
    engine::log_message(fmt::format("Level {} complete: {} coins paid", Level_Number, score));

    const std::optional<LevelList> goals_list = LevelList::load();
    const LevelGoals goals = goals_list ? goals_list->goals_of(Level_Number) : LevelGoals{};
    const int32_t stars = LevelRecord::stars_for(finish_seconds_, finish_health_, goals);
    const LevelRecord best = LevelRecord::save(prefs, Level_Number, stars, finish_seconds_);
    const std::string record = fmt::format("{}/3 stars   time {}   best {}", stars,
                                           LevelRecord::clock(whole_seconds(finish_seconds_)),
                                           LevelRecord::clock(best.best_time.value_or(0)));
    if (Reward_text) set_text(TextRef(line_below(engine(), Reward_text->object(), "Record")), record);
    engine::log_message(fmt::format("Level {}: {}", Level_Number, record));

    double_owed_ = static_cast<int32_t>(std::clamp<int64_t>(score, 0, INT32_MAX));
    // Asked once: a configuration without the screen logs its error once, not every frame.
    auto* ads = Quillon::QuillonAdsMediation::Instance();
    double_screen_ = ads && ads->IsInitialized() && double_owed_ > 0 ? ads->ScreenId("LevelComplete") : -1;
    if (ads && reward_listener_ < 0)
        reward_listener_ = ads->AddRewardListener([this](const Quillon::Reward& r) { on_reward(r.sceneId); });
    // The scene's button, shown only while a video is ready; a panel without one offers nothing.
    if (!double_btn_ && LevelCompelte)
        if (engine::Transform* button = LevelCompelte->transform().find("DoubleCoins"))
            double_btn_ = engine::Ref<engine::SceneObject>(&button->object());
    follow_double_offer();
}

void GamePlayManager::follow_double_offer() {
    if (!double_btn_) return;
    auto* ads = Quillon::QuillonAdsMediation::Instance();
    const bool ready = ads && double_owed_ > 0 && double_screen_ >= 0 && ads->IsRewardedReady(double_screen_);
    if (double_btn_->active_self() != ready) double_btn_->set_active(ready);
}

void GamePlayManager::Double_Coins() {
    play_click_sound();
    auto* ads = Quillon::QuillonAdsMediation::Instance();
    if (ads && double_owed_ > 0 && double_screen_ >= 0) ads->ShowRewardedAd(double_screen_);
}

void GamePlayManager::on_reward(int screen) {
    if (double_owed_ <= 0 || screen < 0 || screen != double_screen_) return;
    engine::Prefs& prefs = engine().prefs();
    const int32_t balance = coins::pay(prefs, double_owed_);
    set_text(Reward_text, fmt::format("+{} coins paid, doubled by the video   balance {}",
                                      int64_t{double_owed_} * 2, balance));
    engine::log_message(fmt::format("Level {}: the video paid {} coins more", Level_Number, double_owed_));
    double_owed_ = 0;
    follow_double_offer();
}

void GamePlayManager::on_destroy() {
    if (auto* m = Quillon::QuillonAdsMediation::Instance(); m && reward_listener_ >= 0)
        m->RemoveRewardListener(reward_listener_);
    reward_listener_ = -1;
}

void GamePlayManager::note_finish() {
    finish_seconds_ = time - started_at_;
    const SceneObject* body = body_out();
    const GunFire* weapon = body ? body->get_component<GunFire>() : nullptr;
    finish_health_ = weapon ? weapon->health : 0;
}

SceneObject* GamePlayManager::body_out() const {
    for (const auto* form : {&drown_player, &car_player, &shoot_player}) {
        SceneObject* body = entry(*form, 1);
        // A hidden humanoid is shrunk, not off.
        if (body && body->active_in_hierarchy() && body->transform().local_scale.x != 0) return body;
    }
    return nullptr;
}

void GamePlayManager::Level_Fail_Because(const std::string& what) {
    if (outcome_ != Outcome::none) return;
    fail_hint_ = what;
    Level_Fail();
}

void GamePlayManager::Level_Fail() {
    if (outcome_ != Outcome::none) return;
    outcome_ = Outcome::failure;
    if (fail_hint_.empty()) {
        // Read before the forms are hidden: the form that was out is the one that ran out of health.
        const char* form = "robot";
        if (SceneObject* car = entry(car_player, 0); car && car->active_in_hierarchy()) form = "car";
        if (SceneObject* zindle = entry(drown_player, 0); zindle && zindle->active_in_hierarchy())
            form = "Zindle";
        fail_hint_ = fmt::format("Your {} ran out of health.", form);
    }
    fail_hint_ +=
        " Each form has its own health: switch to another when one runs low, keep moving under fire, and "
        "collect the green-cross kits to repair.";
    off_players();
    show_banner();
    show_intertial();
    set_active(ui_camera.get(), true);
    start_routine(fail());
    GameManager_1::is_player_sound = false;
}

engine::Routine GamePlayManager::fail() {
    co_await engine::seconds(2.0f);
    PreLoad();
    set_active(LevelFail.get(), true);
    if (SceneObject* panel = LevelFail.get())
        if (engine::Transform* hint = panel->transform().find("Hint"))
            if (auto* text = hint->object().get_component<engine::Text>()) text->text = fail_hint_;
    GameSounds::play(GameSounds::Cue::level_failed);
    engine::log_message(fmt::format("Level {} failed", Level_Number));
}

// ---- form switching ----

void GamePlayManager::off_players() {
    // The humanoid stays active, shrunk to nothing, so its controller keeps its state.
    for (auto& o : shoot_player)
        if (o) {
            // Turned on even if it was off. After the first hide an active root therefore no
            // longer tells whether the humanoid is out, which is why humanoid_is_out looks at
            // entry 2.
            o->set_active(true);
            o->transform().local_scale = Vec3{0, 0, 0};
        }
    // The loop has just turned entry 2 on with the others, so this has to come after it. The body
    // is then made kinematic, because it is still active and the physics would go on moving it.
    set_active(entry(shoot_player, 2), false);
    hold_body(entry(shoot_player, 1), true);
    for (auto& o : car_player) set_active(o.get(), false);
    for (auto& o : drown_player) set_active(o.get(), false);
}

// Notes where the current form stands, for the form that follows. It has to run before
// off_players, which turns off the roots that form_out tests. Only the heading is taken, so a
// car's tilt is not passed on. If no form applies, the last position and heading remain.
void GamePlayManager::Assigne_postion() {
    auto take = [this](SceneObject* body) {
        if (!body) return;
        current_pos = body->transform().position();
        current_rotation.y = body->transform().euler_angles().y;
    };
    // The last that applies wins: a car or flying form that is out overrides the humanoid check.
    if (humanoid_check()) take(entry(shoot_player, 1));
    if (form_out(drown_player)) take(entry(drown_player, 1));
    if (form_out(car_player)) take(entry(car_player, 1));
}

// Every switch runs one skeleton; what differs is its plan.
struct GamePlayManager::SwitchPlan {
    bool GamePlayManager::*controller;  // the switch needs this form's controller in the scene
    bool from_flyer;                    // the flying form's camera goes off first
    bool humanoid_checked;              // the humanoid check holds from now on
    Form body;                          // the body put at the switch point
    Vec3 lift;                          // how far above the robot's spot the body lands
    int animation;                      // entry of animation_object that plays, or -1 for none
    Handover handover;                  // what comes out
    bool stop_flyer_button;             // the flying switch button's animation stops
};

namespace {
// The animated ones land lifted and drop; the car from the flying form lands where that was.
constexpr Vec3 kGround{0, 0, 0};
}  // namespace

void GamePlayManager::humnaid_to_kelto_car() {
    switch_form({&GamePlayManager::is_kelto_controller, false, false, Form::car, kLift, 1,
                 Handover::car_from_humanoid, false});
}

void GamePlayManager::back_kelto_car_to_humaid() {
    switch_form({&GamePlayManager::is_kelto_controller, false, true, Form::humanoid, kLift, 1,
                 Handover::humanoid, false});
}

void GamePlayManager::humnaid_to_dron() {
    switch_form({&GamePlayManager::is_dron_controller, false, false, Form::flyer, kFlyingLift, 0,
                 Handover::flyer, true});
}

void GamePlayManager::back_dron_to_kelto() {
    switch_form({&GamePlayManager::is_dron_controller, true, false, Form::car, kGround, 0,
                 Handover::car_from_flyer, true});
}

// No animation, but the humanoid comes out as fully as from the animated switch.
void GamePlayManager::back_dron_to_humain() {
    switch_form({&GamePlayManager::is_dron_controller, true, false, Form::humanoid, kGround, -1,
                 Handover::humanoid, true});
}

void GamePlayManager::switch_form(const SwitchPlan& plan) {
    if (plan.humanoid_checked) is_shoot_player_active = true;
    Assigne_postion();
    off_players();
    if (plan.from_flyer) set_active(Zindle_Cam.get(), false);
    if (!(this->*plan.controller)) return;
    GameSounds::play_at(GameSounds::Cue::transform, current_pos);
    if (plan.animation < 0) {
        come_out(plan.handover, current_pos + plan.lift);
        retarget_enemies();
        follow_form_flags();
    } else {
        handover_ = plan.handover;
        place(body_of(plan.body), current_pos + plan.lift);
        place(animation_parent.get(), lifted());
        set_active(animation_parent.get(), true);
        play_animation(entry(animation_object, plan.animation));
        is_start_animation = true;
    }
    if (plan.stop_flyer_button) fire(humain_to_dron_btn, "stop");
}

SceneObject* GamePlayManager::body_of(Form form) const {
    switch (form) {
        case Form::humanoid:
            return entry(shoot_player, 1);
        case Form::car:
            return entry(car_player, 1);
        case Form::flyer:
            return entry(drown_player, 1);
    }
    return nullptr;
}

void GamePlayManager::come_out(Handover handover, const Vec3& at) {
    switch (handover) {
        case Handover::car_from_humanoid:
            for (auto& o : car_player) set_active(o.get(), true);
            if (!is_shoot_player && form_out(car_player) && car_to_humained_btn) {
                engine::log_message("i am to " + car_to_humained_btn->name());
                car_to_humained_btn->reset_trigger("stop");
                car_to_humained_btn->set_trigger("play");
            }
            current_obj = body_of(Form::car);
            break;
        case Handover::humanoid:
            show_humanoid();
            place(body_of(Form::humanoid), at);
            run_weapon_activation(body_of(Form::humanoid));
            current_obj = body_of(Form::humanoid);
            break;
        case Handover::flyer:
            for (auto& o : drown_player) set_active(o.get(), true);
            set_active(Zindle_Cam.get(), true);
            current_obj = body_of(Form::flyer);
            break;
        case Handover::car_from_flyer:
            for (auto& o : car_player) set_active(o.get(), true);
            current_obj = body_of(Form::car);
            break;
    }
}

void GamePlayManager::transformation_watch() {
    // An animation whose object is off is not playing, whatever its animator last reached.
    auto played_through = [](SceneObject* o) {
        engine::Animator* a = o ? o->get_component<engine::Animator>() : nullptr;
        return a && a->is_live() && a->normalized_time(0) > 1.0f;
    };
    if (!played_through(entry(animation_object, 1)) && !played_through(entry(animation_object, 0))) return;

    set_active(Zindle_Cam.get(), false);
    set_active(cons.get(), false);
    come_out(handover_, lifted());
    retarget_enemies();
    follow_form_flags();
    set_active(animation_parent.get(), false);
    for (auto& a : animation_object) set_active(a.get(), false);
    is_start_animation = false;
}

void GamePlayManager::start_game() {
    hide_banner();
    set_active(Pause_btn.get(), true);
    started_at_ = time;
    enter_level(Level_Number);
    set_active(ui_camera.get(), false);
}

void GamePlayManager::object_btn_pressed() {
    set_active(entry(dron_array, Level_Number), true);
    GameSounds::play(GameSounds::Cue::portal);  // heard wherever the player is: the way on is open
    // Toward the flying form, the only one the portal admits: from the humanoid directly, from the car by
    // way of the humanoid.
    if (is_shoot_player && humanoid_check()) {
        is_shoot_player = false;
        if (humain_to_dron_btn) {
            humain_to_dron_btn->set_enabled(true);
            humain_to_dron_btn->set_trigger("play");
        }
    }
    if (is_rebort_Car_active && car_to_humained_btn) {
        car_to_humained_btn->reset_trigger("stop");
        car_to_humained_btn->set_trigger("play");
    }
}

void GamePlayManager::come_out_flying() {
    Assigne_postion();
    off_players();
    place(body_of(Form::flyer), current_pos + kFlyingLift);
    come_out(Handover::flyer, current_pos + kFlyingLift);
    retarget_enemies();
    follow_form_flags();
}

// Each call flips is_rebort_Car_active and fires the matching trigger, so two calls in a row
// return to the first state.
void GamePlayManager::test() {
    if (is_rebort_Car_active) {
        is_rebort_Car_active = false;
        fire(car_to_humained_btn, "stop");
    } else {
        is_rebort_Car_active = true;
        fire(car_to_humained_btn, "play");
    }
    if (car_to_humained_btn) car_to_humained_btn->set_enabled(true);
}

void GamePlayManager::CheckPoratal() {
    // One way only: once on, further calls change nothing.
    if (!isPoratlOn) isPoratlOn = true;
}

// ---- pause and navigation ----

void GamePlayManager::Pause() {
    // Only a humanoid that is out is shrunk: once the robot has been a humanoid, the humanoid check
    // also holds beside the car or the flying form, and resuming would then show it there.
    if (humanoid_is_out()) scale_humanoid(Vec3{0, 0, 0});
    show_banner();
    set_active(ui_camera.get(), true);
    // Not 0: waits in scaled time stand still, and nothing divides by a zero frame time.
    engine::Time::set_scale(kPausedTimeScale);
    play_click_sound();
    show_intertial();
    GameManager_1::is_player_sound = false;
}

// Undoes Pause. humanoid_is_out gives the same answer as it did there, because pausing changes the
// humanoid's scale and not the active state of entry 2.
void GamePlayManager::Resume() {
    if (humanoid_is_out()) scale_humanoid(Vec3{1, 1, 1});
    hide_banner();
    engine::Time::set_scale(1);
    play_click_sound();
    set_active(ui_camera.get(), false);
    GameManager_1::is_player_sound = true;
}

void GamePlayManager::Restart() {
    // The time scale is global and would carry the pause into the loaded scene, so it is restored
    // before the load.
    engine::Time::set_scale(1);
    // The load happens at the end of the frame; the steps below still run in this scene.
    engine().load_scene(engine().active_scene().build_index);
    play_click_sound();
    GameManager_1::is_player_sound = true;
}

void GamePlayManager::Home() {
    engine::Time::set_scale(1);
    engine().load_scene("MainMenu");
    play_click_sound();
    // Before the menu starts and asks for its own banner.
    hide_banner();
    GameManager_1::is_player_sound = true;
}

// Goes on only if the next level exists, is unlocked and has all its entries; otherwise it returns
// to the menu. With ten levels, finishing level 9 gives next = 10, which is not below 10, so Home
// is called.
void GamePlayManager::Next_Level() {
    engine::Prefs& prefs = engine().prefs();
    const int32_t next = Level_Number + 1;
    if (next < static_cast<int32_t>(Levels.size()) && next <= prefs.get_int("UnlockedLevels") &&
        level_has_entries(next)) {
        // Saved before the restart, because the reloaded scene learns its level from this value.
        prefs.set_int("Level", next);
        Restart();
    } else {
        Home();
    }
}

// ---- ad hooks ----

void GamePlayManager::show_banner() {
    // Without a mediation instance the ad hooks do nothing, so the level runs the same with no
    // ads.
    if (auto* m = Quillon::QuillonAdsMediation::Instance()) m->ShowBanner(0);
}

void GamePlayManager::hide_banner() {
    if (auto* m = Quillon::QuillonAdsMediation::Instance()) m->HideBanner();
}

void GamePlayManager::show_intertial() {
    if (auto* m = Quillon::QuillonAdsMediation::Instance()) m->ShowInterstitialAd(1);
}

// ---- helpers ----

// The portal admits the flying form and turns the robot forms away: its two flags follow the form that is
// out, so the scene's values only hold until the first form comes out.
void GamePlayManager::follow_form_flags() {
    // Testing current_obj first matters when no form is out and the scene has no flying body: two
    // nulls would compare equal and count as flying.
    const bool flying = current_obj && current_obj.get() == entry(drown_player, 1);
    isDrone = flying;
    isRobot = !flying;
}

// Passes the current body to every live enemy unit, so current_obj must be up to date before the
// call. With no body out, the enemies keep the target they had.
void GamePlayManager::retarget_enemies() {
    SceneObject* body = current_obj.get();
    if (!body) return;
    // EnemyTarget is an interface and not a component type, so all components are listed and each
    // is cast. That costs too much for every frame; it runs when the form changes and once when
    // the portal condition is met.
    for (engine::Component* c : engine().find_objects_of_type<engine::Component>())
        if (auto* enemy = dynamic_cast<EnemyTarget*>(c); enemy && c->is_live()) enemy->check_index(body);
}

// Once set, the check holds also while another form is out: the humanoid's root never goes inactive.
bool GamePlayManager::humanoid_check() const {
    SceneObject* root = entry(shoot_player, 0);
    return is_shoot_player_active && root && root->active_in_hierarchy();
}

// Entry 2 is on only while the humanoid is out; the hide step turns it off and leaves the rest active.
bool GamePlayManager::humanoid_is_out() const {
    // Stricter than humanoid_check, which can hold beside a car. A scene without entry 2 gives
    // false here.
    SceneObject* root = entry(shoot_player, 0);
    SceneObject* marker = entry(shoot_player, 2);
    return root && root->active_in_hierarchy() && marker && marker->active_in_hierarchy();
}

void GamePlayManager::scale_humanoid(const Vec3& scale) {
    for (auto& o : shoot_player)
        if (o) o->transform().local_scale = scale;
}

// Reverses what off_players did to the humanoid: full scale, entry 2 on and the body released to
// the physics. It neither hides the other forms nor moves the body; the callers see to that.
void GamePlayManager::show_humanoid() {
    for (auto& o : shoot_player)
        if (o) {
            o->set_active(true);
            o->transform().local_scale = Vec3{1, 1, 1};
        }
    set_active(entry(shoot_player, 2), true);
    hold_body(entry(shoot_player, 1), false);
    set_active(cons.get(), true);
}

// Shown afresh, a transformation plays from its beginning; the animator keeps its state while its object is
// off. One already playing is joined, not restarted.
void GamePlayManager::play_animation(SceneObject* o) {
    if (!o || o->active_in_hierarchy()) return;
    o->set_active(true);
    engine::Animator* a = o->get_component<engine::Animator>();
    // The controller's first state is taken as the beginning. Without this an animator still past
    // 1.0 from its last run would count as played through at once, and the form would appear with
    // no animation.
    if (a && a->controller && !a->controller->states.empty()) a->play(a->controller->states.front().name);
}

void GamePlayManager::run_weapon_activation(SceneObject* body) {
    if (!body) return;
    if (auto* weapon = body->get_component<WeaponActivation>()) weapon->run_activation_steps();
}

// Takes its heading from current_rotation, so Assigne_postion has to run first in a switch. The
// switch methods also use it on bodies that are still hidden.
void GamePlayManager::place(SceneObject* o, const Vec3& position) const {
    if (!o) return;
    o->transform().set_position(position);
    o->transform().set_rotation(engine::euler(current_rotation));
    if (auto* rb = o->get_component<engine::Rigidbody>()) {
        rb->velocity = Vec3{0, 0, 0};
        rb->angular_velocity = Vec3{0, 0, 0};
    }
}

Vec3 GamePlayManager::lifted() const {
    // A position of (3, 1, 5) gives (3, 11, 5).
    return current_pos + kLift;
}

// Names the arrays too short for a level, for the log: with eight entries in dron_array and ten in
// the others, level 9 gives "dron_array". The list must match the one in level_has_entries, or a
// level could be refused with no array named.
std::string GamePlayManager::arrays_without(int32_t level) const {
    auto has = [level](size_t size) { return level >= 0 && level < static_cast<int64_t>(size); };
    const std::pair<const char*, size_t> arrays[] = {{"EV", EV.size()},
                                                     {"Levels", Levels.size()},
                                                     {"Player_Positions", Player_Positions.size()},
                                                     {"Objective_Texts", Objective_Texts.size()},
                                                     {"Per_Level_Score", Per_Level_Score.size()},
                                                     {"dron_array", dron_array.size()}};
    std::string out;
    for (const auto& [name, size] : arrays)
        if (!has(size)) out += (out.empty() ? "" : ", ") + std::string(name);
    return out;
}

bool GamePlayManager::level_has_entries(int32_t level) const {
    // The size is converted to a signed type. Compared with an unsigned size, -1 would turn into a
    // huge number.
    auto has = [level](size_t size) { return level >= 0 && level < static_cast<int64_t>(size); };
    return has(EV.size()) && has(Levels.size()) && has(Player_Positions.size()) &&
           has(Objective_Texts.size()) && has(Per_Level_Score.size()) && has(dron_array.size());
}

// The controller trusts its scene; a broken one is named here once and its gaps are skipped in play.
void GamePlayManager::report_scene_faults() const {
    for (const auto& f : scene_faults())
        engine::log_error(fmt::format("GamePlayManager on '{}': {}", object().path(), f));
}

std::vector<std::string> GamePlayManager::scene_faults() const {
    std::vector<std::string> faults;
    engine::Transform* holder = objective_panel ? objective_panel->transform().child(1) : nullptr;
    if (objective_panel && !(holder && holder->object().get_component<engine::Text>()))
        faults.push_back("'objective_panel' has no text element at child 1");

    const std::tuple<const char*, const Objects*, int> forms[] = {{"shoot_player", &shoot_player, 3},
                                                                  {"car_player", &car_player, 2},
                                                                  {"drown_player", &drown_player, 2}};
    for (const auto& [name, form, needed] : forms)
        for (int i = 0; i < needed; ++i)
            if (!entry(*form, i)) faults.push_back(fmt::format("'{}' has no entry {}", name, i));
    for (int i = 0; i < 2; ++i) {
        SceneObject* a = entry(animation_object, i);
        if (!a || !a->get_component<engine::Animator>())
            faults.push_back(fmt::format("'animation_object' entry {} has no animator", i));
    }
    const int start_form = static_cast<int>(my_start_player);
    if (start_form < 0 || start_form > 2)
        faults.push_back(fmt::format("'my_start_player' {} is not a form", start_form));
    if (!level_has_entries(0)) faults.push_back("level 0 has no entry in " + arrays_without(0));
    for (size_t i = 0; i < EV.size(); ++i)
        if (EV[i].HealthKitToPic > 0 && (kit_spots(static_cast<int32_t>(i)).empty() || !healthKit)) {
            faults.push_back(
                fmt::format("level {} asks for health kits but 'HealthKitPos' or 'healthKit' is empty", i));
            break;
        }
    return faults;
}

// The strings are the spellings used in scene data.
ENGINE_ENUM(GamePlayManager::first_start_player, "first_start_player",
            {{"Drown", GamePlayManager::first_start_player::Drown},
             {"shooter", GamePlayManager::first_start_player::shooter},
             {"car_rebort", GamePlayManager::first_start_player::car_rebort}});

namespace {

// The set-up and pause buttons, the three forms and what a switch between them uses.
void describe_play_and_forms(::engine::ComponentBuilder<GamePlayManager>& t) {
    t.field("Pause_btn", &GamePlayManager::Pause_btn).required().doc("pause button, shown when play begins");
    t.field("ui_camera", &GamePlayManager::ui_camera)
        .required()
        .doc("camera of the menu panels: on during set-up, pause and the end panels");
    t.field("is_thirdperson", &GamePlayManager::is_thirdperson).doc("not read");
    t.field("is_kelto_controller", &GamePlayManager::is_kelto_controller).doc("the car form is available");
    t.field("is_dron_controller", &GamePlayManager::is_dron_controller).doc("the flying form is available");
    t.field("cons", &GamePlayManager::cons).doc("the humanoid's on-screen controls (may be empty)");
    t.field("my_start_player", &GamePlayManager::my_start_player).doc("the form every level starts in");
    t.field("shoot_player", &GamePlayManager::shoot_player)
        .doc("the humanoid: root, body (carries GunFire), an object on only while it is out, more");
    t.field("car_player", &GamePlayManager::car_player).doc("the car: root, body, more");
    t.field("drown_player", &GamePlayManager::drown_player).doc("the flying form: root, body, more");
    t.field("ui_things", &GamePlayManager::ui_things).doc("not read");
    t.field("current_pos", &GamePlayManager::current_pos).doc("position carried from one form to the next");
    t.field("current_rotation", &GamePlayManager::current_rotation)
        .doc("rotation carried to the next form (code writes its yaw)");
    t.field("car_to_humained_btn", &GamePlayManager::car_to_humained_btn)
        .required()
        .doc("animator of the car-to-humanoid button (triggers play, stop)");
    t.field("humain_to_dron_btn", &GamePlayManager::humain_to_dron_btn)
        .required()
        .doc("animator of the humanoid-to-flying button (triggers play, stop)");
    t.field("animation_object", &GamePlayManager::animation_object)
        .doc("transformation animations: 0 humanoid/flying and flying/car, 1 humanoid/car");
    t.field("animation_parent", &GamePlayManager::animation_parent)
        .required()
        .doc("parent of the transformation animations, placed at the switch point");
    t.field("dron_array", &GamePlayManager::dron_array)
        .doc("per level, shown when a portal level's ground quota is met (may be empty)");
    t.field("play_btn", &GamePlayManager::play_btn).required().doc("start button, shown at set-up");
    t.field("object_btn", &GamePlayManager::object_btn).required().doc("hidden at set-up");
    t.field("iconAd", &GamePlayManager::iconAd).doc("not read");
    t.field("Zindle_Cam", &GamePlayManager::Zindle_Cam).required().doc("camera of the flying form");
}

// Per level: its world, start point, coins, kit spots and objective, and the clock.
void describe_levels(::engine::ComponentBuilder<GamePlayManager>& t) {
    t.field("Level_Number", &GamePlayManager::Level_Number)
        .doc("level being played, read from the saved \"Level\"");
    t.field("Levels", &GamePlayManager::Levels).doc("per level, the root of its enemies and world");
    t.field("Player_Positions", &GamePlayManager::Player_Positions).doc("per level, the start point");
    t.field("Per_Level_Time", &GamePlayManager::Per_Level_Time).doc("per level, not read");
    t.field("Per_Level_Score", &GamePlayManager::Per_Level_Score).doc("per level, coins paid on completion");
    t.field("EnemiesCount", &GamePlayManager::EnemiesCount).doc("per level, not read");
    t.field("HealthKits", &GamePlayManager::HealthKits).doc("per level, not read");
    t.field("HealthKitPos", &GamePlayManager::HealthKitPos).doc("candidate spots for health kits");
    t.field("PostalPos", &GamePlayManager::PostalPos).doc("not read");
    t.field("Pipe_Pos", &GamePlayManager::Pipe_Pos).doc("per level, where a portal sends the flying form");
    t.field("Objective_Texts", &GamePlayManager::Objective_Texts)
        .doc("per level, the objective shown before play");
    t.field("AnimatedRobot", &GamePlayManager::AnimatedRobot).doc("not read");
    t.field("time", &GamePlayManager::time).doc("level clock in seconds, counting up from this start value");
}

// The quota and kill counters, the end panels and the objective panel.
void describe_hud_and_panels(::engine::ComponentBuilder<GamePlayManager>& t) {
    t.field("timeText", &GamePlayManager::timeText).required().doc("shows the clock");
    t.field("total_machine_rebort", &GamePlayManager::total_machine_rebort)
        .required()
        .doc("shows the machine robot quota");
    t.field("total_normal_rebort", &GamePlayManager::total_normal_rebort)
        .required()
        .doc("shows the normal robot quota");
    t.field("total_boss_rebort", &GamePlayManager::total_boss_rebort)
        .required()
        .doc("shows the boss robot quota");
    t.field("total_zindel", &GamePlayManager::total_zindel).required().doc("shows the zindle quota");
    t.field("total_heli", &GamePlayManager::total_heli).required().doc("shows the helicopter quota");
    t.field("killed_machine_rebort", &GamePlayManager::killed_machine_rebort)
        .required()
        .doc("shows the machine robot kills");
    t.field("killed_normal_rebort", &GamePlayManager::killed_normal_rebort)
        .required()
        .doc("shows the normal robot kills");
    t.field("killed_boss_rebort", &GamePlayManager::killed_boss_rebort)
        .required()
        .doc("shows the boss robot kills");
    t.field("killed_zindel", &GamePlayManager::killed_zindel).required().doc("shows the zindle kills");
    t.field("killed_heli", &GamePlayManager::killed_heli).required().doc("shows the helicopter kills");
    t.field("LevelCompelte", &GamePlayManager::LevelCompelte).required().doc("level-complete panel");
    t.field("LevelFail", &GamePlayManager::LevelFail).required().doc("level-failed panel");
    t.field("Reward_text", &GamePlayManager::Reward_text).doc("shows the coins paid on completion");
    t.field("objective_panel", &GamePlayManager::objective_panel)
        .required()
        .doc("objective panel; its child 1 carries the objective text");
    t.field("healthKit", &GamePlayManager::healthKit).doc("template of one health kit, copied at set-up");
}

// Who may pass the portal, and each level's quota record.
void describe_portal_and_quotas(::engine::ComponentBuilder<GamePlayManager>& t) {
    t.field("Zindle_Transform_btn", &GamePlayManager::Zindle_Transform_btn).doc("not read");
    t.field("isPortalLevel", &GamePlayManager::isPortalLevel).doc("the level has a portal");
    t.field("isRobot", &GamePlayManager::isRobot).doc("read by the portal: the robot may pass");
    t.field("isDrone", &GamePlayManager::isDrone).doc("read by the portal: the flying form may pass");
    t.field("EV", &GamePlayManager::EV).doc("per level, the quota record");
    t.field("Level_Kit_Spots", &GamePlayManager::Level_Kit_Spots)
        .doc("per level, an object whose children are its own kit spots (null: HealthKitPos)");
}

// What scenes, buttons and scripts call by name.
void describe_methods(::engine::ComponentBuilder<GamePlayManager>& t) {
    t.method("reset_values", &GamePlayManager::reset_values);
    t.method("set_Values", &GamePlayManager::set_Values);
    t.method("Update_EnmyKilledCOunter", &GamePlayManager::Update_EnmyKilledCOunter);
    t.method("set_total_value", &GamePlayManager::set_total_value);
    t.method("Update_HealthKit_Counter", &GamePlayManager::Update_HealthKit_Counter);
    t.method("CheckLevel_Progression", &GamePlayManager::CheckLevel_Progression);
    t.method("call_level_complete", &GamePlayManager::call_level_complete);
    t.method("Level_Complete", &GamePlayManager::Level_Complete);
    t.method("Level_Fail", &GamePlayManager::Level_Fail);
    t.method("humnaid_to_kelto_car", &GamePlayManager::humnaid_to_kelto_car);
    t.method("back_kelto_car_to_humaid", &GamePlayManager::back_kelto_car_to_humaid);
    t.method("humnaid_to_dron", &GamePlayManager::humnaid_to_dron);
    t.method("back_dron_to_kelto", &GamePlayManager::back_dron_to_kelto);
    t.method("back_dron_to_humain", &GamePlayManager::back_dron_to_humain);
    t.method("off_players", &GamePlayManager::off_players);
    t.method("Assigne_postion", &GamePlayManager::Assigne_postion);
    t.method("start_game", &GamePlayManager::start_game);
    t.method("object_btn_pressed", &GamePlayManager::object_btn_pressed);
    t.method("test", &GamePlayManager::test);
    t.method("CheckPoratal", &GamePlayManager::CheckPoratal);
    t.method("_Pause", &GamePlayManager::Pause);
    t.method("_Resume", &GamePlayManager::Resume);
    t.method("Restart", &GamePlayManager::Restart);
    t.method("Home", &GamePlayManager::Home);
    t.method("Next_Level", &GamePlayManager::Next_Level);
    t.method("show_banner", &GamePlayManager::show_banner);
    t.method("hide_banner", &GamePlayManager::hide_banner);
    t.method("show_intertial", &GamePlayManager::show_intertial);
    t.method("Double_Coins", &GamePlayManager::Double_Coins);
}

}  // namespace

ENGINE_COMPONENT(GamePlayManager, "GamePlayManager") {
    // Fields in the order the scenes and the dump list them.
    describe_play_and_forms(t);
    describe_levels(t);
    describe_hud_and_panels(t);
    describe_portal_and_quotas(t);
    describe_methods(t);
}
