// The desktop settings file: what it keeps, what a damaged value falls back to, and how the window's
// values are fitted to the displays there are.
#include "engine/core/desktop_settings.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>

#include "engine/core/files.h"

#include "support/world.h"

using engine::DesktopSettings;
using engine::DesktopValues;
using engine::DisplayArea;
using testing_support::TempDir;

namespace {

// Writes the text to settings.json and loads it, giving back the warnings of load(). The stream is
// a temporary that closes at the end of its statement, so the whole text is on disk before load()
// opens the file. A later save() on the same object writes to this path too.
std::vector<std::string> load_text(DesktopSettings& s, const TempDir& dir, const std::string& text) {
    const auto path = dir.path() / "settings.json";
    std::ofstream(path) << text;
    return s.load(path);
}

TEST(DesktopSettings, WhatIsSavedIsWhatTheNextStartReads) {
    TempDir dir;
    DesktopSettings first;
    // The robot-game folder does not exist yet either, so the save() below has to make it as well
    // as the file.
    EXPECT_TRUE(first.load(dir.path() / "robot-game" / "settings.json").empty()) << "no file: the defaults";
    EXPECT_EQ(first.values, DesktopValues{});
    first.values.width = 1024;
    first.values.height = 600;
    first.values.x = 40;
    first.values.y = 30;
    first.values.fullscreen = true;
    first.values.vsync = false;
    first.values.frame_rate_cap = 90;
    // 0.25 and the 0.5 below are exact in binary, so the comparison of whole structs after the
    // trip through text needs no tolerance.
    first.set_volume(&DesktopValues::music_volume, 0.25f);
    first.values.quality = "low";
    first.values.render_scale = 0.5f;
    ASSERT_TRUE(first.save());

    DesktopSettings next;
    EXPECT_TRUE(next.load(dir.path() / "robot-game" / "settings.json").empty());
    EXPECT_EQ(next.values, first.values);
}

// Each text damages one key and keeps music_volume good, placed before or after the damaged one,
// so a loader that stops at the first bad value fails here.
TEST(DesktopSettings, ABadValueFallsBackToItsDefaultAndTheOthersStay) {
    struct Case {
        const char* text;
        const char* key;  // named in the warning; "" for a file that is no settings file at all
    };
    // Damage comes as a wrong type, as a number out of range and as a number no int can hold. For
    // 1e30 the range has to be checked before the conversion, since turning such a double into an
    // int is undefined in C++.
    const Case cases[] = {
        {R"({"width": "wide", "music_volume": 0.5})", "width"},
        {R"({"width": 99999, "music_volume": 0.5})", "width"},
        {R"({"height": 1.5e300, "music_volume": 0.5})", "height"},
        {R"({"music_volume": 0.5, "master_volume": 7})", "master_volume"},
        {R"({"music_volume": 0.5, "effects_volume": -0.1})", "effects_volume"},
        {R"({"music_volume": 0.5, "fullscreen": "yes"})", "fullscreen"},
        {R"({"music_volume": 0.5, "display": -1})", "display"},
        {R"({"music_volume": 0.5, "frame_rate_cap": 5})", "frame_rate_cap"},
        {R"({"music_volume": 0.5, "width": 1e30})", "width"},
        {R"({"music_volume": 0.5, "quality": "ultra"})", "quality"},
        {R"({"music_volume": 0.5, "quality": 2})", "quality"},
        {R"({"music_volume": 0.5, "render_scale": 1.5})", "render_scale"},
        {R"({"music_volume": 0.5, "render_scale": 0.01})", "render_scale"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        DesktopSettings s;
        const auto warnings = load_text(s, dir, c.text);
        // An ASSERT, because the next line reads warnings[0], which must not be touched when the
        // list is empty.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(c.key), std::string::npos) << warnings[0];
        EXPECT_FLOAT_EQ(s.values.music_volume, 0.5f) << "a good key is kept";
        // The defaults with only the good key changed: comparing whole structs shows that the
        // damaged key fell back and that no other field moved.
        DesktopValues expected;
        expected.music_volume = 0.5f;
        EXPECT_EQ(s.values, expected);
    }
    // An object cut short, valid JSON that is a list, and an empty file. Each gives one warning
    // for the file as a whole; an empty file is reported, while a missing one is not.
    for (const char* damaged : {"{\"width\": ", "[1, 2]", ""}) {
        SCOPED_TRACE(damaged);
        TempDir dir;
        DesktopSettings s;
        EXPECT_EQ(load_text(s, dir, damaged).size(), 1u);
        EXPECT_EQ(s.values, DesktopValues{});
    }
}

// fit_to() changes the values in place and returns a warning for a window it had to move or
// resize.
TEST(DesktopSettings, TheWindowIsFittedToTheDisplaysThereAreNow) {
    const std::vector<DisplayArea> one = {{0, 0, 1600, 900}};
    struct Case {
        const char* what;
        DesktopValues in;
        // What values must hold after fit_to(); centred says whether x became the kCentred marker
        // instead of a position.
        int width, height, display;
        bool centred;
        size_t warnings;
    };
    // Keeps the default size of 1280 by 720, which fits from here: 100 + 1280 = 1380 of 1600
    // across and 50 + 720 = 770 of 900 down.
    DesktopValues fits;
    fits.x = 100;
    fits.y = 50;
    // Too large for the display, and expected to come back as 1280 by 720, not shrunk to the
    // display's 1600 by 900.
    DesktopValues huge;
    huge.width = 3840;
    huge.height = 2160;
    // With one display the only index is 0, so 2 has to become 0. The position belonged to the
    // missing display and is dropped for a centred window.
    DesktopValues gone_display;
    gone_display.display = 2;
    gone_display.x = 2000;
    gone_display.y = 0;
    DesktopValues off_screen;
    off_screen.x = 5000;
    off_screen.y = 5000;
    const Case cases[] = {
        {"fits", fits, 1280, 720, 0, false, 0},
        {"larger than every display", huge, 1280, 720, 0, true, 1},
        {"on a display that is gone", gone_display, 1280, 720, 0, true, 1},
        {"off every display", off_screen, 1280, 720, 0, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopSettings s;
        s.values = c.in;
        EXPECT_EQ(s.fit_to(one).size(), c.warnings);
        EXPECT_EQ(s.values.width, c.width);
        EXPECT_EQ(s.values.height, c.height);
        EXPECT_EQ(s.values.display, c.display);
        EXPECT_EQ(s.values.x == DesktopValues::kCentred, c.centred);
    }
}

TEST(DesktopSettings, AWindowChosenOnTheCommandLineIsNotSavedOverTheFilesOwn) {
    TempDir dir;
    DesktopSettings s;
    load_text(s, dir, R"({"width": 1400, "height": 800, "master_volume": 0.5})");
    // These stand in values as the run's window, but the flag set below makes save() write the
    // window the file had. The file names no fullscreen, so its default, false, is what must be
    // written.
    s.values.width = 640;
    s.values.height = 480;
    s.values.fullscreen = true;
    s.window_overridden = true;
    // Volumes are not covered by window_overridden, so this change reaches the file; 0.75 is exact
    // as a float and as a double, which lets the JSON number be compared directly.
    s.set_volume(&DesktopValues::master_volume, 0.75f);
    ASSERT_TRUE(s.save());
    // Reads the raw JSON, since values in s still hold the 640 by 480 of the run.
    std::ifstream in(dir.path() / "settings.json");
    const auto doc = nlohmann::json::parse(in);
    EXPECT_EQ(doc["width"], 1400);
    EXPECT_EQ(doc["height"], 800);
    EXPECT_EQ(doc["fullscreen"], false);
    EXPECT_EQ(doc["master_volume"], 0.75) << "what the player changed in the run is kept";
}

TEST(DesktopSettings, ALinkedSettingsFileIsWrittenThroughToItsTarget) {
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "kept");
    std::ofstream(dir.path() / "kept" / "settings.json") << R"({"width": 1400, "height": 800})";
    const auto link = dir.path() / "settings.json";
    // The target is relative, so it is resolved from the folder of the link, not from the working
    // directory.
    std::filesystem::create_symlink("kept/settings.json", link);
    DesktopSettings s;
    EXPECT_TRUE(s.load(link).empty());
    EXPECT_EQ(s.values.width, 1400);
    s.values.width = 1024;
    ASSERT_TRUE(s.save());
    // is_symlink() looks at the link itself. Renaming a new file over the path would leave a plain
    // file here and the old width of 1400 in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays a link";
    DesktopSettings again;
    again.load(dir.path() / "kept" / "settings.json");
    EXPECT_EQ(again.values.width, 1024) << "and its target holds what was saved";
}

TEST(DesktopSettings, APipeOrADeviceIsNeitherReadNorReplaced) {
    TempDir dir;
    const auto pipe = dir.path() / "pipe.json";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const auto zero = dir.path() / "zero.json";
    // A link to the device, so the check of the kind of file has to follow links before it
    // decides.
    std::filesystem::create_symlink("/dev/zero", zero);
    for (const auto& [path, kind] : {std::pair{pipe, "a pipe"}, std::pair{zero, "a device"}}) {
        SCOPED_TRACE(path.string());
        DesktopSettings s;
        // A pipe with no writer used to block the window's start; /dev/zero read until memory ran out.
        const auto warnings = s.load(path);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find(path.string() + ": it is " + kind), std::string::npos) << warnings[0];
        EXPECT_EQ(s.values, DesktopValues{});
        s.values.width = 1024;
        // A changed value does not make the path writable: save() has to fail for a pipe or
        // device, as writing a file in its place would destroy it.
        EXPECT_FALSE(s.save());
    }
    // Asked after both saves were refused, so this shows the pipe is still there and was not
    // swapped for a plain file.
    EXPECT_EQ(engine::kind_of_special_file(pipe), "a pipe");
    EXPECT_TRUE(std::filesystem::is_symlink(zero));
}

}  // namespace
