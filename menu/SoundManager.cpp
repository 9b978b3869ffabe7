#include "menu/SoundManager.h"

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/registry.h"
#include "gameplay/GameManager_1.h"

ENGINE_COMPONENT(SoundManager, "SoundManager") {
    t.field("ClickSound", &SoundManager::ClickSound)
        .doc("clip played when any button is clicked, while the sound switch is on");
    t.method("PlayClickSound", &SoundManager::PlayClickSound);
}

void SoundManager::start() {
    if (!sm_) sm_ = this;
    // Only the registered player is kept: the copy each later menu visit brings goes away with its
    // scene instead of piling up for the rest of the run.
    if (sm_ == this) engine().keep_across_loads(object());
    AS = get_component<engine::AudioSource>();
    // The game's sounds are silent while a full-screen ad is on screen.
    auto* mediation = Quillon::QuillonAdsMediation::Instance();
    if (sm_ != this || !mediation || adEvents) return;
    engine::Ref<SoundManager> self(this);
    adEvents = mediation->AddAdEventListener([self](const Quillon::AdEventInfo& e) {
        if (!self) return;
        auto& audio = self->engine().module<engine::AudioSystem>();
        if (e.type == Quillon::AdEventType::Shown)
            audio.pause_all();
        else if (e.type == Quillon::AdEventType::Closed || e.type == Quillon::AdEventType::ShowFailed)
            audio.resume_all();
    });
}

void SoundManager::on_destroy() {
    if (auto* mediation = Quillon::QuillonAdsMediation::Instance(); mediation && adEvents)
        mediation->RemoveAdEventListener(adEvents);
}

void SoundManager::PlayClickSound() {
    if (GameManager_1::Sound_value <= 0.0f) return;
    if (AS && ClickSound) AS->play_one_shot(ClickSound, 1.0f);
}
