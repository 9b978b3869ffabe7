/*
 * Checks a store of integers and floats, kept by key and saved as a JSON file, through its whole
 * life: loading in the constructor, changes held in memory, and commit writing them out. The file
 * tests mostly share one path: put something in a scratch folder, open Prefs on it, then compare
 * values, log lines and the folder's contents. Results are read back either by a later Prefs or
 * straight from the bytes, which needs no second copy of the store. The last tests fork real
 * processes, to get a process id that is no longer in use and to kill a writer in the middle of
 * its work.
 */
#include "engine/core/prefs.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "support/world.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using engine::Prefs;
using engine::Severity;

namespace {

// Gives the file's bytes unchanged, as binary mode does no line-end translation. A file that can't
// be opened gives an empty string, so a missing file and an empty one look the same here.
std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of the
// statement, so the bytes can be read by the next line. It creates no folders, and a failed open
// goes unnoticed.
void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What a folder holds, but for the lock beside the saves, which stays as long as anything may save.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() != ".lock") names.push_back(e.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to let callers compare
    // whole lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Floats compared by bits: -0.0 and 0.0 must not pass for each other.
// An integer as the file holds it, read without a second copy of the preferences.
int32_t saved_int(const fs::path& path, const std::string& key) {
    // Gives -1 if the text doesn't parse or lacks the key, so tests must expect some other number.
    // A key that holds a float makes std::get throw.
    const auto values = Prefs::parse(read_bytes(path));
    if (!values || !values->count(key)) return -1;
    return std::get<int32_t>(values->at(key));
}

// Equal sizes come first: then finding every key of a in b is enough, as b has no room for extra
// ones. The index comparison keeps an integer 2 and a float 2.0 apart.
bool same_values(const std::map<std::string, Prefs::Value>& a, const std::map<std::string, Prefs::Value>& b) {
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a) {
        auto it = b.find(key);
        if (it == b.end() || it->second.index() != value.index()) return false;
        // Both sides are known to hold the same type by now, so the std::get calls on the other
        // map can't throw.
        if (const float* f = std::get_if<float>(&value)) {
            if (std::bit_cast<uint32_t>(*f) != std::bit_cast<uint32_t>(std::get<float>(it->second)))
                return false;
        } else if (std::get<int32_t>(value) != std::get<int32_t>(it->second)) {
            return false;
        }
    }
    return true;
}

}  // namespace

TEST(Prefs, AbsentKeysReadZeroAndEachKeyHoldsOneType) {
    // Made without a path, this one lives in memory alone and touches no file.
    Prefs prefs;
    EXPECT_EQ(prefs.get_int("Level"), 0);
    EXPECT_EQ(prefs.get_float("sound_value"), 0.0f);
    EXPECT_EQ(prefs.get_int("Level", 7), 7);
    EXPECT_FALSE(prefs.has_key("Level"));

    prefs.set_int("Level", 3);
    EXPECT_TRUE(prefs.has_key("Level"));
    EXPECT_EQ(prefs.get_int("Level"), 3);
    // The key holds an integer, so a float read gives the caller's default 2.5 and not 3 converted
    // to 3.0.
    EXPECT_EQ(prefs.get_float("Level", 2.5f), 2.5f);

    prefs.set_float("Level", 1.5f);  // replaces the integer
    EXPECT_EQ(prefs.get_float("Level"), 1.5f);
    EXPECT_EQ(prefs.get_int("Level", -1), -1);

    prefs.delete_key("Level");
    EXPECT_FALSE(prefs.has_key("Level"));
    EXPECT_EQ(prefs.get_int("Level"), 0);
    EXPECT_EQ(prefs.get_float("Level"), 0.0f);
}

