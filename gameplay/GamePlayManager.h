#pragma once
// The gameplay controller: sets a level up from its per-level data, runs the level clock and the
// kill read-outs, switches the robot between its three forms and ends the attempt in completion or
// failure. Every other gameplay component reaches it through the static GM.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui.h"
#include "gameplay/EnemiValues.h"

class GamePlayManager : public engine::Behaviour {
  public:
    using ObjectRef = engine::Ref<engine::SceneObject>;
    using Objects = std::vector<ObjectRef>;
    using Points = std::vector<engine::Ref<engine::Transform>>;
    using TextRef = engine::Ref<engine::Text>;

    enum class first_start_player { Drown = 0, shooter = 1, car_rebort = 2 };

    ObjectRef Pause_btn;
    ObjectRef ui_camera;
    bool is_thirdperson = false;
    bool is_kelto_controller = false;
    bool is_dron_controller = false;
    ObjectRef cons;  // may be empty
    first_start_player my_start_player = first_start_player::Drown;
    // Entry 0 is the form's root, entry 1 its body; the humanoid's entry 2 is on only while it is out.
    Objects shoot_player;
    Objects car_player;
    Objects drown_player;
    Objects ui_things;
    engine::Vec3 current_pos{0, 0, 0};
    engine::Vec3 current_rotation{0, 0, 0};  // code writes only the yaw
    engine::Ref<engine::Animator> car_to_humained_btn;
    engine::Ref<engine::Animator> humain_to_dron_btn;
    // Entry 0 plays humanoid to flying and flying to car; entry 1 the two between humanoid and car.
    Objects animation_object;
    ObjectRef animation_parent;

    static engine::Ref<GamePlayManager> GM;

    Objects dron_array;  // per level; entries may be empty
    ObjectRef play_btn;
    ObjectRef object_btn;
    ObjectRef iconAd;
    ObjectRef Zindle_Cam;
    int32_t Level_Number = 0;
    Objects Levels;
    Objects Player_Positions;
    std::vector<int32_t> Per_Level_Time;
    std::vector<int32_t> Per_Level_Score;
    std::vector<int32_t> EnemiesCount;
    std::vector<int32_t> HealthKits;
    Points HealthKitPos;  // shared by the levels without spots of their own
    Points PostalPos;
    Points Pipe_Pos;
    std::vector<std::string> Objective_Texts;
    ObjectRef AnimatedRobot;
    float time = 0;
    TextRef timeText;
    TextRef total_machine_rebort, total_normal_rebort, total_boss_rebort, total_zindel, total_heli;
    TextRef killed_machine_rebort, killed_normal_rebort, killed_boss_rebort, killed_zindel, killed_heli;
    ObjectRef LevelCompelte;
    ObjectRef LevelFail;
    TextRef Reward_text;        // optional: the complete panel's line with the coins paid
    ObjectRef objective_panel;  // child 1 carries the objective text
    ObjectRef healthKit;
    engine::Ref<engine::Button> Zindle_Transform_btn;
    TextRef Obj_text;  // found at set-up; the portal writes its warnings here too
    bool isPortalLevel = false;
    bool isRobot = false;
    bool isDrone = false;
    std::vector<EnemiValues> EV;  // per level
    Objects Level_Kit_Spots;      // per level, optional: an object whose children are its own kit spots

    void awake() override;
    void on_enable() override;
    void start() override;
    void update() override;

    void reset_values();
    void set_Values();

    // The level loop and its outcome.
    void Update_EnmyKilledCOunter();
    void set_total_value();
    void Update_HealthKit_Counter();
    void CheckLevel_Progression();
    void call_level_complete();
    void Level_Complete();
    void Level_Fail();
    // The fail panel's hint: what happened to the form that was out, and what helps.
    std::string fail_hint() const { return fail_hint_; }
    // A failure that is not a form running out of health (a fall) names its own cause first.
    void Level_Fail_Because(const std::string& what);

