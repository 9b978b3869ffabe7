#pragma once
// What a world's mixer played, as SDL's disk driver wrote it: 16-bit stereo at the device's rate.
// The world is stepped at the pace of the wall clock so that the driver's output lines up with it.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "support/world.h"

namespace testing_support {

struct Samples {
    std::vector<int16_t> data;  // interleaved stereo

    double peak_db() const;  // dB below full scale; -200 for silence
    double rms_db() const;
    size_t full_scale() const;  // samples at the rails
};

class DiskAudio {
  public:
    DiskAudio();  // points the driver at a file of its own; the next world opened records into it
    ~DiskAudio();
    // A world with the audio device open, recording from now on.
    std::unique_ptr<World> open(WorldOptions options = {});
    // Steps the world for `seconds`, each frame no sooner than the wall clock allows.
    static void play(World& world, double seconds);
    // Reads what was played; the world must have been shut first. `skip` seconds at the start are left out.
    Samples read(double skip = 0) const;

  private:
    TempDir dir_;
    std::filesystem::path file_;
};

}  // namespace testing_support
