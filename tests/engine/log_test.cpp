/*
 * Checks the log from two sides: what a sink does with an entry handed to it directly, and what
 * the shared Log passes on to the sinks added to it. Entries made with the engine::log_ functions
 * reach a sink only between add_sink and remove_sink. Log::instance() outlives the tests, so a
 * sink has to be removed before it is destroyed, which ScopedSink takes care of in several tests.
 * The file tests write inside a temporary folder and read the result back, and the tests about
 * unusable paths capture stderr to see what the sink says about them.
 */
#include "engine/core/log.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;
using engine::CaptureSink;
using engine::FileSink;
using engine::Log;
using engine::Severity;

namespace {

// Holds a plain pointer and does not own the sink. Declare it after the sink: locals are destroyed
// in reverse order, so the sink is then removed from the log while it still exists.
struct ScopedSink {
    engine::LogSink* sink;
    explicit ScopedSink(engine::LogSink* s) : sink(s) { Log::instance().add_sink(sink); }
    ~ScopedSink() { Log::instance().remove_sink(sink); }
};

// A file that can't be opened gives an empty vector, so a caller's size check fails instead of the
// read. getline strips the newline, and a last line without one still counts.
std::vector<std::string> read_lines(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

TEST(Log, SeverityNames) {
    const std::pair<Severity, const char*> cases[] = {{Severity::error, "error"},
                                                      {Severity::assertion, "assertion"},
                                                      {Severity::warning, "warning"},
                                                      {Severity::message, "message"},
                                                      {Severity::exception, "exception"}};
    for (const auto& [severity, name] : cases) EXPECT_STREQ(engine::severity_name(severity), name);
}

TEST(Log, WriteReachesEverySinkUntilRemoved) {
    CaptureSink first, second;
    {
        // Leaving the block removes second again although it was already removed by hand, so a
        // repeated remove_sink must do no harm. The one removal of first must also undo both adds,
        // or the message after the block would reach it.
        ScopedSink a(&first), b(&second);
        Log::instance().add_sink(&first);  // a second add must not double the entries
        engine::log_warning("<color=#ff0000>hot</color>");
        Log::instance().remove_sink(&second);
        engine::log_error("only first");
    }
    engine::log_message("after both are gone");

    // The warning and the error, once each. Had the second add counted, both would be here twice.
    ASSERT_EQ(first.entries.size(), 2u);
    EXPECT_EQ(first.entries[0].severity, Severity::warning);
    EXPECT_EQ(first.entries[0].text, "<color=#ff0000>hot</color>");  // colour tags are kept as written
    EXPECT_EQ(first.entries[1].severity, Severity::error);
    EXPECT_EQ(second.texts(), std::vector<std::string>{"<color=#ff0000>hot</color>"});
}

TEST(Log, CaptureSinkMatchesSubstringsPerEntry) {
    CaptureSink sink;
    sink.write({Severity::message, "ad loaded: banner"});
    sink.write({Severity::warning, "ad failed: banner banner"});
    sink.write({Severity::message, "score 10"});

    EXPECT_TRUE(sink.contains("failed: ban"));
    EXPECT_FALSE(sink.contains("interstitial"));
    // The word occurs three times in total, but twice within one entry, so two entries match.
    EXPECT_EQ(sink.count("banner"), 2u);  // entries, not occurrences
    EXPECT_EQ(sink.count("score"), 1u);
    EXPECT_EQ(sink.count("reward"), 0u);
    EXPECT_EQ(sink.texts(),
              (std::vector<std::string>{"ad loaded: banner", "ad failed: banner banner", "score 10"}));
    sink.clear();
    EXPECT_FALSE(sink.contains("score"));
}

TEST(Log, TerminalSinkKeepsStdoutFreeAndPrefixesAllButMessages) {
    struct Case {
        Severity severity;
        bool to_stderr;
        const char* line;
    };
    const Case cases[] = {{Severity::message, true, "hello\n"},
                          {Severity::warning, true, "warning: hello\n"},
                          {Severity::error, true, "error: hello\n"},
                          {Severity::assertion, true, "assertion: hello\n"},
                          {Severity::exception, true, "exception: hello\n"}};
    engine::TerminalSink sink;
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::severity_name(c.severity));
        // Both streams are captured and both are collected again in the same round, since
        // GoogleTest allows only one capture of a stream at a time.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        sink.write({c.severity, "hello"});
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        // to_stderr selects which stream must hold the line; the other must be empty. It is true
        // in all the cases, so nothing may appear on stdout.
        EXPECT_EQ(c.to_stderr ? err : out, c.line);
        EXPECT_EQ(c.to_stderr ? out : err, "");
    }
}

