/*
 * Picks one unfinished lesson per frame, measures whether the player has done it, and shows its
 * prompt or the portal notice. The lesson table gives the order, the saved keys say what is done,
 * and the counters belong to the lesson now running and are reset when it comes up. A finished
 * lesson is saved and followed by a short gap without a lesson prompt. All showing and hiding of
 * prompts after the start goes through show, which keeps shown_ in step with the scene.
 */
#include "gameplay/Tutorial.h"

#include <fmt/format.h>

#include <cmath>

#include "combat/pickups/Dron_Portal.h"
#include "combat/weapon/GunFire.h"
#include "combat/weapon/OnPlayerProjectileHit.h"
#include "engine/core/registry.h"
#include "engine/input/input.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"

using engine::SceneObject;

namespace {

struct LessonInfo {
    Tutorial::Lesson lesson;
    const char* prompt;   // the name of its prompt under the tutorial's object
    const char* key;      // saved as 1 once done
    bool after_previous;  // waits for the lesson before it; the portal's comes whenever a portal opens
};

// Row order is teaching order, because current walks the table from the top. The prompt must match
// the name of a child object, since prompt_of looks it up by name. Changing a key makes players
// who finished that lesson meet it again.
const LessonInfo kLessons[] = {
    {Tutorial::Lesson::move, "Move", "TutorialMove", true},
    {Tutorial::Lesson::fire, "Fire", "TutorialFire", true},
    {Tutorial::Lesson::to_robot, "ToRobot", "TutorialToRobot", true},
    {Tutorial::Lesson::to_zindle, "ToZindle", "TutorialToZindle", true},
    {Tutorial::Lesson::landing, "Landing", "TutorialLanding", true},
    {Tutorial::Lesson::to_car, "ToCar", "TutorialToCar", true},
    {Tutorial::Lesson::health_kit, "HealthKit", "TutorialHealthKit", true},
    {Tutorial::Lesson::portal, "Portal", "TutorialPortal", false},
};

// Each Lesson value has a row, so the fallback to the first row is for a value without one. A new
// lesson left out of the table would share the move lesson's key and prompt.
const LessonInfo& info(Tutorial::Lesson lesson) {
    for (const LessonInfo& l : kLessons)
        if (l.lesson == lesson) return l;
    return kLessons[0];
}

constexpr const char* kNotice = "PortalOpen";

// An index outside the list gives null, so callers can ask for a level or a form without checking
// sizes. The index is signed, so a negative one is caught here before the cast to size_t.
SceneObject* entry(const GamePlayManager::Objects& list, int64_t i) {
    return i >= 0 && i < static_cast<int64_t>(list.size()) ? list[static_cast<size_t>(i)].get() : nullptr;
}

bool shown(const SceneObject* o) {
    return o && o->active_in_hierarchy();
}

// "[Ctrl]" for an action's key, or nothing when it has none.
std::string key(const char* action) {
    // The label carries its own leading space, so it can follow a word directly: "FIRE" and "
    // [Ctrl]" make "FIRE [Ctrl]", and an action without a key leaves just "FIRE".
    const std::string k = engine::Input::action_label(action);
    return k.empty() ? "" : " [" + k + "]";
}

// The portal counts as open while this level's entry in dron_array is active in the scene. A level
// with no entry has no open portal.
bool portal_open(const GamePlayManager& gm) {
    return shown(entry(gm.dron_array, gm.Level_Number));
}

}  // namespace

const std::vector<Tutorial::Lesson>& Tutorial::lessons() {
    // Built from the table on the first call and kept, so the list and the table cannot drift
    // apart.
    static const std::vector<Lesson> all = [] {
        std::vector<Lesson> v;
        for (const LessonInfo& l : kLessons) v.push_back(l.lesson);
        return v;
    }();
    return all;
}

const char* Tutorial::saved_key(Lesson lesson) {
    return info(lesson).key;
}

