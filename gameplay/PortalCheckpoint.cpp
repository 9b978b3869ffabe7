/*
 * Carries a failed attempt's progress across a reload of the scene. passed marks the record while
 * the level is played, update notes the play time, and Restart_At_Portal stores the kills and the
 * paths of the surviving units before asking for the restart. After the reload, start accepts the
 * record only if it is pending for this level, and update waits for play to begin before calling
 * restore. The state they share is one static Record, which outlives the component.
 */
#include "gameplay/PortalCheckpoint.h"

#include <algorithm>

#include "combat/enemies/AI_Contoller.h"
#include "combat/pickups/Dron_Portal.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager.h"
#include "gameplay/GamePlayManager.h"

using engine::SceneObject;

namespace {

SceneObject* level_root(const GamePlayManager& gm) {
    const int32_t n = gm.Level_Number;
    return n >= 0 && n < static_cast<int32_t>(gm.Levels.size()) ? gm.Levels[static_cast<size_t>(n)].get()
                                                                : nullptr;
}

// Climbs the parents, and counts an object as under itself.
bool under(const SceneObject& o, const SceneObject& root) {
    for (const engine::Transform* t = &o.transform(); t; t = t->parent())
        if (&t->object() == &root) return true;
    return false;
}

// Saving and restoring match by position, so the order must be the same on both sides; pointers
// let one list serve for reading and writing.
std::array<int32_t*, 5> kill_counters() {
    return {&GameManager::killed_machine_rebort, &GameManager::killed_normal_rebort,
            &GameManager::killed_boss_rebort, &GameManager::killed_zindel, &GameManager::killed_heli};
}

}  // namespace

PortalCheckpoint::Record& PortalCheckpoint::record() {
    static Record r;
    return r;
}

void PortalCheckpoint::passed(int32_t level) {
    Record& r = record();
    r.level = level;
    r.passed = true;
}

bool PortalCheckpoint::held() {
    const GamePlayManager* gm = GamePlayManager::GM.get();
    const Record& r = record();
    return gm && r.passed && r.level == gm->Level_Number;
}

void PortalCheckpoint::start() {
    Record& r = record();
    const GamePlayManager* gm = GamePlayManager::GM.get();
    // A fresh attempt of any other kind starts with no checkpoint.
    if (!r.pending || !gm || r.level != gm->Level_Number) r = Record{};
    restoring_ = r.pending;
    if (button) button->set_active(false);
}

// The play time is recorded only while no restart is pending: after the reload the new attempt's
// clock would overwrite the seconds that restore is to carry over.
void PortalCheckpoint::update() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm) return;
    if (button) {
        const bool on = held() && !gm->attempt_running();
        if (button->active_self() != on) button->set_active(on);
    }
    // Until the failure: the seconds on the fail panel are no play.
    if (held() && gm->attempt_running() && !record().pending) record().seconds = gm->play_seconds();
    // Play has begun (START pressed) and the start form is out: the restart from the portal applies.
    if (record().pending && gm->attempt_running() && level_root(*gm) &&
        level_root(*gm)->active_in_hierarchy() && gm->body_out())
        restore();
}

// A restart from the portal left before START (home, or the level restarted) is not kept for later.
void PortalCheckpoint::on_destroy() {
    if (restoring_ && record().pending) record() = Record{};
}

void PortalCheckpoint::Restart_At_Portal() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    if (!gm || !held()) return;
    Record& r = record();
    const auto counters = kill_counters();
    for (size_t i = 0; i < counters.size(); ++i) r.killed[i] = *counters[i];
    r.died = GameManager::EnemyDied;
    r.alive.clear();
    // Units are noted by path because pointers to them do not outlast the reload.
    if (SceneObject* root = level_root(*gm))
        for (AI_Contoller* unit : engine().find_objects_of_type<AI_Contoller>(true))
            if (!unit->isDiead && under(unit->object(), *root)) r.alive.push_back(unit->object().path());
    // Set before Restart, because start drops a record that is not pending.
    r.pending = true;
    gm->Restart();
}

void PortalCheckpoint::restore() {
    GamePlayManager* gm = GamePlayManager::GM.get();
    Record& r = record();
    // Cleared first, so update does not restore again in the next frame.
    r.pending = false;
    SceneObject* root = level_root(*gm);
    // The units killed before stay dead.
    for (AI_Contoller* unit : engine().find_objects_of_type<AI_Contoller>(true))
        if (under(unit->object(), *root) &&
            std::find(r.alive.begin(), r.alive.end(), unit->object().path()) == r.alive.end()) {
            unit->object().set_active(false);
            engine().destroy(unit->object());
        }
    // Written before Update_EnmyKilledCOunter is called, so that call meets the restored totals.
    const auto counters = kill_counters();
    for (size_t i = 0; i < counters.size(); ++i) *counters[i] = r.killed[i];
    GameManager::EnemyDied = r.died;
    gm->Update_EnmyKilledCOunter();
    gm->carry_play_seconds(r.seconds);
    gm->come_out_flying();
    gm->portal_notified();
    Dron_Portal* portal = nullptr;
    for (Dron_Portal* p : engine().find_objects_of_type<Dron_Portal>())
        if (under(p->object(), *root)) portal = p;
    // Asked for after come_out_flying, since the form that is out may have changed; without a
    // portal or a body the kills and the time are still restored.
    SceneObject* flyer = gm->body_out();
    if (portal && flyer) portal->pass(*flyer);
    // Keeps held() true for the new attempt even when no portal was found here.
    r.passed = true;
    engine::log_message("Level " + std::to_string(gm->Level_Number) + " restarted from the portal");
}

ENGINE_COMPONENT(PortalCheckpoint, "PortalCheckpoint") {
    t.field("button", &PortalCheckpoint::button)
        .doc("the fail panel's button that restarts from the portal, shown once the Zindle has passed it");
    t.method("Restart_At_Portal", &PortalCheckpoint::Restart_At_Portal);
}
