/*
 * Checks how links and activities leave the engine: which URLs are accepted, what the opener
 * program receives, and what is logged and recorded. The tests that open links for real point the
 * opener at a small script which leaves one file per run in a temporary folder, then poll that
 * folder for the arguments a started process received. Two tests that expect no run end with one
 * permitted link, whose lone record shows that the calls before it started nothing. Log lines are
 * read from a capture that is set up before the calls it has to see.
 */
#include "engine/core/app_services.h"

#include "engine/core/log.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using engine::AppServices;
using engine::Severity;

namespace {

// A stand-in opener: each run writes its arguments, one per line, to its own "call.<pid>" file.
fs::path write_recording_opener(const fs::path& dir) {
    const fs::path script = dir / "opener.sh";
    // The script writes to a "partial." name and then renames it, so the poller, which looks for
    // "call.", does not read a half-written file. $$ stands outside the single quotes so that the
    // shell expands it to its process id. The folder stands inside them, so its path must hold no
    // single quote. printf with %s writes each argument as it came, without reading backslashes in
    // it.
    std::ofstream(script) << "#!/bin/sh\n"
                          << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << dir.string()
                          << "/partial.'$$\n"
                          << "mv '" << dir.string() << "/partial.'$$ '" << dir.string() << "/call.'$$\n";
    // The opener is run as a program, so the file needs its execute permission.
    fs::permissions(script, fs::perms::owner_all);
    return script;
}

// The opener runs as its own process, so its record may appear after open_url has returned. This
// looks up to 300 times, 10 ms apart, about three seconds in all, and returns at the first look
// that finds a record. An empty result means none came in that time. An argument that held a
// newline would come back as two.
std::vector<std::vector<std::string>> wait_for_calls(const fs::path& dir) {
    std::vector<std::vector<std::string>> calls;
    for (int i = 0; i < 300 && calls.empty(); ++i) {
        for (const auto& e : fs::directory_iterator(dir)) {
            if (!e.path().filename().string().starts_with("call.")) continue;
            std::ifstream in(e.path());
            std::vector<std::string> args;
            for (std::string line; std::getline(in, line);) args.push_back(line);
            calls.push_back(args);
        }
        if (calls.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return calls;
}

std::string visible(const std::string& s) {
    std::string out;
    for (char c : s) out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
}

}  // namespace

TEST(AppServices, OnlyWebAndStoreLinksAreOpenable) {
    // Schemes match in either case. A web link needs a host, so a user part or a port alone is not
    // enough, while a store link needs something after the colon, with or without slashes. Spaces
    // and control characters are refused, but bytes above ASCII pass. The case with a zero byte
    // gives its length, 11, because a plain literal would end at that byte and test a different,
    // valid link.
    const std::pair<std::string, bool> cases[] = {
        {"https://example.com/x?a=1", true},
        {"market://details?id=x", true},
        {"HTTP://EXAMPLE.COM", true},
        {"Market:details", true},
        {"http://user@host:8080/path", true},
        {"https://[::1]/", true},
        {"https://example.com/caf\xc3\xa9", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://x", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"https://?q=1", false},
        {"http://user@/", false},
        {"http://:80/", false},
        {"market:", false},
        {"https://a b", false},
        {"http://x\n", false},
        {"https://x\t", false},
        {std::string("https://x\0y", 11), false},
        {"https://x\x7f", false},
        {"mailto:someone@example.com", false},
        {"/relative/page.html", false},
        {"example.com", false},
        {" https://example.com", false},
    };
    for (const auto& [url, openable] : cases) {
        SCOPED_TRACE(visible(url));
        EXPECT_EQ(engine::is_openable_url(url), openable);
    }
}

// In the browser a store link opens the store's web page instead; anything else is not rewritten.
TEST(AppServices, AStoreLinkBecomesTheStoresWebPage) {
    const std::string web = "https://store.example.com/";
    // An empty address stands for a build with no store page, and an empty link for "not
    // rewritten".
    const struct {
        const char* url;
        std::string address, link;
    } cases[] = {
        {"market://details?id=com.example.robotforms", web, web + "details?id=com.example.robotforms"},
        {"MARKET://search?q=pub:Example%20Studio", web, web + "search?q=pub:Example%20Studio"},
        {"market:details?id=x", web, web + "details?id=x"},
        {"market://details?id=x", "", ""},
        {"https://www.example.com/privacy", web, ""},
    };
    // The scheme and any slashes after it are cut off, and the rest is appended to the address as
    // it is, so the address brings its own final slash.
    for (const auto& c : cases) EXPECT_EQ(engine::store_web_link(c.url, c.address), c.link) << c.url;
}

TEST(AppServices, HeadlessOpenOnlyLogsAndRecords) {
    testing_support::TempDir dir;
    testing_support::ScopedCapture capture;
    AppServices app;
    ASSERT_TRUE(app.headless);
    // The opener is set although headless mode should ignore it, so that a run by mistake would
    // leave a record.
    app.opener = {write_recording_opener(dir.path()).string()};

    EXPECT_TRUE(app.open_url("https://example.com/store"));
    EXPECT_FALSE(app.open_url("javascript:alert(1)"));
    EXPECT_EQ(app.opened_urls(), std::vector<std::string>{"https://example.com/store"});
    // One line for each call: the refused link is logged too, but it is not among the opened ones.
    ASSERT_EQ(capture.sink.entries.size(), 2u);
    EXPECT_EQ(capture.sink.entries[0].severity, Severity::message);
    EXPECT_EQ(capture.sink.entries[0].text, "open link: https://example.com/store");
    EXPECT_EQ(capture.sink.entries[1].severity, Severity::warning);
    EXPECT_EQ(capture.sink.entries[1].text, "refused to open link: javascript:alert(1)");

    // Prove nothing ran: a real run now is the only one that shows up.
    app.headless = false;
    ASSERT_TRUE(app.open_url("https://example.com/real"));
    const auto calls = wait_for_calls(dir.path());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], std::vector<std::string>{"https://example.com/real"});
}

TEST(AppServices, OpenerGetsTheLinkAsOneArgumentWithoutAShell) {
    // The last check means something only if the file was absent at the start.
    ASSERT_FALSE(fs::exists("/tmp/pwned")) << "left over from elsewhere; remove it to run this test";
    testing_support::TempDir dir;
    AppServices app;
    app.headless = false;
    app.opener = {write_recording_opener(dir.path()).string()};
    // A shell would split this at the semicolon and expand ${IFS} and $(id). It holds no literal
    // space, so it still counts as an openable link.
    const std::string url = "https://example.com/?q=1;touch${IFS}/tmp/pwned&x=$(id)";

    ASSERT_TRUE(app.open_url(url));
    const auto calls = wait_for_calls(dir.path());
    ASSERT_EQ(calls.size(), 1u);
    // Equal to the byte: nothing was split, expanded or cut off.
    EXPECT_EQ(calls[0], std::vector<std::string>{url});
    EXPECT_FALSE(fs::exists("/tmp/pwned"));
    EXPECT_EQ(app.opened_urls(), std::vector<std::string>{url});
}

TEST(AppServices, RefusedLinksNeverStartTheOpener) {
    testing_support::TempDir dir;
    testing_support::ScopedCapture capture;
    AppServices app;
    app.headless = false;
    app.opener = {write_recording_opener(dir.path()).string(), "--new-window"};
    const std::string refused[] = {"file:///etc/passwd", "javascript:alert(1)", "", "https://a b",
                                   "http://x\nerror: forged line"};
    for (const std::string& url : refused) {
        SCOPED_TRACE(visible(url));
        EXPECT_FALSE(app.open_url(url));
    }
    EXPECT_TRUE(app.opened_urls().empty());
    // Each refusal gives exactly one entry, the empty link included.
    ASSERT_EQ(capture.sink.entries.size(), std::size(refused));
    for (const auto& entry : capture.sink.entries) {
        EXPECT_EQ(entry.severity, Severity::warning);
        EXPECT_TRUE(entry.text.starts_with("refused to open link: ")) << entry.text;
        EXPECT_EQ(entry.text.find('\n'), std::string::npos) << "a link must not add log lines";
    }

    // The leading opener arguments come first; only this allowed link ever started the opener.
    ASSERT_TRUE(app.open_url("https://example.com/after"));
    const auto calls = wait_for_calls(dir.path());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::vector<std::string>{"--new-window", "https://example.com/after"}));
}

