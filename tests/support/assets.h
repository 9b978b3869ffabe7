#pragma once
// An asset a test needs: the running test fails, naming the loader's error, when it does not load.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/registry.h"

namespace testing_support {

template <class T>
std::shared_ptr<T> asset(const std::string& path) {
    engine::Result<std::shared_ptr<T>> loaded = engine::load_asset<T>(path);
    if (!loaded) {
        ADD_FAILURE() << path << ": " << loaded.message();
        return nullptr;
    }
    return std::move(*loaded);
}

}  // namespace testing_support
