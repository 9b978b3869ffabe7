#include <cstring>
#include <string_view>

#include "engine/core/files.h"
#include "engine/ui/ui.h"

// The game ships PNG only; every other decoder is left out, so a file of another format named .png
// (an HDR's run-length loop, a PSD's huge layers) is refused before any of it is decoded.
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 16384
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {

namespace {

uint32_t big_endian(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

// The PNG's chunks, checked to lie within the file, with any empty data chunk left out: the decoder
// copies an empty first one into a buffer it has not made yet. False when a chunk runs past the end.
bool tidy_chunks(std::string_view bytes, std::string& out) {
    out.assign(bytes.substr(0, 8));
    size_t at = 8;
    while (at < bytes.size()) {
        if (bytes.size() - at < 12) return false;
        const uint64_t length = big_endian(bytes, at);
        if (length > bytes.size() - at - 12) return false;
        const std::string_view type = bytes.substr(at + 4, 4);
        const size_t whole = static_cast<size_t>(length) + 12;
        if (!(type == "IDAT" && length == 0)) out.append(bytes.substr(at, whole));
        at += whole;
        if (type == "IEND") break;
    }
    return true;
}

}  // namespace

Result<std::shared_ptr<Sprite>> Sprite::load(const std::string& full_path) {
    const Result<std::string> bytes = read_file(full_path, file_limit::image);
    if (!bytes)
        return Error(full_path + ": cannot read the image (it " + bytes.message() + ")", in_file(full_path));
    return decode(*bytes, full_path);
}

Result<std::shared_ptr<Sprite>> Sprite::decode(std::string_view bytes, const std::string& name) {
    const auto fail = [&](std::string message) { return Error(std::move(message), in_file(name)); };
    static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.substr(0, 8) != std::string_view(kSignature, 8))
        return fail(name + ": cannot read the image (not a PNG file; sprites are PNG only)");
    std::string tidy;
    if (!tidy_chunks(bytes, tidy))
        return fail(name + ": cannot read the image (a part of the PNG runs past the end of the file)");
    const auto* data = reinterpret_cast<const stbi_uc*>(tidy.data());
    const int size = static_cast<int>(tidy.size());  // the image limit is far below INT_MAX
    const auto failed = [&] {
        const char* why = stbi_failure_reason();
        return fail(name + ": cannot read the image (" + (why ? why : "unknown reason") + ")");
    };
    int w = 0, h = 0, channels = 0;
    // The header reader gives no reason of its own; a 0 x 0 image is the empty one it refuses.
    if (!stbi_info_from_memory(data, size, &w, &h, &channels))
        return fail(name + ": cannot read the image (its PNG header is damaged, or the image is empty)");
    if (w <= 0 || h <= 0)
        return fail(name + ": the image is empty (" + std::to_string(w) + "x" + std::to_string(h) + ")");
    // The header is checked before decoding: a small file can claim a picture that fills memory.
    if (static_cast<uint64_t>(w) * static_cast<uint64_t>(h) > kMaxPixels)
        return fail(name + ": the image is " + std::to_string(w) + "x" + std::to_string(h) +
                    ", more than the " + std::to_string(kMaxPixels) + " pixels a sprite may have");
    stbi_uc* pixels = stbi_load_from_memory(data, size, &w, &h, &channels, 4);
    if (!pixels) return failed();
    auto s = std::make_shared<Sprite>();
    s->width = w;
    s->height = h;
    s->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::memcpy(s->rgba.data(), pixels, s->rgba.size());
    stbi_image_free(pixels);
    return s;
}

}  // namespace engine
