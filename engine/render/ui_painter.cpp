/*
 * Turns canvases, labels and overlays into ImGui draw commands. draw() collects the outermost live
 * canvases, sorts them bottom first and walks each object tree, painting parents before children;
 * images go through the texture cache and all styled text goes through draw_text(). The cache is
 * the state kept between calls: texture_of() fills it by sprite address, and sweep() empties it of
 * dead sprites at the end of draw(). Uploads and deletions need the GL context current, and
 * painting needs an open ImGui frame.
 */
#include "engine/render/ui_painter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <tuple>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/gl.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// ImGui clamps the channels to 0..1 and packs them at 8 bits each, so brighter values are cut off.
ImU32 to_imgui(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a));
}

// Reads the enumerator as row * 3 + column, so the enum must run left to right, then top to
// bottom. Value 5 is column 2 of row 1 and gives x = 1, y = 0.5.
void align_of(TextAlign a, float& x, float& y) {
    const int i = static_cast<int>(a);
    x = 0.5f * static_cast<float>(i % 3);
    y = 0.5f * static_cast<float>(i / 3);
}

struct Piece {
    std::string text;
    ImU32 color;
};
// One laid-out line. The width is the sum of its measured tokens and serves both the wrapping test
// and the horizontal alignment.
struct Line {
    std::vector<Piece> pieces;
    float width = 0;
};

}  // namespace

UiPainter::~UiPainter() {
    for (auto& [_, t] : textures_)
        if (t.id) glDeleteTextures(1, &t.id);
}

// Gives the GL texture for a sprite, uploading it on first use. The result is 0 for a null or
// empty sprite and for one with fewer than width * height * 4 bytes, which would make the upload
// read past the buffer; callers then draw a plain rectangle.
unsigned UiPainter::texture_of(const std::shared_ptr<Sprite>& sprite) {
    if (!sprite || sprite->width <= 0 || sprite->height <= 0 ||
        sprite->rgba.size() < static_cast<size_t>(sprite->width) * static_cast<size_t>(sprite->height) * 4)
        return 0;
    auto it = textures_.find(sprite.get());
    // A new sprite can be allocated at a dead one's address, so the address alone proves nothing;
    // the weak owner must still lead to this very sprite. A hit skips the upload, so later edits
    // to a living sprite's pixels do not reach its texture.
    if (it != textures_.end() && it->second.owner.lock() == sprite) return it->second.id;
    Texture& t = textures_[sprite.get()];
    // An id left here belongs to the dead sprite that had this address.
    if (t.id) glDeleteTextures(1, &t.id);
    glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The rows are tightly packed, whatever alignment an earlier upload left set.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sprite->width, sprite->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 sprite->rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    t.owner = sprite;
    return t.id;
}

