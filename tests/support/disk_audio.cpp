/*
 * Records a world's mix through SDL's disk driver and measures the result in decibels. The driver
 * is chosen by environment variables, so they are set before the world that opens the device is
 * built. The raw file lives in the recorder's own temporary folder, so it has to be read while the
 * recorder still exists.
 */
#include "support/disk_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace testing_support {

namespace {

constexpr int kRate = 44100;  // the mixer opens the device at its default rate

// 16384 gives about -6.02 and 32768 gives 0; zero has no logarithm, so silence gets a fixed floor.
double db(double amplitude) {
    return amplitude > 0 ? 20 * std::log10(amplitude / 32768.0) : -200;
}

}  // namespace

double Samples::peak_db() const {
    int peak = 0;
    for (int16_t s : data) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return db(peak);
}

double Samples::rms_db() const {
    if (data.empty()) return -200;
    double sum = 0;
    for (int16_t s : data) sum += static_cast<double>(s) * s;
    return db(std::sqrt(sum / static_cast<double>(data.size())));
}

size_t Samples::full_scale() const {
    return static_cast<size_t>(
        std::count_if(data.begin(), data.end(), [](int16_t s) { return s >= 32767 || s <= -32767; }));
}

DiskAudio::DiskAudio() : file_(dir_.path() / "mix.raw") {}

DiskAudio::~DiskAudio() {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
}

std::unique_ptr<World> DiskAudio::open(WorldOptions options) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    options.audio_device = true;
    return std::make_unique<World>(options);
}

void DiskAudio::play(World& world, double seconds) {
    const auto frame = std::chrono::duration<double>(1.0 / 60.0);
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
        // Taken before the step, so the step's own time counts towards the frame; a late frame is
        // not made up afterwards.
        const auto until = std::chrono::steady_clock::now() + frame;
        world.step();
        std::this_thread::sleep_until(until);
    }
}

Samples DiskAudio::read(double skip) const {
    Samples out;
    std::ifstream in(file_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.data.resize(bytes.size() / 2);
    std::memcpy(out.data.data(), bytes.data(), out.data.size() * 2);
    // Whole stereo frames are counted before doubling, so left and right stay paired: 0.5 s drops
    // 22050 frames, 44100 values. A skip past the end leaves nothing.
    const size_t drop = std::min(out.data.size(), static_cast<size_t>(skip * kRate) * 2);
    out.data.erase(out.data.begin(), out.data.begin() + static_cast<std::ptrdiff_t>(drop));
    return out;
}

}  // namespace testing_support
