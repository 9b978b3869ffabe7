#include "ads/mediation/RemoteAdConfiguration.h"

#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "ads/mediation/AdConfigurationCheck.h"
#include "engine/core/json_read.h"
#include "engine/core/signature.h"

namespace Quillon {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string read_text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return in ? text.str() : std::string();
}

bool write_file(const std::filesystem::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

// Fills in the XXXXXX of name with a file created only if none existed, and writes text to it.
bool write_new_file(std::string& name, const std::string& text) {
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    bool ok = true;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    ok = ::close(fd) == 0 && ok;
    if (!ok) ::unlink(name.c_str());
    return ok;
}

}  // namespace

std::filesystem::path RemoteAdConfiguration::CacheFile(const std::filesystem::path& dir) {
    return dir / "ad_remote.json";
}

RemoteAdConfiguration::Answer RemoteAdConfiguration::Verify(const std::string& body,
                                                            const std::string& signature,
                                                            const Setup& setup) {
    // Nothing of the file is read before its signature is known to be good.
    if (auto signed_by_key = engine::verify_ed25519(body, signature, setup.remote.publicKey); !signed_by_key)
        return signed_by_key.error();
    const auto data = engine::parse_json_file(body, "the fetched configuration");
    if (!data) return data.error();
    const auto version = data->is_object() ? data->find("version") : data->end();
    if (version == data->end() || !version->is_number_integer() ||
        version->get<int64_t>() <= setup.versionInUse)
        return engine::Error(fmt::format("its version is not above {}, the one in use", setup.versionInUse));
    // The checker reads a file: the candidate is written beside the cache, and kept only when sound.
    std::error_code ec;
    const auto dir = setup.cacheDir.empty() ? std::filesystem::temp_directory_path(ec) : setup.cacheDir;
    std::filesystem::create_directories(dir, ec);
    // A name of its own, made with O_EXCL: games running side by side (or another user's file in the
    // temporary folder) never share or redirect the candidate.
    std::string candidate = CacheFile(dir).string() + ".new-XXXXXX";
    if (!write_new_file(candidate, body))
        return engine::Error("it could not be written beside " + CacheFile(dir).string());
    const auto problems = CheckAdConfiguration(candidate, {setup.assets, setup.screensInUse});
    Answer asset = problems.empty() ? AdSequence::Load(candidate)
                                    : Answer(engine::Error(fmt::format(
                                          "the checker finds {} problem{}, the first: {}", problems.size(),
                                          problems.size() == 1 ? "" : "s", problems.front())));
    if (!asset || setup.cacheDir.empty()) {
        std::filesystem::remove(candidate, ec);
        return asset;
    }
    const auto cached = CacheFile(dir);
    std::filesystem::rename(candidate, cached, ec);
    if (ec || !write_file(cached.string() + ".sig", trimmed(signature) + "\n")) {
        // A file without its signature would be refused next time anyway.
        std::filesystem::remove(cached, ec);
    }
    return asset;
}

RemoteAdConfiguration::Answer RemoteAdConfiguration::LoadCached(const Setup& setup) {
    if (setup.cacheDir.empty()) return engine::Error("no cache folder");
    const auto file = CacheFile(setup.cacheDir);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return engine::Error("none cached");
    const std::string body = read_text(file), signature = read_text(file.string() + ".sig");
    // Checked again: the cache is outside the game's files, and the bundled key or version may have moved on.
    Setup again = setup;
    again.cacheDir.clear();
    return Verify(body, signature, again);
}

void RemoteAdConfiguration::Start(engine::AppServices& app, const Setup& setup) {
    setup_ = setup;
    taken_ = false;
    auto state = std::make_shared<State>();
    state_ = state;
    auto store = [state](engine::FetchResult State::*slot) {
        return [state, slot](engine::FetchResult result) {
            std::lock_guard lock(state->mutex);
            (*state).*slot = std::move(result);
            ++state->done;
        };
    };
    app.fetch(setup.remote.url, setup.remote.timeout, store(&State::body));
    app.fetch(setup.remote.url + ".sig", setup.remote.timeout, store(&State::signature));
}

std::optional<RemoteAdConfiguration::Answer> RemoteAdConfiguration::Take() {
    if (!state_ || taken_) return std::nullopt;
    engine::FetchResult body, signature;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->done < 2) return std::nullopt;
        body = std::move(state_->body);
        signature = std::move(state_->signature);
    }
    taken_ = true;
    if (!body.error.empty()) return Answer(engine::Error("fetching it failed: " + body.error));
    if (!signature.error.empty())
        return Answer(engine::Error("fetching its signature failed: " + signature.error));
    return Verify(body.body, signature.body, setup_);
}

}  // namespace Quillon