TEST(Prefs, DirtyOnlyWhenAValueActuallyChanges) {
    // One change and whether it should leave the store dirty. The steps share one Prefs and run in
    // order, so each builds on what the ones before left behind.
    struct Step {
        const char* what;
        std::function<void(Prefs&)> apply;
        bool dirty;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Key a goes through 1, 1, 2, 2.0, 2.0 and 2: a change of type alone counts as a change,
    // though the numbers are equal. Moving or removing a step changes what the later ones start
    // from.
    const Step steps[] = {
        {"new int", [](Prefs& p) { p.set_int("a", 1); }, true},
        {"same int", [](Prefs& p) { p.set_int("a", 1); }, false},
        {"other int", [](Prefs& p) { p.set_int("a", 2); }, true},
        {"float over int of equal value", [](Prefs& p) { p.set_float("a", 2.0f); }, true},
        {"same float", [](Prefs& p) { p.set_float("a", 2.0f); }, false},
        {"int over float of equal value", [](Prefs& p) { p.set_int("a", 2); }, true},
        {"zero float", [](Prefs& p) { p.set_float("z", 0.0f); }, true},
        {"negative zero", [](Prefs& p) { p.set_float("z", -0.0f); }, true},
        {"NaN is refused", [nan](Prefs& p) { p.set_float("z", nan); }, false},
        {"delete missing key", [](Prefs& p) { p.delete_key("missing"); }, false},
        {"delete key", [](Prefs& p) { p.delete_key("a"); }, true},
        {"delete all", [](Prefs& p) { p.delete_all(); }, true},
        {"delete all when empty", [](Prefs& p) { p.delete_all(); }, false},
    };
    testing_support::ScopedCapture capture;
    Prefs prefs;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.apply(prefs);
        EXPECT_EQ(prefs.dirty(), step.dirty);
        // Clearing the flag after each step lets the next one be judged on its own change.
        EXPECT_TRUE(prefs.commit());  // in memory: only clears the flag
        EXPECT_FALSE(prefs.dirty());
        if (std::string(step.what) == "NaN is refused") {
            // The step before left -0.0 in z, and the refused NaN must not disturb it. The bits
            // are compared because -0.0 == 0.0 would hold for ordinary floats. The 1.0 default
            // would show if the key had been lost.
            EXPECT_EQ(std::bit_cast<uint32_t>(prefs.get_float("z", 1.0f)), std::bit_cast<uint32_t>(-0.0f));
            EXPECT_EQ(capture.of(Severity::warning).size(), 1u);
        }
    }
}

TEST(Prefs, CommittedValuesReadBackBitIdentical) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "not-yet" / "prefs.json";  // commit creates the folder
    // Picks values that a careless writer would spoil: both ends of the integer range, floats such
    // as 0.1 and 1/3 that need enough digits to come back exactly, the smallest and largest
    // floats, and a key whose quotes must be escaped.
    const std::map<std::string, Prefs::Value> values = {
        {"Level", int32_t{3}},
        {"min", std::numeric_limits<int32_t>::min()},
        {"max", std::numeric_limits<int32_t>::max()},
        {"sound_value", 1.0f},
        {"tenth", 0.1f},
        {"third", 1.0f / 3.0f},
        {"negative_zero", -0.0f},
        {"tiny", std::numeric_limits<float>::denorm_min()},
        {"huge", std::numeric_limits<float>::max()},
        {"lowest", std::numeric_limits<float>::lowest()},
        {"key with spaces and \"quotes\"", 2.5f},
    };
    testing_support::ScopedCapture capture;
    {
        // Lives in its own scope, so it and its hold on the saves are gone before the file is
        // opened again.
        Prefs prefs(path);
        for (const auto& [key, value] : values) {
            // The variant's type picks the setter, so each value is stored under the type the
            // comparison later expects.
            if (const float* f = std::get_if<float>(&value))
                prefs.set_float(key, *f);
            else
                prefs.set_int(key, std::get<int32_t>(value));
        }
        ASSERT_TRUE(prefs.commit());
        EXPECT_FALSE(prefs.dirty());
    }
    Prefs reread(path);
    EXPECT_TRUE(same_values(reread.values(), values)) << read_bytes(path);
    EXPECT_FALSE(reread.damaged_path());
    EXPECT_FALSE(reread.dirty());
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(capture.sink.entries.empty()) << capture.sink.texts().front();
    // Finding just the one name also shows that the commit left no temporary file behind.
    EXPECT_EQ(names_in(path.parent_path()), std::vector<std::string>{"prefs.json"});
}

TEST(Prefs, ValuesSetTogetherLandTogetherAtCommit) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    Prefs prefs(path);
    ASSERT_TRUE(prefs.commit());
    EXPECT_FALSE(fs::exists(path));  // nothing changed, nothing written

    prefs.set_int("Level", 1);
    prefs.set_float("sound_value", 0.5f);
    ASSERT_TRUE(prefs.commit());
    prefs.set_int("Level", 2);
    prefs.set_float("sound_value", 0.25f);
    {
        // Opened while the new pair is set but not yet committed, so it must see both old values,
        // 1 and 0.5. One old and one new value would mean that a setter had written to the file.
        Prefs before(path);
        EXPECT_EQ(before.get_int("Level"), 1);
        EXPECT_EQ(before.get_float("sound_value"), 0.5f);
    }
    ASSERT_TRUE(prefs.commit());
    Prefs after(path);
    EXPECT_EQ(after.get_int("Level"), 2);
    EXPECT_EQ(after.get_float("sound_value"), 0.25f);
}

