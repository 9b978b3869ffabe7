#include "engine/core/app_services.h"

#include "engine/core/log.h"
#include "engine/core/platform.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string_view>

#if !defined(__EMSCRIPTEN__)
extern char** environ;
#endif

namespace engine {

namespace {

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
    // The size test must come first: std::equal reads prefix.size() characters from text without
    // checking its end.
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The host between "//" and the path, without user info or port.
bool has_host(std::string_view rest) {
    // For "user@host:80/path" the authority is "user@host:80", then "host:80", and the final test
    // sees "host". Cutting at the path first keeps an '@' inside a path or query from being taken
    // for user info.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    // An IPv6 literal has colons of its own, so it must be handled before the cut at ':'.
    // "[::1]:80" has its bracket at 4 and passes; "[]" has it at 1 and is refused.
    if (authority.starts_with('[')) {
        const size_t close = authority.find(']');
        return close != std::string_view::npos && close > 1;
    }
    return !authority.substr(0, authority.find(':')).empty();
}

// Log lines are one line each; a hostile link must not be able to forge the next one.
std::string printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20 || u == 0x7f)
            out += fmt::format("\\x{:02x}", u);
        else
            out += c;
    }
    return out;
}

#if defined(__EMSCRIPTEN__)
// The page's browser opens it in a new tab, which gets no hold on the game's page. The game acts on
// a tap in the frame after it, still inside the few seconds the browser lets a tap open a tab.
EM_JS(void, browser_open, (const char* url),
      { window.open(UTF8ToString(url), "_blank", "noopener,noreferrer"); });
// The browser's own share sheet where it has one, else the clipboard; both want the tap's gesture.
EM_JS(void, browser_share, (const char* subject, const char* text), {
    const title = UTF8ToString(subject), body = UTF8ToString(text);
    if (navigator.share) {
        navigator.share({title : title, text : body}).catch(function(){});
    } else if (navigator.clipboard) {
        navigator.clipboard.writeText(body).catch(function(){});
    }
});
#else
// Openers usually hand the link to a running browser and exit; collect them when we next open one, without
// blocking and without touching children that are not ours.
std::mutex children_mutex;
std::vector<pid_t> children;

void reap_children() {
    // With WNOHANG, waitpid gives 0 while the child still runs, and that pid stays. An exited
    // child gives its pid and an error gives -1; both leave the list.
    std::erase_if(children, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// Starts argv without a shell; 0 or the error number.
int spawn(const std::vector<std::string>& args, pid_t& pid) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Our stdout may carry a state dump; the opener's chatter must not mix into it.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    sigset_t no_signals, defaults;
    sigemptyset(&no_signals);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &no_signals);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const int rc = ::posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}
#endif

}  // namespace

bool is_openable_url(const std::string& url) {
    // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be negative
    // and count as control characters.
    if (std::any_of(url.begin(), url.end(), [](char c) {
            const auto u = static_cast<unsigned char>(c);
            return u <= 0x20 || u == 0x7f;
        }))
        return false;
    const std::string_view v = url;
    if (starts_with_nocase(v, "http://")) return has_host(v.substr(7));
    if (starts_with_nocase(v, "https://")) return has_host(v.substr(8));
    // No host is required here, just something after the seven characters of "market:".
    if (starts_with_nocase(v, "market:")) return v.size() > 7;
    return false;
}

AppServices::AppServices() : can_quit(!platform::in_browser) {}

std::string store_web_link(const std::string& url, const std::string& store_web_address) {
    if (store_web_address.empty() || !starts_with_nocase(url, "market:")) return "";
    std::string_view rest = std::string_view(url).substr(7);
    if (rest.starts_with("//")) rest.remove_prefix(2);
    return store_web_address + std::string(rest);
}

bool AppServices::open_url(const std::string& url) {
    if (!is_openable_url(url)) {
        log_warning("refused to open link: " + printable(url));
        return false;
    }
    if (headless) {
        log_message("open link: " + url);
        opened_.push_back(url);
        return true;
    }
#if defined(__EMSCRIPTEN__)
    // A store link opens only in a phone's store app; the browser gets the store's web page.
    std::string address = url;
    if (starts_with_nocase(url, "market:")) {
        address = store_web_link(url, store_web_address);
        if (address.empty() || !is_openable_url(address)) {
            log_warning(
                "a store link opens only in a phone's store app, and this build names no store web "
                "address for it: " +
                printable(url));
            return false;
        }
    }
    browser_open(address.c_str());
    opened_.push_back(address);
    return true;
#else
    if (opener.empty() || opener.front().empty()) {
        log_error("cannot open link " + url + ": no opener program is set");
        return false;
    }
    std::vector<std::string> args = opener;
    args.push_back(url);

    std::lock_guard lock(children_mutex);
    reap_children();
    pid_t pid = 0;
    if (const int rc = spawn(args, pid); rc != 0) {
        log_error(fmt::format("cannot open link {}: starting {} failed: {}", url, opener.front(),
                              std::strerror(rc)));
        return false;
    }
    children.push_back(pid);
    opened_.push_back(url);
    return true;
#endif
}

void AppServices::start_activity(const Intent& intent) {
    activities_.push_back(intent);
    std::string extras;
    for (const auto& [key, value] : intent.extras) {
        if (!extras.empty()) extras += ", ";
        extras += key + "=" + value;
    }
    log_message(printable(
        fmt::format("start activity {} type={} extras={{{}}}", intent.action, intent.type, extras)));
    const auto text = intent.extras.find("android.intent.extra.TEXT");
#if defined(__EMSCRIPTEN__)
    if (!headless && text != intent.extras.end()) {
        const auto subject = intent.extras.find("android.intent.extra.SUBJECT");
        browser_share(subject != intent.extras.end() ? subject->second.c_str() : "", text->second.c_str());
        return;
    }
#endif
    if (set_clipboard && text != intent.extras.end()) set_clipboard(text->second);
}

}  // namespace engine
