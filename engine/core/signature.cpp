/*
 * Checks a detached Ed25519 signature with libsodium. The hex key and signature are trimmed and
 * decoded into fixed-size buffers, then checked against the exact bytes of the body, which is not
 * trimmed.
 */
#include "engine/core/signature.h"

#include <sodium.h>

namespace engine {

namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

Result<> verify_ed25519(const std::string& body, const std::string& signature, const std::string& key_hex) {
    // A repeated call returns 1, not an error, so just a negative result is a failure.
    if (sodium_init() < 0) return Error("the signature library could not start");
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    unsigned char sig[crypto_sign_BYTES];
    size_t length = 0;
    const std::string key_text = trimmed(key_hex), sig_text = trimmed(signature);
    // With no end pointer the decoder rejects stray characters. The length test catches valid but
    // short hex: 62 digits decode to 31 bytes.
    if (sodium_hex2bin(key, sizeof key, key_text.data(), key_text.size(), nullptr, &length, nullptr) != 0 ||
        length != sizeof key || key_text.size() != 2 * sizeof key)
        return Error("remote.publicKey is not 64 hex digits");
    if (sodium_hex2bin(sig, sizeof sig, sig_text.data(), sig_text.size(), nullptr, &length, nullptr) != 0 ||
        length != sizeof sig || sig_text.size() != 2 * sizeof sig)
        return Error("the signature is not 128 hex digits");
    if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                                    key) != 0)
        return Error("the signature does not match");
    return {};
}

}  // namespace engine
