#pragma once
// Teaching by doing: short prompts over play, each waiting for the player to do what it says (drive,
// fire, each switch, the Zindle's landing height, a health kit, the portal), then gone for good. A prompt
// is a child of this object named after its lesson; every lesson done is saved, so a retried level goes
// on where the last try stopped, and the skip button saves them all. The texts follow the input in use:
// key names while the keyboard or a controller was used last, the on-screen buttons after a touch.
// Prompts never pause or block play.
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui/ui.h"

class GamePlayManager;

class Tutorial : public engine::Behaviour {
  public:
    enum class Lesson { move, fire, to_robot, to_zindle, landing, to_car, health_kit, portal };

    engine::Ref<engine::SceneObject> skip;  // the skip button, shown with a prompt
    float gap_seconds = 0.8f;               // between one prompt going and the next showing
    float move_metres = 6;                  // how far the robot moves before the first prompt goes
    float fire_seconds = 0.5f;              // how long the fire button is held before the fire prompt goes
    float notice_seconds = 5;               // how long "the portal is open" shows on every portal level

    void start() override;
    void update() override;
    // Every lesson left counts as done: the skip button.
    void Skip();

    // The saved key that says a lesson is done.
    static const char* saved_key(Lesson lesson);
    static const std::vector<Lesson>& lessons();
    // A lesson's prompt for the form and state of play: `touch` for the on-screen buttons' words, `height`
    // the Zindle's height and `landing_height` the height below which it may turn back.
    static std::string prompt_text(Lesson lesson, bool touch, bool zindle_out, float height,
                                   float landing_height);
    // The name of the prompt shown now, or "" when none is.
    std::string showing() const;

  private:
    bool done(Lesson lesson) const;
    void finish(Lesson lesson);
    // The first lesson not done that may show now; false when none may.
    bool current(const GamePlayManager& gm, Lesson& out) const;
    bool lesson_done_now(const GamePlayManager& gm, Lesson lesson, engine::SceneObject* body, float dt);
    void show(engine::SceneObject* prompt);
    engine::SceneObject* prompt_of(const std::string& name) const;

    engine::SceneObject* shown_ = nullptr;
    bool have_lesson_ = false;
    Lesson lesson_ = Lesson::move;
    float gap_left_ = 0;
    // What the running lesson measures from.
    const engine::SceneObject* origin_body_ = nullptr;
    engine::Vec3 origin_{0, 0, 0};
    float fired_ = 0;
    long hits_at_start_ = 0;
    int32_t kits_at_start_ = 0;
    bool was_zindle_ = false;
    // The portal-open notice: seconds left, and whether this attempt has shown it.
    float notice_left_ = 0;
    bool notice_given_ = false;
};