TEST(Log, FileSinkCreatesFolderAndAppendsStampedLines) {
    testing_support::TempDir dir;
    // Neither folder exists yet, so the sink has to create both levels. The first block closes its
    // sink, so the second one opens an existing file and must append to it.
    const fs::path path = dir.path() / "state" / "deep" / "robot-game.log";
    {
        FileSink sink(path.string());
        sink.write({Severity::message, "first run"});
        // Each line is flushed: readable while the sink is still open.
        EXPECT_EQ(read_lines(path).size(), 1u);
    }
    {
        FileSink sink(path.string());
        ScopedSink scoped(&sink);
        engine::log_exception("NullReference in Update");
    }
    const std::vector<std::string> lines = read_lines(path);
    ASSERT_EQ(lines.size(), 2u);
    const std::regex stamp(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
    // match_continuous ties the match to the start of the line, so the stamp has to come first.
    // The file names the severity even for a plain message, where the terminal sink writes no
    // prefix.
    EXPECT_TRUE(std::regex_search(lines[0], stamp, std::regex_constants::match_continuous)) << lines[0];
    EXPECT_TRUE(lines[0].ends_with(" message: first run")) << lines[0];
    EXPECT_TRUE(std::regex_search(lines[1], stamp, std::regex_constants::match_continuous)) << lines[1];
    EXPECT_TRUE(lines[1].ends_with(" exception: NullReference in Update")) << lines[1];
}

TEST(Log, UnwritableFileSinkNotesOnceThenStaysQuiet) {
    testing_support::TempDir dir;
    // A regular file where a folder should be: unwritable even for root.
    std::ofstream(dir.path() / "blocker") << "x";
    const fs::path path = dir.path() / "blocker" / "robot-game.log";

    // Capturing starts before the sink is built, so the note is caught whether it is written on
    // opening or on the first entry.
    testing::internal::CaptureStderr();
    {
        FileSink sink(path.string());
        CaptureSink capture;
        ScopedSink a(&sink), b(&capture);
        engine::log_error("entry-alpha");
        engine::log_warning("two");
        engine::log_message("three");
        EXPECT_EQ(capture.entries.size(), 3u);  // the other sinks still get everything
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(path.string()), std::string::npos) << err;
    // Three entries were written, yet one newline is allowed: a single note that names the path
    // and does not carry the text of the entry that was lost.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.find("entry-alpha"), std::string::npos) << err;
}

TEST(Log, ABoundedCaptureKeepsTheLatestLinesOnly) {
    engine::CaptureSink capture(100);
    engine::Log::instance().add_sink(&capture);
    for (int i = 0; i < 100000; ++i) engine::log_message("line " + std::to_string(i));
    engine::Log::instance().remove_sink(&capture);
    EXPECT_GE(capture.entries.size(), 100u);
    EXPECT_LE(capture.entries.size(), 200u);
    EXPECT_EQ(capture.entries.back().text, "line 99999");
    EXPECT_TRUE(capture.contains("line 99900"));
    EXPECT_NE(capture.entries.front().text, "line 0");
    // Trimmed entries are counted, so dropped and kept together give the number written.
    EXPECT_EQ(capture.dropped() + capture.entries.size(), 100000u);
}

TEST(Log, TheDefaultLogRotatesAndEveryRunIsBounded) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "robot-game.log";
    const std::string line(60, 'x');  // about 85 bytes a line with its stamp
    engine::LogLimits limits;
    limits.run_bytes = 2000;
    limits.rotate_bytes = 500;
    limits.kept = 2;
    for (int run = 0; run < 4; ++run) {
        FileSink sink(path.string(), limits);
        // The text alone is 66 bytes, so a hundred writes carry at least 6600 bytes, over three
        // times the run limit. A run therefore has to hit the limit, and has to rotate on its way
        // there.
        for (int i = 0; i < 100; ++i)
            sink.write({Severity::message, "run " + std::to_string(run) + " " + line});
    }
    // Each run stopped near 2000 bytes with one line saying so; the files never pass 500 bytes, and
    // only two old ones are kept.
    for (const fs::path& p : {path, fs::path(path.string() + ".1"), fs::path(path.string() + ".2")}) {
        ASSERT_TRUE(fs::exists(p)) << p;
        // The 200 bytes on top leave room for a line that crosses the rotation limit.
        EXPECT_LE(fs::file_size(p), 500u + 200u) << p;
    }
    EXPECT_FALSE(fs::exists(path.string() + ".3"));
    const std::vector<std::string> last = read_lines(path);
    ASSERT_FALSE(last.empty());
    // The notice is the last line of the current file, so the run wrote nothing more after it.
    EXPECT_NE(last.back().find("this run has reached its log limit of 2000 bytes"), std::string::npos)
        << last.back();
}

TEST(Log, ANamedLogIsAppendedAsAskedAndBoundedWithinARun) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "named.log";
    std::ofstream(path) << "kept from before\n";
    engine::LogLimits limits;
    // Only the run limit is set here; the rotation values keep their defaults, and no ".1" file
    // may appear.
    limits.run_bytes = 1000;
    {
        FileSink sink(path.string(), limits);
        for (int i = 0; i < 100; ++i) sink.write({Severity::message, std::string(60, 'y')});
    }
    const std::vector<std::string> lines = read_lines(path);
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines.front(), "kept from before");
    // A line takes at least 90 bytes with stamp, severity and newline, so 1000 bytes hold eleven
    // at most. With the line from before and the notice that makes about thirteen, well under 20.
    EXPECT_LT(lines.size(), 20u);
    EXPECT_NE(lines.back().find("log limit"), std::string::npos) << lines.back();
    EXPECT_FALSE(fs::exists(path.string() + ".1")) << "a named log is never rotated";
}

TEST(Log, APipeNobodyReadsOrADeviceNeverHoldsTheGameUp) {
    testing_support::TempDir dir;
    const fs::path pipe = dir.path() / "pipe.log";
    // Under POSIX a plain open for writing on a pipe waits until a reader opens it. None does
    // here, so a sink that opened it that way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    testing::internal::CaptureStderr();
    {
        // Opening a pipe for writing used to wait for a reader, for ever.
        FileSink sink(pipe.string());
        sink.write({Severity::message, "nobody reads this"});
    }
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(pipe.string() + ": no program reads that pipe"), std::string::npos) << err;
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        // The capture is started anew for each device, because collecting it ends it. Devices have
        // to take the writes without any note.
        testing::internal::CaptureStderr();
        {
            FileSink sink(device);
            for (int i = 0; i < 10; ++i) sink.write({Severity::message, "into the device"});
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << device;
    }
}
