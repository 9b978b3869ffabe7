#pragma once
// Detached Ed25519 signatures, for files the game fetches.
#include <string>

#include "engine/core/result.h"

namespace engine {

// Success when signature_hex (128 hex digits) is key_hex's (64 hex digits) signature of body; else an
// error saying why not.
Result<> verify_ed25519(const std::string& body, const std::string& signature_hex,
                        const std::string& key_hex);

}  // namespace engine
