#pragma once
// Detached Ed25519 signatures, for files the game fetches.
#include <string>

namespace engine {

// Whether signature_hex (128 hex digits) is key_hex's (64 hex digits) signature of body; `error` says why
// not.
bool verify_ed25519(const std::string& body, const std::string& signature_hex, const std::string& key_hex,
                    std::string& error);

}  // namespace engine
