/*
 * Reads the share texts once in awake(), then each shareText() call plays the click sound and
 * sends them in an Android send intent. A missing sound only logs a warning, and the share goes
 * on.
 */
#include "menu/ShareApp.h"

#include "engine/audio/audio.h"
#include "engine/core/app_services.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "menu/BuildSettings.h"

ENGINE_COMPONENT(ShareApp, "ShareApp") {
    t.method("shareText", &ShareApp::shareText);
}

namespace {

// The phone's constants, by their values.
constexpr const char* ACTION_SEND = "android.intent.action.SEND";
// Receiving apps look the extras up by these exact strings, so they have to match Android's own.
constexpr const char* EXTRA_SUBJECT = "android.intent.extra.SUBJECT";
constexpr const char* EXTRA_TEXT = "android.intent.extra.TEXT";

}  // namespace

void ShareApp::awake() {
    const menu::BuildSettings settings = menu::BuildSettings::load();
    subject = settings.share_subject;
    body = settings.share_body;
}

void ShareApp::shareText() {
    engine::SceneObject* click = engine().find("ClickSound");
    engine::AudioSource* source = click ? click->get_component<engine::AudioSource>() : nullptr;
    if (source)
        source->play();
    else
        engine::log_warning("ShareApp: no \"ClickSound\" object with an audio source to play");

    engine::Intent intent;
    intent.class_name = "android.content.Intent";
    intent.action = ACTION_SEND;
    // Android uses the type to offer the apps that accept plain text.
    intent.type = "text/plain";
    intent.extras[EXTRA_SUBJECT] = subject;
    intent.extras[EXTRA_TEXT] = body;
    engine().app().start_activity(intent);
}