TEST(Prefs, DamagedFileIsMovedAsideAndPlayStartsFromDefaults) {
    // Bytes that can't be taken as a preferences file at all, unlike a well-formed file with one
    // bad value, which is covered by a later test.
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;  // part of the warning
    };
    // The truncated text is 45 characters long, so the error is placed at column 46, just past its
    // end. The binary case gives its length, 10, because a string built from the pointer alone
    // would stop at the leading zero byte and be empty.
    const Case cases[] = {
        {"truncated JSON", R"({"version": 1, "values": {"Level": {"int": 3})", "line 1, column 46"},
        {"empty file", "", "not valid JSON"},
        {"binary junk", std::string("\0\xff\x13garbage", 10), "not valid JSON"},
        {"another format", R"({"version": 2, "values": {"Level": {"int": 3}}})", "\"version\" must be 1"},
        {"nested too deep",
         R"({"version": 1, "values": )" + std::string(300, '[') + std::string(300, ']') + "}",
         "nested deeper than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path path = dir.path() / "prefs.json";
        write_bytes(path, c.bytes);
        testing_support::ScopedCapture capture;

        Prefs prefs(path);
        EXPECT_TRUE(prefs.values().empty());
        EXPECT_EQ(prefs.get_int("Level"), 0);
        ASSERT_TRUE(prefs.damaged_path());
        // Taken as a copy, as the damaged file is compared again after the commit below.
        const fs::path moved = *prefs.damaged_path();
        EXPECT_EQ(moved.parent_path(), path.parent_path());
        EXPECT_TRUE(moved.filename().string().starts_with("prefs.json.damaged-")) << moved;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(read_bytes(moved), c.bytes);

        const std::vector<std::string> warnings = capture.of(Severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        // The player needs both names from the one warning: the file that was damaged and the
        // place where it is now.
        EXPECT_NE(warnings[0].find(path.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(moved.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];

        // Play goes on: new values are saved and the damaged copy stays untouched.
        prefs.set_int("Level", 1);
        ASSERT_TRUE(prefs.commit());
        EXPECT_EQ(saved_int(path, "Level"), 1);
        EXPECT_EQ(read_bytes(moved), c.bytes);
        // Still the one warning from the load: a commit that works after the damage logs nothing
        // more.
        EXPECT_EQ(capture.sink.entries.size(), 1u);
    }
}

TEST(Prefs, RepeatedDamageKeepsEveryCopy) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    testing_support::ScopedCapture capture;
    std::vector<fs::path> moved;
    // Usually within one second, so the later copies need the counter suffix.
    for (const char* bytes : {"first {", "second [", "third \""}) {
        // The round before moved its file away, so each round starts with a new damaged file under
        // the same name.
        write_bytes(path, bytes);
        Prefs prefs(path);
        ASSERT_TRUE(prefs.damaged_path());
        moved.push_back(*prefs.damaged_path());
    }
    // Read after all three rounds, so a later copy that had overwritten an earlier one would show
    // here.
    EXPECT_EQ(read_bytes(moved[0]), "first {");
    EXPECT_EQ(read_bytes(moved[1]), "second [");
    EXPECT_EQ(read_bytes(moved[2]), "third \"");
    EXPECT_EQ(capture.of(Severity::warning).size(), 3u);
}

TEST(Prefs, BadValuesAreResetAloneAndTheRestOfTheProgressIsKept) {
    // Holds zeros on purpose for the checks below: a key that was lost also reads as 0, so a zero
    // that was kept needs another way to be told apart.
    const std::string good =
        R"("UnlockedLevels": {"int": 4}, "Char_01": {"int": 0}, "sound_value": {"float": 0.0})";
    struct Case {
        const char* what;
        std::string entry;  // the "TotalEarnings" entry
        const char* reason;
    };
    // The number cases sit just outside what fits: 2147483648 is one more than the largest 32-bit
    // integer, and 1e39 is above the largest float, about 3.4e38, though a double holds it.
    const Case cases[] = {
        {"a text for the entry", R"("lots")", "must be an object"},
        {"a text for the int", R"({"int": "lots"})", "must be an integer"},
        {"a float for the int", R"({"int": 5.5})", "must be an integer, not 5.5"},
        {"an int past 32 bits", R"({"int": 2147483648})", "32-bit"},
        {"a float past float range", R"({"float": 1e39})", "finite"},
        {"two types at once", R"({"int": 1, "float": 1.0})", "one field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path path = dir.path() / "prefs.json";
        // The bad entry stands first, so the good ones are kept only if loading goes on after it.
        const std::string bytes =
            R"({"version": 1, "values": {"TotalEarnings": )" + c.entry + ", " + good + "}}";
        write_bytes(path, bytes);
        testing_support::ScopedCapture capture;

        Prefs prefs(path);
        EXPECT_TRUE(prefs.load_error().empty());
        EXPECT_FALSE(prefs.has_key("TotalEarnings"));
        EXPECT_EQ(prefs.get_int("TotalEarnings"), 0);
        EXPECT_EQ(prefs.get_int("UnlockedLevels"), 4);
        // get_int would give 0 for a missing key as well, so has_key is what shows that the stored
        // 0 survived. The float below uses a default of 1 for the same purpose.
        EXPECT_TRUE(prefs.has_key("Char_01"));
        EXPECT_EQ(prefs.get_float("sound_value", 1.0f), 0.0f);

        const std::vector<std::string> warnings = capture.of(Severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("TotalEarnings"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.reason), std::string::npos) << warnings[0];
        ASSERT_TRUE(prefs.damaged_path());
        EXPECT_NE(warnings[0].find(prefs.damaged_path()->string()), std::string::npos) << warnings[0];
        EXPECT_TRUE(prefs.damaged_path()->filename().string().starts_with("prefs.json.damaged-"));
        // Here the original is copied and not moved, so the same bytes are found under both names
        // until the next commit.
        EXPECT_EQ(read_bytes(*prefs.damaged_path()), bytes) << "the original is kept beside the file";
        EXPECT_EQ(read_bytes(path), bytes) << "the file itself waits for the next commit";

        // The next commit writes the good keys back without the bad one.
        EXPECT_TRUE(prefs.dirty());
        ASSERT_TRUE(prefs.commit());
        Prefs reread(path);
        EXPECT_FALSE(reread.damaged_path());
        // UnlockedLevels, Char_01 and sound_value; the entry that was reset is not written back.
        EXPECT_EQ(reread.values().size(), 3u);
        EXPECT_EQ(reread.get_int("UnlockedLevels"), 4);
    }
}

TEST(Prefs, AValueOfTheOtherTypeIsReadAsTheDefaultWithAWarning) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    write_bytes(path,
                R"({"version": 1, "values": {"TotalEarnings": {"float": 5.5}, "sound_value": {"int": 1}}})");
    testing_support::ScopedCapture capture;
    Prefs prefs(path);
    EXPECT_EQ(prefs.get_int("TotalEarnings", 7), 7);
    // The same read again must give the default again but add no second warning, which the count
    // of two below relies on.
    EXPECT_EQ(prefs.get_int("TotalEarnings", 7), 7);
    EXPECT_EQ(prefs.get_float("sound_value", 1.0f), 1.0f);
    const std::vector<std::string> warnings = capture.of(Severity::warning);
    ASSERT_EQ(warnings.size(), 2u) << "once per key";
    EXPECT_NE(warnings[0].find("\"TotalEarnings\" does not hold an integer"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[1].find("\"sound_value\" does not hold a float"), std::string::npos) << warnings[1];
}

TEST(Prefs, APathThatIsNoRegularFileIsAnErrorAndIsLeftAlone) {
    // Something other than a readable regular file stands at the path. Nothing is moved aside in
    // these cases: the load records an error, and commits are refused from then on.
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    // The pipe has no writer, and an ordinary open for reading would wait for one, so the load has
    // to look at the kind of file first. The looping link points to its own name, and "levels" is
    // part of the system's message for too many symbolic links.
    std::vector<Case> cases = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inside"); }, "a folder"},
        {"a link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "a device"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "a pipe"},
        {"a link that loops", [](const fs::path& p) { fs::create_symlink(p.filename(), p); }, "levels"},
    };
    // The permission bits do not stop root.
    if (geteuid() != 0)
        cases.push_back({"an unreadable file",
                         [](const fs::path& p) {
                             write_bytes(p, "{}");
                             fs::permissions(p, fs::perms::none);
                         },
                         "Permission denied"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path path = dir.path() / "prefs.json";
        c.make(path);
        // Listed after the obstacle is in place, so the comparison at the end is against the
        // folder as the load found it.
        const std::vector<std::string> before = names_in(dir.path());
        testing_support::ScopedCapture capture;

        Prefs prefs(path);
        EXPECT_FALSE(prefs.damaged_path());
        EXPECT_NE(prefs.load_error().find(path.string()), std::string::npos) << prefs.load_error();
        EXPECT_NE(prefs.load_error().find(c.reason), std::string::npos) << prefs.load_error();
        // The error kept in load_error is also the one logged, word for word.
        EXPECT_EQ(capture.of(Severity::error), std::vector<std::string>{prefs.load_error()});

        prefs.set_int("Level", 4);
        // The refusal is reported by the return value alone; the log still holds just the line
        // from the load.
        EXPECT_FALSE(prefs.commit());
        EXPECT_EQ(names_in(dir.path()), before) << "nothing moved, replaced or created";
        EXPECT_EQ(capture.sink.entries.size(), 1u);
    }
}

TEST(Prefs, ALinkedFileIsReadAndWrittenThroughItsLink) {
    testing_support::TempDir dir;
    fs::create_directories(dir.path() / "real");
    const fs::path target = dir.path() / "real" / "saves.json";
    write_bytes(target, R"({"version": 1, "values": {"TotalEarnings": {"int": 300}}})");
    const fs::path link = dir.path() / "prefs.json";
    // A relative target is resolved from the folder the link is in and not from the working
    // directory, so the link works only if the store follows that rule too.
    fs::create_symlink(fs::path("real") / "saves.json", link);  // relative, as users often make them
    const fs::path dangling = dir.path() / "other.json";
    // Points to a file that doesn't exist yet, so the first commit must create the target and
    // leave the link as it is.
    fs::create_symlink(dir.path() / "real" / "later.json", dangling);

    Prefs prefs(link);
    EXPECT_EQ(prefs.get_int("TotalEarnings"), 300);
    prefs.set_int("TotalEarnings", 400);
    ASSERT_TRUE(prefs.commit());
    // Renaming a finished file onto the link's own path would put a regular file in its place and
    // leave the target with the old 300.
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(saved_int(target, "TotalEarnings"), 400);

    Prefs fresh(dangling);
    fresh.set_int("Level", 2);
    ASSERT_TRUE(fresh.commit());
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(saved_int(dir.path() / "real" / "later.json", "Level"), 2);
    EXPECT_EQ(names_in(dir.path() / "real"), (std::vector<std::string>{"later.json", "saves.json"}));
}

TEST(Prefs, ASecondCopyOnTheSameSavesPlaysWithoutSavingAndSaysSo) {
    // Each copy used to write its whole map at commit: both earning 100 left the file 100 up, not 200.
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    write_bytes(path, R"({"version": 1, "values": {"TotalEarnings": {"int": 1000}}})");
    // Opened before the second, so this is the one that may save. The capture starts after it, so
    // the single warning counted below belongs to the second copy.
    Prefs first(path);
    testing_support::ScopedCapture capture;
    {
        Prefs second(path);
        EXPECT_FALSE(first.open_elsewhere());
        EXPECT_TRUE(second.open_elsewhere());
        ASSERT_EQ(capture.of(Severity::warning).size(), 1u);
        EXPECT_NE(capture.of(Severity::warning)[0].find("the game is open elsewhere"), std::string::npos);
        EXPECT_EQ(second.get_int("TotalEarnings"), 1000) << "it reads the saves";
        second.set_int("TotalEarnings", 1100);
        // Returns true and clears the flag although nothing is written, so a caller that commits
        // whenever the store is dirty doesn't take it for a failure.
        EXPECT_TRUE(second.commit()) << "not saving is no failure to report every frame";
        EXPECT_FALSE(second.dirty());
        first.set_int("TotalEarnings", 1100);
        ASSERT_TRUE(first.commit());
    }
    EXPECT_EQ(capture.of(Severity::error), std::vector<std::string>{});
    EXPECT_EQ(saved_int(path, "TotalEarnings"), 1100) << "what the first copy saved";
}

TEST(Prefs, TheLockIsFreedWithItsCopy) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    { Prefs first(path); }
    {
        Prefs next(path);
        // The copy above lasted for one statement. If its destructor had kept the lock, this one
        // would count as the second copy and its commit would write nothing.
        EXPECT_FALSE(next.open_elsewhere());
        next.set_int("Level", 3);
        ASSERT_TRUE(next.commit());
    }
    EXPECT_EQ(Prefs(path).get_int("Level"), 3);
}

TEST(Prefs, AFailingSaveIsLoggedOnceRetriedWithBackOffAndReportedWhenItWorksAgain) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "blocker" / "prefs.json";
    // The commit has to create the folder "blocker", which can't be done while a file has that
    // name, so each attempt fails until the file is removed.
    write_bytes(dir.path() / "blocker", "x");  // a file where the folder should be
    testing_support::ScopedCapture capture;
    Prefs prefs(path);

    // Ten seconds of frames at 60 a second, each with a change: one error line.
    for (int frame = 0; frame < 600; ++frame) {
        // The time passed in runs from 0 to 599/60, about 9.98 seconds. Each frame brings a new
        // value, so the store stays dirty and a save is wanted throughout.
        prefs.set_int("Level", frame);
        EXPECT_FALSE(prefs.commit_when_due(frame / 60.0));
    }
    ASSERT_EQ(capture.of(Severity::error).size(), 1u);
    EXPECT_NE(capture.of(Severity::error)[0].find(path.string()), std::string::npos);

    // Mended: not tried before the back-off has passed, then saved and said so.
    fs::remove(dir.path() / "blocker");
    // The way is clear by now, yet the call returns false, because the wait begun by the last
    // failure is not over at 10 seconds. At 30 seconds it is.
    EXPECT_FALSE(prefs.commit_when_due(10.0));
    EXPECT_TRUE(prefs.dirty());
    EXPECT_TRUE(prefs.commit_when_due(30.0));
    EXPECT_FALSE(prefs.dirty());
    // The last value set in the loop: the failed attempts lost none of the changes.
    EXPECT_EQ(saved_int(path, "Level"), 599);
    const std::vector<std::string> messages = capture.of(Severity::message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("saved to " + path.string() + " again"), std::string::npos) << messages[0];

    // A later failure is news again.
    fs::remove_all(dir.path() / "blocker");
    write_bytes(dir.path() / "blocker", "x");
    prefs.set_int("Level", 1);
    // Just one second after the save that worked, this attempt is made and logged at once, so that
    // success has ended both the wait and the silence.
    EXPECT_FALSE(prefs.commit_when_due(31.0));
    EXPECT_EQ(capture.of(Severity::error).size(), 2u);
}

TEST(Prefs, AnEngineOnAFailingDiskLogsOneLineNotOnePerFrame) {
    testing_support::TempDir dir;
    write_bytes(dir.path() / "blocker", "x");
    testing_support::ScopedCapture capture;
    {
        // The engine lives in this inner scope because its last attempt to save comes when it is
        // destroyed, and the line about that is looked for afterwards.
        engine::EngineConfig config;
        config.headless = true;
        config.prefs_path = dir.path() / "blocker" / "prefs.json";
        engine::Engine e(config);
        for (int frame = 0; frame < 600; ++frame) {
            e.prefs().set_int("Level", frame);
            e.step();
        }
    }
    // Counts by the text of the line and not by severity alone, so the separate line written at
    // exit is not mistaken for a repeat.
    size_t lines = 0;
    for (const std::string& text : capture.of(Severity::error))
        lines += text.find("could not save preferences") != std::string::npos ? 1 : 0;
    EXPECT_EQ(lines, 1u);
    EXPECT_TRUE(capture.sink.contains("could not be saved at exit"));
}

TEST(Prefs, ParseAcceptsOnlyTheFileFormat) {
    // Each text breaks the format in one place. The largest integer here is 2^64 - 1, which would
    // turn into -1 if it were cut down to 32 bits before the range check. 1e999 is too large even
    // for a double, while -1e39 fits a double but not a float.
    const char* rejected[] = {
        "[]",
        "3",
        R"({"values": {}})",
        R"({"version": 2, "values": {}})",
        R"({"version": "1", "values": {}})",
        R"({"version": 1.0, "values": {}})",
        R"({"version": 1})",
        R"({"version": 1, "values": []})",
        R"({"version": 1, "values": {}, "extra": 0})",
        R"({"version": 1, "values": {"a": {}}})",
        R"({"version": 1, "values": {"a": {"int": 1, "float": 1.0}}})",
        R"({"version": 1, "values": {"a": {"string": "x"}}})",
        R"({"version": 1, "values": {"a": {"int": "1"}}})",
        R"({"version": 1, "values": {"a": {"int": 1.5}}})",
        R"({"version": 1, "values": {"a": {"int": true}}})",
        R"({"version": 1, "values": {"a": {"int": -2147483649}}})",
        R"({"version": 1, "values": {"a": {"int": 18446744073709551615}}})",
        R"({"version": 1, "values": {"a": {"float": null}}})",
        R"({"version": 1, "values": {"a": {"float": 1e999}}})",
        R"({"version": 1, "values": {"a": {"float": -1e39}}})",
    };
    for (const char* text : rejected) {
        SCOPED_TRACE(text);
        // Stricter than opening a file: here one bad value makes the whole text fail, where the
        // constructor would reset that value and keep the rest.
        const auto parsed = Prefs::parse(text);
        EXPECT_FALSE(parsed);
        EXPECT_FALSE(parsed.message().empty());
    }

    auto parsed = Prefs::parse(
        R"({"version": 1, "values": {"lo": {"int": -2147483648}, "hi": {"int": 2147483647},
            "whole": {"float": 2}, "sound_value": {"float": 1.0}}})");
    ASSERT_TRUE(parsed) << parsed.message();
    // "whole" is written as 2 in the file but must arrive as a float, since the field name decides
    // the type. same_values would reject an integer 2 here.
    const std::map<std::string, Prefs::Value> expected = {{"lo", std::numeric_limits<int32_t>::min()},
                                                          {"hi", std::numeric_limits<int32_t>::max()},
                                                          {"whole", 2.0f},
                                                          {"sound_value", 1.0f}};
    EXPECT_TRUE(same_values(*parsed, expected));
}

