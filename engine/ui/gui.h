#pragma once
// The immediate-mode pass: behaviours draw labels in on_gui(Gui&), windowed only.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

struct GuiStyle {
    int font_size = 14;
    Color color = Color::white();
    enum class Align { upper_left, upper_center, upper_right, middle_center } align = Align::upper_left;
};

class Gui {
  public:
    Gui(float width, float height) : width_(width), height_(height) {}
    float screen_width() const { return width_; }
    float screen_height() const { return height_; }
    // A label in a rect given in pixels from the top-left corner.
    void label(float x, float y, float w, float h, const std::string& text, const GuiStyle& style = {});

    struct Label {
        float x, y, w, h;
        std::string text;
        GuiStyle style;
    };
    const std::vector<Label>& labels() const { return labels_; }

  private:
    float width_, height_;
    std::vector<Label> labels_;
};

}  // namespace engine
