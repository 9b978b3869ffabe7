/*
 * Fetches one small https document without holding up the caller and hands a FetchResult to a
 * callback; a failure sets its error and empties its body. On the desktop each fetch runs a
 * blocking libcurl request on its own thread, which also runs the callback, and the destructor
 * joins those threads. In the browser the callback waits in a map under a fresh id while the page
 * fetches; the page keeps its answer under the same id and calls robot_game_fetch_done, which
 * takes the answer and runs the callback.
 */
#include "engine/core/app_services.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten/emscripten.h>

#include <unordered_map>
#else
#include <curl/curl.h>
#endif

namespace engine {

namespace {

// A configuration is small; a server that sends megabytes is cut off.
constexpr size_t kMostBytes = 1 << 20;

#if defined(__EMSCRIPTEN__)
// The browser's fetch: no redirects (as the desktop client follows none), no cookies, nothing cached,
// abandoned after the time-out. The page keeps the answer until the game takes it.
// clang-format off
EM_JS(void, browser_fetch, (int id, const char* url, double timeout_ms, double most_bytes), {
    var answers = Module["robotGameFetches"] = Module["robotGameFetches"] || {};
    var controller = new AbortController();
    var late = false;
    var timer = setTimeout(function() { late = true; controller.abort(); }, timeout_ms);
    function finish(status, bytes, error) {
        clearTimeout(timer);
        // Stored before the call below, which takes the answer by this id before it returns.
        answers[id] = { bytes: bytes, error: error };
        Module["_robot_game_fetch_done"](id, status, bytes ? bytes.length : 0);
    }
    fetch(UTF8ToString(url), { signal: controller.signal, cache: "no-store", credentials: "omit", redirect: "error" })
        .then(function(r) {
            if (!r.ok) return finish(r.status, null, "the server answered " + r.status);
            return r.arrayBuffer().then(function(b) {
                if (b.byteLength > most_bytes) finish(r.status, null, "the answer is larger than it may be");
                else finish(r.status, new Uint8Array(b), "");
            });
        })
        .catch(function(e) {
            // An abort by the timer also lands here; `late` tells it from a network failure or a
            // refused redirect. Status 0 means no answer was accepted.
            finish(0, null, late ? "timed out after " + timeout_ms + " ms" : "the fetch failed: " + e.message);
        });
});
// clang-format on

// Copies answer `id`'s body to `body` (its length was told) and its error to `error`, then forgets it.
EM_JS(void, browser_fetch_take, (int id, char* body, char* error, int error_size), {
    const answers = Module["robotGameFetches"];
    const answer = answers[id];
    delete answers[id];
    if (answer.bytes) HEAPU8.set(answer.bytes, body);
    stringToUTF8(answer.error, error, error_size);
});

std::unordered_map<int, std::function<void(FetchResult)>>& waiting() {
    static std::unordered_map<int, std::function<void(FetchResult)>> w;
    return w;
}
#else
// libcurl's write callback. Returning less than it was given makes the transfer fail, so with
// 1048000 bytes held a chunk of 1000 (1049000 > 1048576) ends it with an error.
size_t append_body(char* data, size_t size, size_t count, void* out) {
    auto* body = static_cast<std::string*>(out);
    if (body->size() + size * count > kMostBytes) return 0;
    body->append(data, size * count);
    return size * count;
}

FetchResult http_get(const std::string& url, double timeout_s, const std::string& authority) {
    FetchResult result;
    if (url.rfind("https://", 0) != 0) {
        result.error = "only https links are fetched";
        return result;
    }
    // Fetch threads may arrive here together; the flag lets one initialise libcurl while the
    // others wait.
    static std::once_flag global;
    std::call_once(global, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    // 2.5 seconds becomes 2500 ms; zero or a negative time means 5000 ms.
    const long ms = timeout_s > 0 ? static_cast<long>(timeout_s * 1000) : 5000;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, ms);
    // Keeps libcurl from using signals for time-outs, which would be unsafe with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!authority.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, authority.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &result.body);
    const CURLcode code = curl_easy_perform(curl);
    // Must come before the cleanup, which frees the handle.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK)
        result.error = curl_easy_strerror(code);
    else if (result.status != 200)
        result.error = "the server answered " + std::to_string(result.status);
    // Drops a partly received body or the server's error page.
    if (!result.error.empty()) result.body.clear();
    return result;
}
#endif

}  // namespace

void AppServices::fetch(const std::string& url, double timeout_s, std::function<void(FetchResult)> done) {
#if defined(__EMSCRIPTEN__)
    if (url.rfind("https://", 0) != 0) {
        FetchResult result;
        result.error = "only https links are fetched";
        // Later, never on the caller's stack, as on the desktop.
        auto* later = new std::function<void()>([done = std::move(done), result]() mutable {
            if (done) done(std::move(result));
        });
        // The callback must be a plain function pointer, so the closure travels as the heap
        // pointer `later` and is deleted after its one call.
        emscripten_async_call(
            [](void* f) {
                auto* call = static_cast<std::function<void()>*>(f);
                (*call)();
                delete call;
            },
            later, 0);
        return;
    }
    static int next_id = 0;
    const int id = ++next_id;
    waiting()[id] = std::move(done);
    browser_fetch(id, url.c_str(), timeout_s > 0 ? timeout_s * 1000 : 5000, static_cast<double>(kMostBytes));
#else
    std::lock_guard lock(fetches_mutex_);
    // The thread gets its own copies of the link and authority, so it reads no member of the
    // service.
    fetches_.emplace_back([url, timeout_s, authority = trusted_authority, done = std::move(done)] {
        FetchResult result = http_get(url, timeout_s, authority);
        if (done) done(std::move(result));
    });
#endif
}

AppServices::~AppServices() {
    // Waits for running fetches, callbacks included.
    std::lock_guard lock(fetches_mutex_);
    for (auto& t : fetches_)
        if (t.joinable()) t.join();
}

}  // namespace engine

#if defined(__EMSCRIPTEN__)
// The page's fetch has answered: the body and error are taken from the page and handed on.
extern "C" EMSCRIPTEN_KEEPALIVE void robot_game_fetch_done(int id, int status, int length) {
    engine::FetchResult result;
    result.status = status;
    // Sized before the take, which copies the bytes straight into this buffer.
    result.body.resize(static_cast<size_t>(length));
    char error[256] = {};
    engine::browser_fetch_take(id, result.body.data(), error, sizeof error);
    result.error = error;
    if (!result.error.empty()) result.body.clear();
    auto& waiting = engine::waiting();
    const auto found = waiting.find(id);
    if (found == waiting.end()) return;
    auto done = std::move(found->second);
    // Erased before the call, so the callback can start another fetch, which inserts into this
    // map.
    waiting.erase(found);
    if (done) done(std::move(result));
}
#endif
