#pragma once
// A race track that only records what the gate detectors and the track builder ask of it.
#include <string>
#include <vector>

#include "platform/track/race_track.h"

namespace track_platform_test {

class StandInTrack : public platform::RaceTrack {
  public:
    void gate_passed(engine::Transform& gate) override {
        calls.push_back("passed " + gate.object().name);
        on_pass();
    }
    void find_gates() override { calls.push_back("find"); }
    void update_light_range() override { calls.push_back("lights"); }
    void update_sound_level() override { calls.push_back("sound"); }

    std::vector<std::string> calls;
    std::function<void()> on_pass = [] {};
};

}  // namespace track_platform_test
