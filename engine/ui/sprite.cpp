/*
 * Decodes an image file with stb_image into a Sprite that owns its copy of the pixels.
 */
#include <cstring>

#include "engine/ui/ui.h"

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace engine {

std::shared_ptr<Sprite> Sprite::load(const std::string& full_path, std::string& error) {
    int w = 0, h = 0, channels = 0;
    // The 4 asks for RGBA whatever the file holds, so w * h * 4 bytes come back; `channels` only
    // receives the file's own count.
    stbi_uc* pixels = stbi_load(full_path.c_str(), &w, &h, &channels, 4);
    if (!pixels) {
        const char* why = stbi_failure_reason();
        error = full_path + ": cannot read the image (" + (why ? why : "unknown reason") + ")";
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->width = w;
    s->height = h;
    s->rgba.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    std::memcpy(s->rgba.data(), pixels, s->rgba.size());
    stbi_image_free(pixels);
    return s;
}

}  // namespace engine