std::string Tutorial::prompt_text(Lesson lesson, bool touch, bool zindle_out, float height,
                                  float landing_height) {
    switch (lesson) {
        case Lesson::move:
            if (touch) return "Put your left thumb down anywhere on the left half and push to move";
            if (zindle_out) return "Fly with W and S, slide with A and D, turn with Q and E";
            return "Drive with W and S, steer with A and D";
        case Lesson::fire:
            return fmt::format(
                "Hold FIRE{} to shoot: the gun aims itself at the nearest enemy\n(the red squares on the "
                "radar, top left)",
                touch ? "" : key("Fire"));
        case Lesson::to_robot:
            return fmt::format("{} ROBOT{} to stand up as the robot", touch ? "Tap" : "Press",
                               touch ? "" : key("ToHumanoid"));
        case Lesson::to_zindle:
            return fmt::format("{} ZINDLE{} to take off as the Zindle, the flying form",
                               touch ? "Tap" : "Press", touch ? "" : key("ToZindle"));
        case Lesson::landing: {
            // The shown height is rounded and does not go below 0, while the choice of text uses
            // the exact height. At 8.7 with a limit of 9 the player reads "at 9 m, below 9 m" and
            // may land.
            const int h = static_cast<int>(std::lround(std::fmax(0.0f, height)));
            const int limit = static_cast<int>(std::lround(landing_height));
            if (height >= landing_height)
                return fmt::format(
                    "You fly at {} m: the Zindle turns back only below {} m\n{} to sink, then ROBOT{}", h,
                    limit, touch ? "Hold DOWN" : "Hold" + key("Sink"), touch ? "" : key("ToHumanoid"));
            return fmt::format(
                "You fly at {} m, below {} m: the Zindle may turn back here\n{} ROBOT{} or CAR{} to land "
                "(climb with {})",
                h, limit, touch ? "Tap" : "Press", touch ? "" : key("ToHumanoid"), touch ? "" : key("ToCar"),
                touch ? "UP" : key("Climb").substr(1));
        }
        case Lesson::to_car:
            return fmt::format("{} CAR{} to drive again: the car is the quickest on the ground",
                               touch ? "Tap" : "Press", touch ? "" : key("ToCar"));
        case Lesson::health_kit:
            return "Each form has its own health (bottom left): when one runs low, switch, or\nrun over a "
                   "green-cross kit (green on the radar) to repair the form you are in";
        case Lesson::portal:
            if (zindle_out) return "The portal is open: fly into the cyan light (cyan on the radar)";
            return fmt::format(
                "The portal is open: only the Zindle passes\n{} ZINDLE{} and fly into the cyan light",
                touch ? "Tap" : "Press", touch ? "" : key("ToZindle"));
    }
    return "";
}

void Tutorial::start() {
    // Every child is hidden first, whatever state the scene left it in, because show later
    // switches off only the prompt held in shown_.
    for (engine::Transform* c : transform().children()) c->object().set_active(false);
    shown_ = nullptr;
    kits_at_start_ = GameManager::healthKitPicked;
    hits_at_start_ = player_hits_on_enemies();
}

bool Tutorial::done(Lesson lesson) const {
    return engine().prefs().get_int(saved_key(lesson)) == 1;
}

// Clearing have_lesson_ makes the next update treat the lesson it finds as new and reset the
// counters. The gap holds back only the prompt: the next lesson is already being measured while it
// runs.
void Tutorial::finish(Lesson lesson) {
    engine().prefs().set_int(saved_key(lesson), 1);
    have_lesson_ = false;
    gap_left_ = gap_seconds;
}

// The portal lesson is saved as done too. The portal notice is not a lesson, so it can still
// appear afterwards.
void Tutorial::Skip() {
    for (const LessonInfo& l : kLessons) engine().prefs().set_int(l.key, 1);
    have_lesson_ = false;
    show(nullptr);
}

std::string Tutorial::showing() const {
    return shown_ ? shown_->name : "";
}

SceneObject* Tutorial::prompt_of(const std::string& name) const {
    engine::Transform* t = transform().find(name);
    return t ? &t->object() : nullptr;
}

void Tutorial::show(SceneObject* prompt) {
    // update calls this every frame, so an unchanged prompt ends here with no scene changes.
    if (prompt == shown_) return;
    if (shown_) shown_->set_active(false);
    shown_ = prompt;
    if (shown_) shown_->set_active(true);
    // The skip button goes with the lessons, not with the notice.
    if (SceneObject* s = skip.get()) {
        const bool on = shown_ && shown_->name != kNotice;
        if (s->active_self() != on) s->set_active(on);
    }
}

// Returns the first unfinished lesson in table order: with move and fire saved, that is to_robot.
// The portal lesson also needs an open portal, so when it is the last one left and the portal is
// shut, the result is false and out is not written.
bool Tutorial::current(const GamePlayManager& gm, Lesson& out) const {
    bool previous_done = true;
    for (const LessonInfo& l : kLessons) {
        const bool is_done = done(l.lesson);
        if (!is_done && (!l.after_previous || previous_done)) {
            const bool may_show = l.lesson != Lesson::portal || portal_open(gm);
            if (may_show) {
                out = l.lesson;
                return true;
            }
        }
        if (l.after_previous) previous_done = previous_done && is_done;
    }
    return false;
}

