#pragma once
// The checkpoint of a portal level: once the Zindle has passed the portal, a failure offers (a button on
// the fail panel) to play again from the portal's exit with the kills so far kept, instead of the whole
// level from its start. What it keeps outlives the scene's reload; a normal restart or leaving the level
// forgets it.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

class PortalCheckpoint : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> button;  // on the fail panel: shown while the checkpoint holds

    void start() override;
    void update() override;
    void on_destroy() override;

    // The flying form has passed the portal of `level` in this attempt.
    static void passed(int32_t level);
    // Whether a failure now offers the restart from the portal.
    static bool held();
    // The button: keeps the kills and the units still alive, and restarts the level; at START the Zindle
    // comes out beyond the portal.
    void Restart_At_Portal();

  private:
    struct Record {
        int32_t level = -1;
        bool passed = false;   // in the attempt now running
        bool pending = false;  // the reload that restarts from the portal has not come out yet
        std::array<int32_t, 5> killed{};
        int32_t died = 0;
        float seconds = 0;               // of play in the failed try
        std::vector<std::string> alive;  // paths of the level's units still alive at the failure
    };
    static Record& record();
    void restore();
    bool restoring_ = false;  // this load is the restart from the portal
};
