// Reading a file of a known kind: a size limit per kind, and no wait without end on a pipe or device.
#include "engine/core/files.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "support/world.h"

using engine::FileLimit;
using engine::read_file;
using testing_support::TempDir;

namespace {

constexpr FileLimit kSmall{"a test file", 1000};

TEST(ReadFile, EachKindOfFileIsReadWithinItsLimitOrRefusedWithAReason) {
    TempDir dir;
    std::ofstream(dir.path() / "fits.json") << std::string(1000, 'a');
    std::ofstream(dir.path() / "big.json") << std::string(1001, 'a');
    ::mkfifo((dir.path() / "pipe").c_str(), 0600);
    struct Case {
        std::filesystem::path path;
        std::optional<size_t> size;  // read, with this many bytes
        const char* reason;          // else refused with this
    };
    const Case cases[] = {
        {dir.path() / "fits.json", 1000, ""},
        {dir.path() / "big.json", {}, "is larger than 1000 bytes, the most a test file may hold"},
        // Endless: read to the limit, then refused (it used to read until memory ran out).
        {"/dev/zero", {}, "is larger than 1000 bytes, the most a test file may hold"},
        {"/dev/null", 0, ""},
        {dir.path(), {}, "is a folder"},
        {dir.path() / "absent.json", {}, "does not exist"},
        // Nobody writes: given up on after the wait (it used to block for ever).
        {dir.path() / "pipe", {}, "nothing came through it for 0.2 seconds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto text = read_file(c.path, kSmall, 0.2);
        if (c.size) {
            ASSERT_TRUE(text) << text.message();
            EXPECT_EQ(text->size(), *c.size);
        } else {
            EXPECT_FALSE(text);
            EXPECT_NE(text.message().find(c.reason), std::string::npos) << text.message();
        }
    }
}

TEST(ReadFile, APipeIsReadToItsEndWhenItsWriterComesLate) {
    TempDir dir;
    const auto pipe = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The writer opens after the reader is waiting, writes in two parts and closes.
    std::thread writer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "{\"a\":", 5), 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(::write(fd, " 1}", 3), 3);
        ::close(fd);
    });
    const auto text = read_file(pipe, kSmall, 5.0);
    writer.join();
    ASSERT_TRUE(text) << text.message();
    EXPECT_EQ(*text, "{\"a\": 1}");
}

}  // namespace
