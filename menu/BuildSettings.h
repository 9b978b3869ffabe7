#pragma once
// The build's own settings: the menu's outbound links, the share text and the promotion entries.
// They live in assets/resources/links.json so a release can change them without touching code.
#include <string>
#include <vector>

namespace menu {

struct Promotion {
    std::string icon;  // sprite path under assets/
    std::string name;
    std::string link;
};

struct BuildSettings {
    std::string more_games;
    std::string rate_us;
    std::string privacy;
    std::string share_subject;
    std::string share_body;
    std::vector<Promotion> promotions;

    // Reads the resource each time (it is tiny and read only on a tap or a widget's start). A missing
    // or damaged file, or a value of the wrong type, is logged as an error naming the file and the key;
    // what could not be read stays empty, and an empty link is refused when it is opened.
    static BuildSettings load();
};

}  // namespace menu
