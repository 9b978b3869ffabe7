/*
 * Turns a track's finished laps into saved records and coins. start() seeds the track's best lap
 * from the preferences and subscribes to the finished-lap signal; when it is raised,
 * lap_finished() reads the time from the track, grades it, saves a new best and pays the medal
 * tiers not yet paid. The signal is static and can outlive this component, so on_destroy() has to
 * drop the subscription.
 */
#include "track/RaceTrackSession.h"

#include <fmt/format.h>

#include <algorithm>

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "gameplay/Coins.h"
#include "gameplay/GameManager_1.h"
#include "gameplay/GameSounds.h"

namespace {

// Indexed by medal number, 0 to 3. The empty entry is never printed, because lap_finished()
// returns early on medal 0.
const char* const kMedalNames[] = {"", "Finished", "Silver", "Gold"};

}  // namespace

void RaceTrackSession::start() {
    // The menu's banner would sit over the lap clock.
    if (auto* ads = Quillon::QuillonAdsMediation::Instance()) ads->HideBanner();
    TrackManager* t = track.get();
    if (!t) {
        engine::log_error("RaceTrackSession on '" + object().path() + "': no track");
        return;
    }
    const engine::Prefs& prefs = engine().prefs();
    if (prefs.has_key(kBestLapKey)) {
        const float best = prefs.get_float(kBestLapKey);
        // A damaged value is left for the next good lap to replace.
        if (best > 0 && best < t->bestLapTime) {
            // Seeding the track lets its own comparison hold across visits: with 25.4 saved, a lap
            // of 27 leaves the shown best alone.
            t->bestLapTime = best;
            if (engine::Text* text = t->bestLapTime_UI.get()) text->text = fmt::format("{:.2f} sec", best);
        }
    }
    engine::Ref<RaceTrackSession> self(this);
    // The signal calls a snapshot of its handlers, so one removed during a call can still run;
    // hence the test of self.
    listener_ = TrackManager::onTrackManagerFinished.add([self] {
        if (self) self->lap_finished();
    });
}

void RaceTrackSession::on_destroy() {
    // If start() returned early the id is still 0, which add() never gives to a stored handler, so
    // nothing is removed.
    TrackManager::onTrackManagerFinished.remove(listener_);
    listener_ = 0;
}

int32_t RaceTrackSession::medal_for(float seconds) const {
    // The negated comparison also sends NaN to 0.
    if (!(seconds > 0)) return 0;  // a one-gate track times nothing
    // Gold is tested first because a gold time also meets the silver limit. With the default
    // limits 22 gives 3, 28 gives 2 and 31 gives 1.
    if (seconds <= gold_seconds) return 3;
    if (seconds <= silver_seconds) return 2;
    return 1;
}

// Takes the best medal already paid, not the last lap's, and names the next goal; 0 and 1 both
// point to silver.
std::string RaceTrackSession::medal_text(int32_t medal) const {
    if (medal < 2) return fmt::format("silver under {:.0f} sec", silver_seconds);
    if (medal < 3) return fmt::format("gold under {:.0f} sec", gold_seconds);
    return "gold won";
}

void RaceTrackSession::lap_finished() {
    const TrackManager* t = track.get();
    if (!t) return;
    // Raised before the track keeps its best: the lap just flown is the one timed.
    const float lap = t->lapTime;
    const int32_t medal = medal_for(lap);
    if (medal == 0) return;
    engine::Prefs& prefs = engine().prefs();
    // A missing, zero or negative saved value counts as no best, so any timed lap replaces it.
    const bool best = !prefs.has_key(kBestLapKey) || !(prefs.get_float(kBestLapKey) > 0) ||
                      lap < prefs.get_float(kBestLapKey);
    if (best) prefs.set_float(kBestLapKey, lap);

    // The clamp keeps the loop below inside tiers even if the saved number is out of range.
    const int32_t paid = std::clamp(prefs.get_int(kMedalKey), 0, 3);
    int64_t earned = 0;
    const int32_t tiers[] = {0, lap_coins, silver_coins, gold_coins};
    // Pays every tier skipped on the way up. With the default amounts, a first lap at gold earns
    // 100 + 150 + 250 = 500, and gold after a paid finish earns 150 + 250 = 400.
    for (int32_t m = paid + 1; m <= medal; ++m) earned += std::max(0, tiers[m]);
    std::string line;
    if (medal > paid) {
        prefs.set_int(kMedalKey, medal);
        const int32_t balance = coins::pay(prefs, earned);
        GameSounds::play(GameSounds::Cue::coin);
        line = fmt::format("{} lap, {:.2f} sec: +{} coins   balance {}", kMedalNames[medal], lap, earned,
                           balance);
    } else {
        line = fmt::format("Lap {:.2f} sec{}   {}", lap, best ? ", a new best" : "", medal_text(paid));
    }
    if (engine::Text* text = message.get()) text->text = line;
    engine::log_message("Race track: " + line);
}

void RaceTrackSession::Menu() {
    GameManager_1::is_level = false;
    engine().load_scene("MainMenu");
}

ENGINE_COMPONENT(RaceTrackSession, "RaceTrackSession") {
    t.field("track", &RaceTrackSession::track).doc("the track whose laps it keeps and rewards").required();
    t.field("message", &RaceTrackSession::message).doc("text saying what the last lap earned (may be empty)");
    t.field("silver_seconds", &RaceTrackSession::silver_seconds)
        .doc("a lap at most this many seconds long is silver")
        .min(0);
    t.field("gold_seconds", &RaceTrackSession::gold_seconds)
        .doc("a lap at most this many seconds long is gold")
        .min(0);
    t.field("lap_coins", &RaceTrackSession::lap_coins)
        .doc("coins for the first finished lap")
        .range(0, 100000);
    t.field("silver_coins", &RaceTrackSession::silver_coins)
        .doc("coins for the first silver lap, on top")
        .range(0, 100000);
    t.field("gold_coins", &RaceTrackSession::gold_coins)
        .doc("coins for the first gold lap, on top")
        .range(0, 100000);
    t.method("Menu", &RaceTrackSession::Menu);
}
