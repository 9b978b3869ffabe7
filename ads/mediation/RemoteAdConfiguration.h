#pragma once
// A newer ad configuration fetched in the background: signed with Ed25519 (the public key is in the
// configuration in use), versioned, checked like `--check-ads`, cached, and handed over at a scene load.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "ads/mediation/base/AdSequence.h"
#include "engine/core/app_services.h"
#include "engine/core/result.h"

namespace Quillon {

class RemoteAdConfiguration {
  public:
    using AdSequence = SO::AdSequence;

    // What a fetch came to: the new configuration, or why none is used.
    using Answer = engine::Result<std::shared_ptr<AdSequence>>;

    // Where the last good configuration and its signature are kept, and what a new one is checked against.
    struct Setup {
        Base::NetworkType::Remote remote;
        int64_t versionInUse = 0;
        size_t screensInUse = 0;         // a new configuration may not have fewer screens
        std::filesystem::path cacheDir;  // empty: nothing is cached
        std::filesystem::path assets;    // where its pictures are looked for
    };

    // Checks a fetched file and its hex signature: signed by the key, a version above versionInUse,
    // sound for the checker. The asset, or why it is refused. A good one is cached.
    static Answer Verify(const std::string& body, const std::string& signature, const Setup& setup);
    // The cached configuration when it is still good against the setup (the bundled key and version).
    static Answer LoadCached(const Setup& setup);
    static std::filesystem::path CacheFile(const std::filesystem::path& dir);

    // Starts fetching the configuration and its signature; never blocks.
    void Start(engine::AppServices& app, const Setup& setup);
    // The answer, once, when both fetches are done (checked here, on the caller's thread).
    std::optional<Answer> Take();
    bool Started() const { return state_ != nullptr; }

  private:
    struct State {
        std::mutex mutex;
        int done = 0;
        engine::FetchResult body, signature;
    };
    std::shared_ptr<State> state_;
    Setup setup_;
    bool taken_ = false;
};

}  // namespace Quillon
