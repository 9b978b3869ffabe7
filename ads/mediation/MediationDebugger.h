#pragma once
// The mediation debugger: a panel in the window listing every initialised network adapter with its
// state, last error and statistics, each screen's sequences with the entry that would serve next, and
// buttons to load and show each adapter's ad. F9 opens and closes it; the ad test scene has a button
// for it. Headless runs have no panel; the same read-out is the "ads" section of --dump.
#include "engine/core/module.h"

namespace engine {
class Engine;
}  // namespace engine

namespace Quillon {

class MediationDebugger : public engine::EngineModule {
  public:
    explicit MediationDebugger(engine::Engine& engine);

    bool open = false;
    static constexpr const char* kToggleKey = "f9";

    void input() override;
    void draw() override;

  private:
    engine::Engine& engine_;
};

}  // namespace Quillon