TEST(AppServices, OpenerThatCannotStartIsReported) {
    testing_support::TempDir dir;
    testing_support::ScopedCapture capture;
    AppServices app;
    app.headless = false;
    // A new temporary folder cannot hold this program, so the start is sure to fail.
    app.opener = {(dir.path() / "no-such-opener").string()};

    // The failure is known by the time the call returns, and the link is not recorded as opened.
    // It is logged as an error, where a refused link is a warning.
    EXPECT_FALSE(app.open_url("https://example.com/"));
    EXPECT_TRUE(app.opened_urls().empty());
    ASSERT_EQ(capture.sink.entries.size(), 1u);
    EXPECT_EQ(capture.sink.entries[0].severity, Severity::error);
    EXPECT_NE(capture.sink.entries[0].text.find("no-such-opener"), std::string::npos);
}

TEST(AppServices, StartActivityRecordsLogsAndCopiesShareText) {
    testing_support::ScopedCapture capture;
    AppServices app;
    std::vector<std::string> clipboard;
    app.set_clipboard = [&](const std::string& text) { clipboard.push_back(text); };

    engine::Intent share;
    share.action = "android.intent.action.SEND";
    share.type = "text/plain";
    share.extras = {{"android.intent.extra.TEXT", "I scored 120!\nCan you beat it?"},
                    {"android.intent.extra.SUBJECT", "Robot run"}};
    app.start_activity(share);

    engine::Intent view;
    view.action = "android.intent.action.VIEW";
    // This intent has no share text, so the clipboard must still hold a single entry afterwards.
    app.start_activity(view);

    ASSERT_EQ(app.started_activities().size(), 2u);
    EXPECT_EQ(app.started_activities()[0].action, share.action);
    EXPECT_EQ(app.started_activities()[0].type, share.type);
    EXPECT_EQ(app.started_activities()[0].extras, share.extras);
    EXPECT_EQ(app.started_activities()[0].class_name, "android.content.Intent");
    EXPECT_EQ(clipboard, std::vector<std::string>{"I scored 120!\nCan you beat it?"});  // only the share text
    // Extras are listed in key order, so SUBJECT comes before TEXT although it was given second.
    // The newline is escaped to keep the entry on one line, while the clipboard gets the real one.
    EXPECT_EQ(capture.sink.texts(),
              (std::vector<std::string>{"start activity android.intent.action.SEND type=text/plain "
                                        "extras={android.intent.extra.SUBJECT=Robot run, "
                                        "android.intent.extra.TEXT=I scored 120!\\nCan you beat it?}",
                                        "start activity android.intent.action.VIEW type= extras={}"}));

    AppServices no_window;  // no clipboard: still logged and recorded
    no_window.start_activity(share);
    EXPECT_EQ(no_window.started_activities().size(), 1u);
}
