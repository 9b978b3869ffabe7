// Every input a fuzz target once crashed on, replayed through the same entry point: a loader that
// crashes, hangs or trips a sanitizer on one of them fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/entries.h"

namespace fs = std::filesystem;

namespace {

const fs::path kHeld = fs::path(ROBOT_GAME_TEST_FIXTURES) / "fuzz";

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(FuzzHeldInputs, EveryHeldInputIsRefusedOrReadWithoutACrash) {
    size_t replayed = 0;
    for (const auto& folder : fs::directory_iterator(kHeld)) {
        if (!folder.is_directory()) continue;
        const std::string target = folder.path().filename().string();
        ASSERT_NE(std::find(fuzz::targets().begin(), fuzz::targets().end(), target), fuzz::targets().end())
            << "held inputs for an unknown target: " << folder.path();
        for (const auto& file : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(file.path().string());
            const std::vector<uint8_t> bytes = bytes_of(file.path());
            EXPECT_TRUE(fuzz::run(target, bytes.data(), bytes.size()));
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0u);
}

TEST(FuzzHeldInputs, EveryTargetTakesEmptyInput) {
    for (const std::string& target : fuzz::targets()) {
        SCOPED_TRACE(target);
        EXPECT_TRUE(fuzz::run(target, nullptr, 0));
    }
    EXPECT_FALSE(fuzz::run("no_such_target", nullptr, 0));
}
