#pragma once
// The race track as a place in the game: the best lap kept across visits ("BestLap"), coins for the
// first finished lap and for the first silver and gold laps ("TrackMedal" keeps the best one paid, so
// each is paid once), and a way back to the menu (its button, or Back).
#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "engine/ui/ui.h"
#include "track/TrackManager.h"

class RaceTrackSession : public engine::Behaviour {
  public:
    static constexpr const char* kBestLapKey = "BestLap";
    static constexpr const char* kMedalKey = "TrackMedal";

    engine::Ref<TrackManager> track;
    engine::Ref<engine::Text> message;  // optional: what the last lap earned
    float silver_seconds = 30;          // a lap at most this long is silver
    float gold_seconds = 22;            // and at most this long gold
    int32_t lap_coins = 100;            // paid for the first finished lap
    int32_t silver_coins = 150;         // and on top for the first silver lap
    int32_t gold_coins = 250;           // and for the first gold lap

    // Back to the main menu, which opens on its main panel.
    void Menu();

    // 0 none, 1 a finished lap, 2 silver, 3 gold.
    int32_t medal_for(float seconds) const;

    void start() override;
    void on_destroy() override;

  private:
    void lap_finished();
    std::string medal_text(int32_t medal) const;

    TrackManagerStatus::Id listener_ = 0;
};
