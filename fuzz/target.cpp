// One libFuzzer target; ROBOT_GAME_FUZZ_TARGET names the loader (see entries.cpp).
#include <cstdio>
#include <cstdlib>

#include "fuzz/entries.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::run(ROBOT_GAME_FUZZ_TARGET, data, size)) {
        std::fprintf(stderr, "unknown fuzz target %s\n", ROBOT_GAME_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}