TEST(Prefs, FailedCommitKeepsChangesAndLeavesNoTemporaryFile) {
    // Ways to make a save fail and to clear the way again. Both functions get the scratch folder,
    // not the path of the file.
    struct Case {
        const char* what;
        const char* file;  // under the scratch folder
        std::function<void(const fs::path&root)> block, unblock;
    };
    const Case cases[] = {
        {"a file where the folder should be", "blocker/prefs.json",
         [](const fs::path& root) { write_bytes(root / "blocker", "x"); },
         [](const fs::path& root) { fs::remove(root / "blocker"); }},
        {"a non-empty folder in the file's place", "prefs.json",
         [](const fs::path& root) { fs::create_directories(root / "prefs.json" / "inside"); },
         [](const fs::path& root) { fs::remove_all(root / "prefs.json"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing_support::TempDir dir;
        const fs::path path = dir.path() / c.file;
        testing_support::ScopedCapture capture;
        // Made before the obstacle appears, so the load finds nothing wrong. The failure then
        // belongs to the commit and can be mended, unlike an error at load, after which commits
        // are refused.
        Prefs prefs(path);
        prefs.set_int("Level", 5);
        prefs.set_float("sound_value", 0.75f);
        c.block(dir.path());
        const std::vector<std::string> before = names_in(dir.path());

        EXPECT_FALSE(prefs.commit());
        // The store must stay dirty, or the commit after the way is cleared would find nothing to
        // write and the two values would be lost.
        EXPECT_TRUE(prefs.dirty());
        EXPECT_EQ(names_in(dir.path()), before);  // no temporary file left behind
        const std::vector<std::string> errors = capture.of(Severity::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path.string()), std::string::npos) << errors[0];

        c.unblock(dir.path());
        ASSERT_TRUE(prefs.commit());
        Prefs reread(path);
        EXPECT_EQ(reread.get_int("Level"), 5);
        EXPECT_EQ(reread.get_float("sound_value"), 0.75f);
    }
}

TEST(Prefs, TemporaryFileOfADeadProcessIsCleanedUp) {
    testing_support::TempDir dir;
    // A child that exits at once and is waited for leaves a process id that no longer belongs to a
    // running process. Without waitpid it would stay as a zombie, and its id would still count as
    // in use.
    const pid_t dead = fork();
    ASSERT_NE(dead, -1);
    // _exit skips the exit handlers and the flushing of buffers that the child has copied from the
    // test program.
    if (dead == 0) _exit(0);
    ASSERT_EQ(waitpid(dead, nullptr, 0), dead);

    const std::string stale = "prefs.json.tmp-" + std::to_string(dead);
    // The parent of the test is still running, so a file with its id may be in use and must stay.
    const std::string live = "prefs.json.tmp-" + std::to_string(getppid());  // another process may finish it
    // Carries the dead id but belongs to another file's saves, so the clean-up must match the name
    // as well as the process.
    const std::string other = "options.json.tmp-" + std::to_string(dead);
    for (const std::string& name : {stale, live, other}) write_bytes(dir.path() / name, "{");

    Prefs prefs(dir.path() / "prefs.json");
    EXPECT_FALSE(prefs.damaged_path());
    std::vector<std::string> expected = {live, other};
    // Puts the two names in the order that names_in returns.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir.path()), expected);
}

namespace {

// All four are set to the same number in each commit, so a file mixing two commits would show keys
// that disagree.
constexpr const char* crash_keys[] = {"Level", "Coins", "Stars", "Deaths"};

// Runs in the forked child: no gtest here, only exit codes. Each value whose commit returned is
// reported on `done`, so the parent knows what the file must never fall behind.
[[noreturn]] void commit_until_killed(const fs::path& path, int done) {
    try {
        // The exit codes tell the parent what went wrong: 3 for a file found damaged, 4 for a
        // failed commit, 5 for an exception and 6 for a failed report.
        Prefs prefs(path);
        if (prefs.damaged_path()) _exit(3);
        // Goes on from the saved number, so the numbers keep rising from one child to the next and
        // a step back means a lost commit.
        int32_t counter = prefs.get_int("Level");
        for (int i = 0; i < 1000000; ++i) {
            ++counter;
            for (const char* key : crash_keys) prefs.set_int(key, counter);
            prefs.set_float("sound_value", static_cast<float>(counter) * 0.25f);
            if (!prefs.commit()) _exit(4);
            // Must come after the commit has returned. Reported earlier, a number could reach the
            // parent although the kill came before it was in the file.
            if (write(done, &counter, sizeof counter) != sizeof counter) _exit(6);
        }
        _exit(0);
    } catch (...) {
        // An exception must not leave this function, or the child would go on running the parent's
        // tests.
        _exit(5);
    }
}

}  // namespace

TEST(Prefs, KilledMidCommitNeverLeavesATornOrMixedFile) {
    testing_support::TempDir dir;
    const fs::path path = dir.path() / "prefs.json";
    // Kept in the trace, so a failing run can be repeated with the same pauses, though the moment
    // each kill lands still depends on the machine.
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> pause_us(0, 3000);

    int32_t last = 0;
    for (int round = 0; round < 300; ++round) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            close(done[0]);
            commit_until_killed(path, done[1]);
        }
        // The parent's copy of the writing end has to be closed, or the reading loop below would
        // never see the end of the pipe and would wait forever.
        close(done[1]);

        if (round == 0) {
            // Let one commit land first, so every later kill hits a file that already exists.
            for (int i = 0; i < 500 && !fs::exists(path); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } else {
            // A pause from 0 to 3 milliseconds lets the kill fall at a different point each time,
            // even before the child has opened the file.
            std::this_thread::sleep_for(std::chrono::microseconds(pause_us(rng)));
        }
        kill(child, SIGKILL);
        int status = 0;
        // Once the child has been waited for, nobody writes to the file or the pipe any more, so
        // both can be read in peace.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // A child ended by the kill has no exit status and is the normal case. One that left by
        // itself must have finished its loop with 0.
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << "child failed in round " << round;
        }

        ASSERT_TRUE(fs::exists(path)) << "round " << round;
        const std::string text = read_bytes(path);
        auto values = Prefs::parse(text);
        ASSERT_TRUE(values) << "round " << round << ": " << values.message() << "\n" << text;
        // Four counter keys and sound_value, so five entries; a file cut short would have fewer.
        ASSERT_EQ(values->size(), std::size(crash_keys) + 1) << text;
        const int32_t counter = std::get<int32_t>(values->at("Level"));
        for (const char* key : crash_keys) ASSERT_EQ(std::get<int32_t>(values->at(key)), counter) << text;
        // The same product is worked out here as in the child, and floats come back from the file
        // exactly, so no tolerance is needed.
        ASSERT_EQ(std::get<float>(values->at("sound_value")), static_cast<float>(counter) * 0.25f) << text;
        // last is what the file held after the round before, so even a child killed before its
        // first commit must leave that number in place.
        ASSERT_GE(counter, last) << "a committed value was lost in round " << round;
        // Every commit the child saw succeed is in the file.
        int32_t reported = last, value = 0;
        while (read(done[0], &value, sizeof value) == sizeof value) reported = value;
        close(done[0]);
        // The file may be ahead but not behind: if the kill falls between the commit of 42 and its
        // report, the file holds 42 and the last report is 41.
        ASSERT_GE(counter, reported) << "the file fell behind a commit that had returned, in round " << round;
        last = counter;
    }
    EXPECT_GT(last, 0);
    // Each killed child may leave its temporary file; the next load clears them.
    Prefs final_load(path);
    // The load above ran when all the children were dead, so their temporary files could all be
    // removed.
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"prefs.json"});
}
