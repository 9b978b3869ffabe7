#include "combat/pickups/Dron_Portal.h"

#include "combat/enemies/AI_Contoller.h"
#include "combat/weapon/GunFire.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "gameplay/GamePlayManager.h"
#include "gameplay/GameSounds.h"
#include "gameplay/PortalCheckpoint.h"

void Dron_Portal::on_enable() {
    if (GamePlayManager* gm = GamePlayManager::GM.get()) gm->isPortalLevel = true;
}

void Dron_Portal::on_trigger_enter(engine::Collider& other) {
    GamePlayManager* gm = GamePlayManager::GM.get();
    engine::SceneObject& who = other.object();
    if (!gm || !who.compare_tag("Player")) return;
    if (gm->isDrone) {
        GameSounds::play_at(GameSounds::Cue::portal, transform().position());
        pass(who);
        PortalCheckpoint::passed(gm->Level_Number);
    } else if (gm->isRobot) {
        if (gm->objective_panel) gm->objective_panel->set_active(true);
        if (gm->Obj_text) gm->Obj_text->text = kWarning;
    }
}

void Dron_Portal::pass(engine::SceneObject& who) {
    GamePlayManager* gm = GamePlayManager::GM.get();
    const int32_t level = gm ? gm->Level_Number : -1;
    engine::Transform* exit = gm && level >= 0 && static_cast<size_t>(level) < gm->Pipe_Pos.size()
                                  ? gm->Pipe_Pos[static_cast<size_t>(level)].get()
                                  : nullptr;
    if (exit) {
        who.transform().set_position(exit->position());
        // Facing the new group: whichever way it flew in, it must not come out with them at its back.
        who.transform().set_rotation(exit->rotation());
        if (auto* rb = who.get_component<engine::Rigidbody>()) {
            rb->velocity = engine::Vec3{0, 0, 0};
            rb->angular_velocity = engine::Vec3{0, 0, 0};
        }
    } else {
        engine::log_warning("Dron_Portal: no exit point for level " + std::to_string(level));
    }
    if (NewEnemies) {
        NewEnemies->set_active(true);
        // The new group was not there when the controller last told every unit its target: it aims
        // at the form that came through, or its deaths would never reach that form's target list.
        if (who.get_component<GunFire>())
            for (auto* unit : NewEnemies->get_components_in_children<AI_Contoller>()) unit->check_index(&who);
    }
    if (auto* gun = who.get_component<GunFire>()) gun->Check_Enemi();
    engine().destroy(object());
}

ENGINE_COMPONENT(Dron_Portal, "Dron_Portal") {
    t.needs_tag("Player", "the portal admits only an object tagged \"Player\"");
    t.field("NewEnemies", &Dron_Portal::NewEnemies)
        .doc("shown when the flying form passes: the flyers beyond the portal");
}