// Frees the textures whose sprites have died. erase() returns the next entry, so the iterator is
// advanced by hand just when nothing was erased.
void UiPainter::sweep() {
    for (auto it = textures_.begin(); it != textures_.end();)
        if (it->second.owner.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
}

// Lays the runs out in lines first and draws them after, because the vertical start depends on the
// number of lines and the horizontal one on the finished width of each.
void UiPainter::draw_text(ImDrawList* list, ImFont* font, float size, const std::vector<TextRun>& runs,
                          float x, float y, float w, float h, float align_x, float align_y, bool wrap) {
    // Small sizes read better from the font's own pixel size than from the large bake shrunk.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    // Fonts[0] is the small bake that Window::start_ui() adds first. It also stands in for a null
    // font, before ImGui's current one is tried.
    if ((!font || size < 20) && atlas && atlas->Fonts.Size > 0) font = atlas->Fonts[0];
    if (!font) font = ImGui::GetFont();
    if (!font || size <= 0) return;
    auto measure = [&](const std::string& s) {
        return font->CalcTextSizeA(size, FLT_MAX, 0.0f, s.data(), s.data() + s.size()).x;
    };
    std::vector<Line> lines(1);
    bool wrapped = false;  // the current line was started by wrapping, not by a line break
    auto append = [&](const std::string& s, ImU32 color) {
        Line& line = lines.back();
        // Neighbouring tokens of one colour are joined, so they go out as a single AddText() call.
        if (!line.pieces.empty() && line.pieces.back().color == color)
            line.pieces.back().text += s;
        else
            line.pieces.push_back({s, color});
        line.width += measure(s);
    };
    for (const TextRun& run : runs) {
        const ImU32 color = to_imgui(run.color);
        size_t i = 0;
        const std::string& t = run.text;
        while (i < t.size()) {
            // A line break opens a new line even when nothing follows, so blank lines and a
            // trailing break keep their height in the layout.
            if (t[i] == '\n') {
                lines.emplace_back();
                wrapped = false;
                ++i;
                continue;
            }
            // A token is the longest stretch of spaces or of non-spaces: "Hi  you" gives "Hi", two
            // spaces, "you". Tokens end with their run, so a word coloured in two parts can wrap
            // between them.
            size_t j = i;
            const bool space = t[i] == ' ';
            while (j < t.size() && t[j] != '\n' && (t[j] == ' ') == space) ++j;
            const std::string token = t.substr(i, j - i);
            i = j;
            if (space) {
                // A line broken by wrapping does not start with the space that broke it.
                if (!(wrapped && lines.back().pieces.empty())) append(token, color);
                continue;
            }
            // With w = 100, a line of 80 and a word of 30 make 110, and the word moves down. The
            // test for a width above zero lets a word wider than the rect stay on an empty line
            // and stick out, instead of leaving a blank line above it.
            if (wrap && lines.back().width > 0 && lines.back().width + measure(token) > w) {
                lines.emplace_back();
                wrapped = true;
            }
            append(token, color);
        }
    }
    const float line_height = size;
    // Two lines of size 20 in a height of 100, centred, start 30 below the top. Text taller than
    // its rect gives a negative offset and spills over evenly when centred.
    float cy = y + (h - line_height * static_cast<float>(lines.size())) * align_y;
    for (const Line& line : lines) {
        float cx = x + (w - line.width) * align_x;
        for (const Piece& p : line.pieces) {
            list->AddText(font, size, ImVec2(cx, cy), p.color, p.text.data(), p.text.data() + p.text.size());
            cx += measure(p.text);
        }
        cy += line_height;
    }
}

// Orders by the tuple of overlay flag, camera depth and sort order. A camera canvas at depth 1
// with order 9 has the key (0, 1, 9) and lies under an overlay with (1, 0, -3). An overlay's depth
// is fixed at 0 so that its unused camera cannot affect the order, and the stable sort keeps ties
// as they came.
void UiPainter::sort_for_painting(std::vector<Canvas*>& canvases) {
    auto layer = [](const Canvas* c) {
        const Camera* cam = c->camera.get();
        const bool overlay = c->render_mode == CanvasMode::screen_overlay || !cam || !cam->is_live();
        return std::make_tuple(overlay ? 1 : 0, overlay ? 0.0f : cam->depth, c->sort_order);
    };
    std::stable_sort(canvases.begin(), canvases.end(),
                     [&](const Canvas* a, const Canvas* b) { return layer(a) < layer(b); });
}

void UiPainter::draw(Engine& engine, const Vec2& pixels, ImFont* font) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    UiScreen screen = engine.module<UiSystem>().screen();
    // A local copy: the size passed in holds for this painting and leaves the UI module's own
    // value alone.
    screen.size = pixels;
    std::vector<Canvas*> canvases;
    for (Canvas* c : engine.find_objects_of_type<Canvas>()) {
        // A canvas inside another one is painted as part of it.
        SceneObject* parent = c->object().parent();
        if (c->is_live() && !(parent && parent->get_component_in_parent<Canvas>())) canvases.push_back(c);
    }
    sort_for_painting(canvases);

    // A lambda cannot call itself by name, so it is handed in as its own argument. An inactive
    // object cuts off its whole subtree, while one without a live rect paints nothing itself but
    // still has its children visited.
    auto paint = [&](auto& self, SceneObject& o) -> void {
        if (!o.active_in_hierarchy()) return;
        if (UIRect* rect = o.get_component<UIRect>(); rect && rect->is_live()) {
            const UIRect::ScreenRect r = rect->screen_rect(screen);
            // Screen rects count up from the bottom; the draw lists count down from the top.
            const float left = r.x, top = screen.size.y - (r.y + r.h);
            // Font sizes are in reference units, scaled like the rects.
            const Canvas* canvas = o.get_component_in_parent<Canvas>();
            const float scale = canvas ? canvas->scale(screen) : 1.0f;
            // Components paint in the order they are stored, so a later one on the same object
            // covers an earlier one.
            for (const auto& c : o.components()) {
                if (auto* img = dynamic_cast<Image*>(c.get()); img && img->is_live()) {
                    // The fill cuts the right edge of the quad and of the texture alike: 0.25
                    // shows the left quarter of the picture at its normal proportions instead of
                    // squeezing all of it.
                    const float fill = img->filled ? std::clamp(img->fill_amount, 0.0f, 1.0f) : 1.0f;
                    // Fully transparent images (a flash between hits) cost a blended quad and show nothing.
                    if (fill <= 0 || img->color.a <= 0) continue;
                    const ImVec2 a(left, top), b(left + r.w * fill, top + r.h);
                    if (const unsigned tex = texture_of(img->sprite))
                        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b,
                                       ImVec2(0, 0), ImVec2(fill, 1), to_imgui(img->color));
                    else
                        list->AddRectFilled(a, b, to_imgui(img->color));
                } else if (auto* raw = dynamic_cast<RawImage*>(c.get()); raw && raw->is_live()) {
                    const ImVec2 a(left, top), b(left + r.w, top + r.h);
                    if (const unsigned tex = texture_of(raw->texture))
                        list->AddImage(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex)), a, b,
                                       ImVec2(0, 0), ImVec2(1, 1), to_imgui(raw->color));
                    else
                        list->AddRectFilled(a, b, to_imgui(raw->color));
                } else if (auto* text = dynamic_cast<Text*>(c.get());
                           text && text->is_live() && !text->text.empty()) {
                    float ax, ay;
                    align_of(text->alignment, ax, ay);
                    draw_text(list, font, static_cast<float>(text->font_size) * scale,
                              parse_rich_text(text->text, text->color), left, top, r.w, r.h, ax, ay, true);
                }
            }
        }
        // Children come after the object's own graphics and so lie on top of them.
        for (Transform* child : o.transform().children()) self(self, child->object());
    };
    for (Canvas* c : canvases) paint(paint, c->object());
    if (engine.module<UiSystem>().upright()) draw_turn_screen(screen, font);
    sweep();
}

