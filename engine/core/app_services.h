#pragma once
// What the game asks of the operating system: opening links, sharing, frame rate, quitting.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

// Only http, https and store ("market:") links may be opened.
bool is_openable_url(const std::string& url);

// A store link as the store's web page where no store app opens it (the browser): its path and
// query after `store_web_address` ("market://details?id=x" and "https://store.example.com/" give
// "https://store.example.com/details?id=x"). Empty for a link that is not a store link, or without
// an address.
std::string store_web_link(const std::string& url, const std::string& store_web_address);

// The share bridge: the same calls the phone offers (an intent with action, type and extras, started
// as an activity). On the desktop the text goes to the clipboard (when a window provides one) and the
// intent is logged.
struct Intent {
    std::string class_name = "android.content.Intent";
    std::string action;
    std::string type;
    std::map<std::string, std::string> extras;  // key (e.g. "android.intent.extra.TEXT") to value
};

// One HTTPS GET: the body, or an error text (empty when the fetch succeeded).
struct FetchResult {
    std::string body;
    std::string error;
    long status = 0;
};

class AppServices {
  public:
    AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;
    // Waits for the fetches still running; each gives up after its own time-out.
    ~AppServices();

    // Fetches an https link in the background, giving up after timeout_s seconds, and calls done later,
    // never from inside this call: on a worker thread on the desktop (certificates checked against the
    // system's authorities, or only against trusted_authority when it is set), on the main thread from
    // the page's own fetch in the browser.
    void fetch(const std::string& url, double timeout_s, std::function<void(FetchResult)> done);
    // A certificate-authority file to trust instead of the system's (tests run their own).
    std::string trusted_authority;

    // Opens an allowed link with the system's opener, without a shell. Headless runs only log.
    // Returns false (and logs) for a refused link or an opener that could not start.
    bool open_url(const std::string& url);

    void start_activity(const Intent& intent);
    const std::vector<Intent>& started_activities() const { return activities_; }
    const std::vector<std::string>& opened_urls() const { return opened_; }

    int target_frame_rate() const { return target_frame_rate_; }
    void set_target_frame_rate(int fps) { target_frame_rate_ = fps; }

    // A program can quit; a page cannot (the browser's tab is the player's to close), so it offers no Quit.
    bool can_quit;
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    bool headless = true;
    // False while the window has lost the keyboard focus (the player switched away); always true headless.
    bool focused = true;
    // Where store links open in the browser (store_web_link); the build's "store_web" link setting.
    std::string store_web_address;
    // The opener program and its leading arguments; the link is passed as one more argument.
    std::vector<std::string> opener = {"xdg-open"};
    // Set by the window: puts text on the system clipboard.
    std::function<void(const std::string&)> set_clipboard;

  private:
    std::mutex fetches_mutex_;
    std::vector<std::thread> fetches_;
    std::vector<Intent> activities_;
    std::vector<std::string> opened_;
    int target_frame_rate_ = -1;
    bool quit_requested_ = false;
};

}  // namespace engine
