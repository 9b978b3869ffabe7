#include "gameplay/FocusPause.h"

#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "engine/ui/ui.h"
#include "gameplay/GamePlayManager.h"

void FocusPause::update() {
    const bool focused = engine().app().focused;
    const bool lost = was_focused_ && !focused;
    was_focused_ = focused;
    if (!lost) return;
    GamePlayManager* gm = GamePlayManager::GM.get();
    engine::SceneObject* button = gm ? gm->Pause_btn.get() : nullptr;
    // The button is out only while a level is being played.
    if (!button || !button->active_in_hierarchy() || !gm->attempt_running()) return;
    // Already paused (the panels' camera is up): pausing again would ask for a second interstitial.
    if (engine::SceneObject* panels = gm->ui_camera.get(); panels && panels->active_in_hierarchy()) return;
    if (auto* b = button->get_component<engine::Button>(); b && b->is_live() && b->interactable) b->click();
}

ENGINE_COMPONENT(FocusPause, "FocusPause") {}
