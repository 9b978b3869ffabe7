#include "ads/mediation/AdConfigurationCheck.h"

#include "engine/core/files.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>

#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/AdTypes.h"

namespace Quillon {

namespace {

namespace Data = QuillonAdsData;
using Data::AdFormat;
using nlohmann::json;

struct FormatKey {
    const char* key;
    AdFormat format;
};
constexpr FormatKey kFormats[] = {{"interstitial", AdFormat::Interstitial},
                                  {"rewarded", AdFormat::Rewarded},
                                  {"banner", AdFormat::Banner},
                                  {"nativeAd", AdFormat::Native}};

// Names and values of the wrong kind are reported here and replaced by a valid value in `value`, so
// that the reader can go on to the rest of the file. Numbers are left for the model's own check.
void check_value(std::vector<std::string>& out, const std::string& where, AdFormat format, json& value) {
    const auto placeholder = *Data::NumberOf(format, "Admob");
    if (value.is_string()) {
        const std::string name = value.get<std::string>();
        if (Data::NumberOf(format, name)) return;
        out.push_back(fmt::format("{}: '{}' names no {} network", where, name, Data::FormatName(format)));
        value = placeholder;
    } else if (!value.is_number_integer() && !value.is_number_unsigned()) {
        out.push_back(fmt::format("{}: expected a network name or number, got {}", where, value.dump()));
        value = placeholder;
    }
}

// Returns whether the screen names any network for this format.
bool check_format(std::vector<std::string>& out, const std::string& screen, const FormatKey& f,
                  json& record) {
    if (!record.is_object()) return false;
    bool names = false;
    const std::string where = fmt::format("{}: {} ", screen, Data::FormatName(f.format));
    if (f.format == AdFormat::Native) {
        // The native network is used only when native ads are enabled.
        const bool enabled = record.value("_enable", false) == true;
        if (record.contains("sequence")) {
            check_value(out, where + "sequence", f.format, record["sequence"]);
            names = enabled;
        }
        return names;
    }
    if (record.contains("sequence") && record["sequence"].is_array()) {
        auto& list = record["sequence"];
        for (size_t i = 0; i < list.size(); ++i)
            check_value(out, fmt::format("{}sequence[{}]", where, i), f.format, list[i]);
        names = names || !list.empty();
    }
    if (record.contains("failOver")) {
        check_value(out, where + "failOver", f.format, record["failOver"]);
        names = true;
    }
    return names;
}

size_t screen_of(const std::string& problem) {
    size_t n = 0;
    if (std::sscanf(problem.c_str(), "screen %zu:", &n) == 1) return n;
    return SIZE_MAX;
}

}  // namespace

std::vector<std::string> CheckAdConfiguration(const std::filesystem::path& file) {
    std::vector<std::string> out;
    const auto text = engine::read_file(file);
    if (!text) {
        out.push_back(file.string() + ": the file cannot be read");
        return out;
    }
    std::string parse_error;
    const auto parsed = SO::AdSequence::ParseJson(*text, file.string(), parse_error);
    if (!parsed) {
        out.push_back(parse_error);
        return out;
    }
    json data = *parsed;
    if (data.is_object() && data.contains("sequence") && data["sequence"].is_array()) {
        auto& screens = data["sequence"];
        for (size_t i = 0; i < screens.size(); ++i) {
            if (!screens[i].is_object()) continue;  // the reader reports it
            const std::string screen = fmt::format("screen {}", i);
            bool names = false;
            for (const auto& f : kFormats)
                if (screens[i].contains(f.key))
                    names = check_format(out, screen, f, screens[i][f.key]) || names;
            if (!names) out.push_back(screen + ": names no network for any ad format");
        }
    }
    std::string error;
    auto asset = SO::AdSequence::FromJson(data, file.string(), error);
    if (asset)
        for (auto& problem : asset->FormatProblems()) out.push_back(std::move(problem));
    // Screen by screen; a fault the reader found elsewhere comes last.
    std::stable_sort(out.begin(), out.end(),
                     [](const std::string& a, const std::string& b) { return screen_of(a) < screen_of(b); });
    if (!asset) out.push_back(error);
    return out;
}

int RunAdConfigurationCheck(const std::filesystem::path& file, std::ostream& out) {
    const auto problems = CheckAdConfiguration(file);
    for (const auto& p : problems) out << p << "\n";
    if (problems.empty()) {
        out << file.string() << ": no problems\n";
        return 0;
    }
    out << file.string() << ": " << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
    return 1;
}

}  // namespace Quillon