    // Form switching and the buttons around it.
    void humnaid_to_kelto_car();
    void back_kelto_car_to_humaid();
    void humnaid_to_dron();
    void back_dron_to_kelto();
    void back_dron_to_humain();
    void off_players();
    void Assigne_postion();
    void start_game();
    void object_btn_pressed();
    // A restart from a portal's checkpoint: the Zindle comes out at once where the form that is out
    // stands, and the portal's notification counts as given.
    void come_out_flying();
    void portal_notified() { isNotified = true; }
    // Seconds of play since START in this attempt; a restart from the portal carries the failed try's on,
    // so the time the stars count is the whole level's.
    float play_seconds() const { return time - started_at_; }
    void carry_play_seconds(float seconds) { started_at_ -= seconds; }
    void test();
    void CheckPoratal();

    // Pause and navigation buttons. The scenes and the driver call the first two as "_Pause" and
    // "_Resume".
    void Pause();
    void Resume();
    // The body (entry 1) of the form that is out and shown, or null while none is (during a
    // transformation, or at the end of a level).
    engine::SceneObject* body_out() const;
    // No completion or failure has begun in this attempt.
    bool attempt_running() const { return outcome_ == Outcome::none; }
    void Restart();
    void Home();
    // The complete panel's "Next": the following level when it is open, else the menu.
    void Next_Level();

    // Ad hooks; each does nothing while no mediation runs.
    void show_banner();
    void hide_banner();
    void show_intertial();
    // The complete panel's offer: a rewarded video that pays the level's coins once more, once per
    // completion; its button shows only while a video is ready.
    void Double_Coins();
    bool double_offer_open() const { return double_owed_ > 0; }

    // What the scene leaves out that the controller needs (unset references, short per-level data),
    // one text each; logged when the controller wakes and reported by the scene checker.
    std::vector<std::string> scene_faults() const;

  private:
    enum class Outcome { none, completion_pending, completing, failure };
    // The form that comes out once a switch's animation has played through; from the car or the flying
    // form, the car only says where it came from for the hint of its way back.
    enum class Handover { car_from_humanoid, humanoid, flyer, car_from_flyer };
    enum class Form { humanoid, car, flyer };
    struct SwitchPlan;

    void switch_form(const SwitchPlan& plan);
    // The form's objects on, its body the one followed; the humanoid's body is put at `at`.
    void come_out(Handover handover, const engine::Vec3& at);
    engine::SceneObject* body_of(Form form) const;

    void screen_setup();
    void PreLoad();
    void HealthKitSpwan();
    void enter_level(int32_t level);
    void Timer();
    engine::Routine Compelet();
    engine::Routine fail();
    void transformation_watch();
    void retarget_enemies();
    void follow_form_flags();
    bool humanoid_check() const;
    bool humanoid_is_out() const;
    void scale_humanoid(const engine::Vec3& scale);
    void show_humanoid();
    void run_weapon_activation(engine::SceneObject* body);
    void play_animation(engine::SceneObject* o);
    void place(engine::SceneObject* body, const engine::Vec3& position) const;
    engine::Vec3 lifted() const;
    bool level_has_entries(int32_t level) const;
    // The per-level arrays that have no entry for `level`, by name.
    std::string arrays_without(int32_t level) const;
    void report_scene_faults() const;
    Points kit_spots(int32_t level) const;

    bool is_shoot_player_active = false;
    [[maybe_unused]] bool is_temp = true;
    bool is_shoot_player = false;
    bool is_rebort_Car_active = false;
    bool is_start_animation = false;
    Handover handover_ = Handover::car_from_humanoid;
    bool timerFlag = true;
    bool isLevelComplete = false;
    [[maybe_unused]] bool isHealthKitCheck = false;
    bool isNotified = false;
    bool isPoratlOn = false;
    ObjectRef current_obj;

    // One outcome per attempt, and each runs once.
    Outcome outcome_ = Outcome::none;
    std::string fail_hint_;
    // Kits are placed once per scene load, not on every set-up.
    bool kits_placed_ = false;
    bool level_warned_ = false;
    // The clock when START was pressed, and the time and health the level ended with: its stars.
    float started_at_ = 0;
    float finish_seconds_ = 0;
    float finish_health_ = 0;
    void note_finish();

    void on_destroy() override;
    void on_reward(int screen);
    void follow_double_offer();
    int double_screen_ = -1;  // the offer's ad screen, "LevelComplete"
    int reward_listener_ = -1;
    int32_t double_owed_ = 0;  // coins the offer still pays; 0 once paid or when none is offered
    engine::Ref<engine::SceneObject> double_btn_;
};
