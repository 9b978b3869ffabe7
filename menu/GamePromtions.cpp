/*
 * Rotates through promoted games held as three parallel lists, which come from the scene or, if it
 * gave none, from the build settings. Filling must precede enabling, because enabling checks that
 * an entry exists, shows the first and starts the timed routine. Each change of entry also sets
 * the link that a tap opens, so icon, name and link belong together.
 */
#include "menu/GamePromtions.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "menu/BuildSettings.h"

ENGINE_COMPONENT(GamePromtions, "GamePromtions") {
    t.field("icon_place", &GamePromtions::icon_place).doc("image the shown game's icon is drawn in");
    t.field("name_txt", &GamePromtions::name_txt).doc("text the shown game's name is written in");
    t.field("icons", &GamePromtions::icons)
        .doc("icons of the promoted games, one per entry; empty: from the promotion settings");
    t.field("names", &GamePromtions::names).doc("names of the promoted games, in the order of icons");
    t.field("Links", &GamePromtions::Links)
        .doc("links opened when each promoted game is tapped, in the order of icons");
    t.method("links_btn_clicked", &GamePromtions::links_btn_clicked);
}

void GamePromtions::awake() {
    // One filled list is enough to keep the scene's own data; the settings are not mixed into it.
    if (!icons.empty() || !names.empty() || !Links.empty()) return;
    for (const menu::Promotion& p : menu::BuildSettings::load().promotions) {
        std::shared_ptr<engine::Sprite> sprite;
        if (!p.icon.empty()) {
            auto loaded = engine::load_asset<engine::Sprite>(p.icon);
            if (loaded)
                sprite = std::move(*loaded);
            else
                engine::log_error("promotion '" + p.name + "': " + loaded.message());
        }
        // A failed or absent icon still adds a null sprite, so the lists stay in step: if the
        // second of three icons fails, index 2 still gives the third game's name and link.
        icons.push_back(std::move(sprite));
        names.push_back(p.name);
        Links.push_back(p.link);
    }
}

size_t GamePromtions::entries() const {
    // The shortest list decides: 4 icons, 4 names and 3 links give 3 entries, so no index below
    // this runs past a list.
    return std::min({icons.size(), names.size(), Links.size()});
}

void GamePromtions::on_enable() {
    if (entries() == 0) {
        engine::log_error("GamePromtions on '" + object().path() + "' has no promotion to show");
        return;
    }
    if (icons.size() != names.size() || names.size() != Links.size())
        engine::log_warning("GamePromtions on '" + object().path() +
                            "': icons, names and links differ in length; only complete entries are shown");
    // Shown before the routine starts, since that waits first; without this a tap in the first 1.8
    // seconds would have no link.
    show(0);
    start_routine(rotation());
}

engine::Routine GamePromtions::rotation() {
    while (true) {
        co_await engine::realtime_seconds(1.8f);
        show(static_cast<size_t>(engine().random().range(0, static_cast<int>(entries()))));
    }
}

// Does no range check: the index must be below entries().
void GamePromtions::show(size_t index) {
    if (icon_place) icon_place->sprite = icons[index];
    if (name_txt) name_txt->text = names[index];
    current_link = Links[index];
}

void GamePromtions::links_btn_clicked() {
    engine().app().open_url(current_link);
}
