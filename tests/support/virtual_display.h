#pragma once
// An Xvfb server on a display number nobody uses, for tests that draw in a window; DISPLAY points at
// it while the object lives.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

class VirtualDisplay {
  public:
    // `screen` is Xvfb's screen geometry, width x height x depth.
    explicit VirtualDisplay(std::string screen = "1280x720x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // Why there is no display, or "".
    const std::string& failure() const { return failure_; }
    // Runs openbox on the display, so windows are placed and focused as on a desktop; false when it is
    // not installed or did not start. It ends with the display.
    bool start_window_manager();

  private:
    bool start(const std::filesystem::path& xvfb, int number);

    std::string screen_;
    pid_t pid_ = -1;
    pid_t wm_pid_ = -1;
    std::string failure_;
    bool had_display_ = false;
    std::string old_display_;
};

}  // namespace testing_support