bool Tutorial::lesson_done_now(const GamePlayManager& gm, Lesson lesson, SceneObject* body, float dt) {
    const bool zindle = body && body == entry(gm.drown_player, 1);
    switch (lesson) {
        case Lesson::move:
            if (!body) return false;
            // The starting point is taken again when the player changes form, so distances of
            // different bodies do not mix. Only x and z count, in a straight line from that point:
            // 5 along x and 4 along z make about 6.4 metres, enough for the default of 6, while
            // climbing adds nothing.
            if (body != origin_body_) {
                origin_body_ = body;
                origin_ = body->transform().position();
            }
            return std::hypot(body->transform().position().x - origin_.x,
                              body->transform().position().z - origin_.z) >= move_metres;
        case Lesson::fire: {
            const GunFire* gun = body ? body->get_component<GunFire>() : nullptr;
            // Separate bursts add up, because fired_ is not cleared when the gun stops: two bursts
            // of 0.3 seconds pass the default of 0.5. Any change in the hit count since the lesson
            // came up finishes it as well.
            if (gun && gun->isFiring) fired_ += dt;
            return fired_ >= fire_seconds || player_hits_on_enemies() != hits_at_start_;
        }
        case Lesson::to_robot:
            // This asks which form is out, not whether a switch happened, so a player already in
            // the robot form passes at once. The Zindle and car lessons work the same way.
            return body && body == entry(gm.shoot_player, 1);
        case Lesson::to_zindle:
            return zindle;
        case Lesson::landing:
            // Done once the Zindle has turned back into another form.
            if (zindle) was_zindle_ = true;
            // This needs two moments: one with the Zindle out, which sets was_zindle_, and a later
            // one with another form out. A moment with no body does not count as a landing.
            return was_zindle_ && body && !zindle;
        case Lesson::to_car:
            return body && body == entry(gm.car_player, 1);
        case Lesson::health_kit:
            return GameManager::healthKitPicked != kits_at_start_;
        case Lesson::portal:
            // current offers this lesson only while the portal is open, so finding no Dron_Portal
            // is not mistaken for success before one has opened.
            return engine().find_objects_of_type<Dron_Portal>().empty();
    }
    return false;
}

void Tutorial::update() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    const float dt = engine::Time::delta();
    // Only over play: not before START, during a pause or once the attempt is over.
    const bool playing = gm && gm->attempt_running() && shown(entry(gm->Levels, gm->Level_Number)) &&
                         !shown(gm->ui_camera.get());
    // Outside play the prompt is hidden but the lesson, its counters, the gap and the notice time
    // stay as they are, so they carry on from the same point when play resumes.
    if (!playing) {
        show(nullptr);
        return;
    }
    SceneObject* body = gm->body_out();

    Lesson lesson{};
    const bool any = current(*gm, lesson);
    if (any && (!have_lesson_ || lesson != lesson_)) {
        // A lesson measures from when it comes up.
        have_lesson_ = true;
        lesson_ = lesson;
        origin_body_ = nullptr;
        fired_ = 0;
        // Fresh starting counts keep a hit or a health kit from an earlier lesson from finishing
        // this one at once.
        hits_at_start_ = player_hits_on_enemies();
        kits_at_start_ = GameManager::healthKitPicked;
        was_zindle_ = false;
    }
    // This comes before the prompt is chosen, so a lesson already met on the frame it comes up is
    // saved without its prompt being shown.
    if (any && lesson_done_now(*gm, lesson, body, dt)) finish(lesson);

    if (portal_open(*gm) && !notice_given_) {
        notice_given_ = true;
        notice_left_ = notice_seconds;
    }
    // The time runs down even while a lesson's prompt holds the place, so the notice can end
    // without having been seen.
    notice_left_ = std::fmax(0.0f, notice_left_ - dt);

    SceneObject* want = nullptr;
    if (gap_left_ > 0) {
        gap_left_ -= dt;
    } else if (have_lesson_) {
        want = prompt_of(info(lesson_).prompt);
    }
    // The notice fills in when no lesson prompt is wanted, also during the gap. It stays away
    // during the portal lesson, whose own prompt already says that the portal is open.
    if (!want && notice_left_ > 0 && !(have_lesson_ && lesson_ == Lesson::portal)) want = prompt_of(kNotice);
    show(want);

    // The words depend on the height, the form and the input in use, so they are written again
    // every frame. Comparing the name keeps the lesson's words out of the notice when that is what
    // shows.
    if (shown_ && have_lesson_ && shown_->name == info(lesson_).prompt)
        if (auto* text = shown_->get_component<engine::Text>()) {
            const bool zindle = body && body == entry(gm->drown_player, 1);
            const GunFire* flyer_gun =
                entry(gm->drown_player, 1) ? entry(gm->drown_player, 1)->get_component<GunFire>() : nullptr;
            // Outside the Zindle the height is passed as 0, so with the fallback limit of 9 the
            // landing lesson reads "at 0 m, below 9 m".
            text->text = prompt_text(lesson_, engine::Input::touch_in_use(), zindle,
                                     zindle ? body->transform().position().y : 0,
                                     flyer_gun ? flyer_gun->drn_height : 9);
        }
}

ENGINE_COMPONENT(Tutorial, "Tutorial") {
    t.field("skip", &Tutorial::skip).doc("the skip button, shown with a lesson's prompt");
    t.field("gap_seconds", &Tutorial::gap_seconds)
        .doc("seconds between one prompt going and the next showing")
        .min(0);
    t.field("move_metres", &Tutorial::move_metres)
        .doc("metres the robot moves before the first prompt goes")
        .min(0);
    t.field("fire_seconds", &Tutorial::fire_seconds)
        .doc("seconds the fire button is held before the fire prompt goes")
        .min(0);
    t.field("notice_seconds", &Tutorial::notice_seconds)
        .doc("seconds \"the portal is open\" shows when a portal level's ground quota is met")
        .min(0);
    t.method("Skip", &Tutorial::Skip);
}
