#pragma once
// Paints the UI into the immediate-mode UI's draw lists: the live canvases with their images and
// texts, then the labels of the on_gui() pass. Runs inside a UI frame of the window.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/rich_text.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"

struct ImFont;
struct ImDrawList;

namespace engine {

class Engine;
class Sprite;
class Canvas;

class UiPainter {
  public:
    UiPainter() = default;
    ~UiPainter();  // needs the drawing context current
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    void draw(Engine& engine, const Vec2& screen, ImFont* font);
    // Labels of the on_gui() pass, in pixels from the top-left corner.
    void draw_labels(const std::vector<Gui::Label>& labels, ImFont* font);
    // What a phone held upright shows over everything until it is turned.
    void draw_turn_screen(const UiScreen& screen, ImFont* font);
    void draw_debug_overlay(Engine& engine, const Vec2& screen);

    // Bottom first, in the order pointer hit-testing counts as topmost last: camera canvases
    // (shallower camera first) under screen overlays, each by sort order, then scene order. A
    // camera canvas without a live camera counts as an overlay.
    static void sort_for_painting(std::vector<Canvas*>& canvases);

    // Horizontal and vertical placement of text in its rect: 0 left/top, 0.5 centre, 1 right/bottom.
    static void draw_text(ImDrawList* list, ImFont* font, float pixel_size, const std::vector<TextRun>& runs,
                          float x, float y, float w, float h, float align_x, float align_y, bool wrap);

  private:
    unsigned texture_of(const std::shared_ptr<Sprite>& sprite);
    void sweep();

    struct Texture {
        unsigned id = 0;
        std::weak_ptr<Sprite> owner;
    };
    std::unordered_map<const Sprite*, Texture> textures_;
};

}  // namespace engine
