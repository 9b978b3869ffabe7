#include "engine/core/app_services.h"

#if !defined(__EMSCRIPTEN__)
#include <curl/curl.h>
#endif

namespace engine {

namespace {

#if !defined(__EMSCRIPTEN__)
size_t append_body(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<std::string*>(out);
    // A configuration is small; a server that sends megabytes is cut off.
    constexpr size_t most = 1 << 20;
    if (body->size() + size * count > most) return 0;
    body->append(data, size * count);
    return size * count;
}

FetchResult http_get(const std::string& url, double timeout_s, const std::string& authority) {
    FetchResult result;
    if (url.rfind("https://", 0) != 0) {
        result.error = "only https links are fetched";
        return result;
    }
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    const long ms = timeout_s > 0 ? static_cast<long>(timeout_s * 1000) : 5000;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authority.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        result.error = curl_easy_strerror(code);
    else if (result.status != 200)
        result.error = "the server answered " + std::to_string(result.status);
    if (!result.error.empty()) result.body.clear();
    return result;
}
#endif

}  // namespace

void AppServices::fetch(const std::string& url, double timeout_s, std::function<void(FetchResult)> done) {
#if defined(__EMSCRIPTEN__)
    (void)url;
    (void)timeout_s;
    FetchResult result;
    result.error = "not available in this build";
    if (done) done(std::move(result));
#else
    std::lock_guard lock(fetches_mutex_);
    fetches_.emplace_back([url, timeout_s, authority = trusted_authority, done = std::move(done)] {
        FetchResult result = http_get(url, timeout_s, authority);
        if (done) done(std::move(result));
    });
#endif
}

AppServices::~AppServices() {
    std::lock_guard lock(fetches_mutex_);
    for (auto& t : fetches_)
        if (t.joinable()) t.join();
}

}  // namespace engine