// Goes into the foreground list, which ImGui draws after the background list that holds the
// canvases and labels.
void UiPainter::draw_turn_screen(const UiScreen& screen, ImFont* font) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    const float w = screen.size.x, h = screen.size.y, css = screen.pixel_ratio;
    list->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(11, 16, 32, 255));
    // A phone's outline turning on its side, drawn as two rounded frames.
    const float side = std::min(w, h) * 0.18f;
    const ImVec2 c(w * 0.5f, h * 0.42f);
    // The upright frame and the lying one share a centre. On a 400 by 800 screen side is 72, so
    // they measure 43.2 by 72 and 72 by 43.2.
    list->AddRect(ImVec2(c.x - side * 0.3f, c.y - side * 0.5f), ImVec2(c.x + side * 0.3f, c.y + side * 0.5f),
                  IM_COL32(120, 140, 180, 255), side * 0.08f, 0, 3 * css);
    list->AddRect(ImVec2(c.x - side * 0.5f, c.y - side * 0.3f), ImVec2(c.x + side * 0.5f, c.y + side * 0.3f),
                  IM_COL32(92, 242, 255, 255), side * 0.08f, 0, 3 * css);
    draw_text(list, font, 22 * css, parse_rich_text(UiSystem::kTurnText, Color::white()), 0, h * 0.6f, w,
              h * 0.1f, 0.5f, 0.5f, true);
}

// Labels use their font size and rect as given, with no canvas scale; later labels cover earlier
// ones.
void UiPainter::draw_labels(const std::vector<Gui::Label>& labels, ImFont* font) {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const Gui::Label& l : labels) {
        float ax = 0, ay = 0;
        switch (l.style.align) {
            case GuiStyle::Align::upper_left:
                break;
            case GuiStyle::Align::upper_center:
                ax = 0.5f;
                break;
            case GuiStyle::Align::upper_right:
                ax = 1;
                break;
            case GuiStyle::Align::middle_center:
                ax = ay = 0.5f;
                break;
        }
        draw_text(list, font, static_cast<float>(l.style.font_size), parse_rich_text(l.text, l.style.color),
                  l.x, l.y, l.w, l.h, ax, ay, true);
    }
}

// Counts the active objects afresh on each call. The frame rate is rounded to the nearest whole
// number, 0.02 seconds giving 50, and a zero time step shows 0 instead of dividing by it.
void UiPainter::draw_debug_overlay(Engine& engine, const Vec2&) {
    ImDrawList* list = ImGui::GetForegroundDrawList();
    size_t objects = 0;
    engine.visit_objects([&](SceneObject& o) {
        objects += o.active_in_hierarchy() ? 1 : 0;
        return true;
    });
    const float dt = engine.clock().unscaled_delta;
    const std::string line =
        "debug view (F3)   " + std::to_string(dt > 0 ? static_cast<int>(1.0f / dt + 0.5f) : 0) + " fps   " +
        std::to_string(objects) + " active objects   scene " + engine.active_scene().name;
    // The text starts at x = 8, so 12 plus its width leaves a margin of 4 on both sides.
    list->AddRectFilled(ImVec2(4, 4), ImVec2(12 + ImGui::CalcTextSize(line.c_str()).x, 24),
                        IM_COL32(0, 0, 0, 160));
    list->AddText(ImVec2(8, 7), IM_COL32(255, 255, 120, 255), line.c_str());
}

}  // namespace engine
