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

#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/AdTypes.h"
#include "engine/core/app_services.h"
#include "engine/core/registry.h"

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
        // The native network is used only when native ads are enabled. A flag of the wrong type is the
        // reader's to report.
        const bool enabled = record.contains("_enable") && record["_enable"] == true;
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

// A number the reader takes for an enumeration but that names none of its values.
template <class E>
void check_enum(std::vector<std::string>& out, const std::string& where, E value) {
    if (engine::FieldCodec<E>::write(value).is_string()) return;
    const engine::EnumInfo* info = engine::find_enum_info(typeid(E));
    std::string names;
    if (info)
        for (const auto& [name, number] : info->values) names += (names.empty() ? "" : ", ") + name;
    out.push_back(fmt::format("{}: {} is not a value of {} ({})", where, static_cast<int32_t>(value),
                              info ? info->name : std::string("the enumeration"), names));
}

// Networks of one format on one screen, none of which has an adapter in this build: nothing can show.
template <class E>
void check_built_in(std::vector<std::string>& out, size_t screen, AdFormat format,
                    const std::vector<E>& named) {
    std::string names;
    for (E e : named) {
        const auto number = static_cast<int32_t>(e);
        if (Data::FormatOf(number) != format) return;  // reported as a number of the wrong format
        if (Data::AdapterBuiltIn(number)) return;
        const std::string name(Data::NetworkName(format, number));
        if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty()) return;
    out.push_back(fmt::format("screen {}: {}: no network of the list has an adapter in this build ({})",
                              screen, Data::FormatName(format), names));
}

template <class Record>
auto named_networks(const Record& r) {
    auto all = r.sequence;
    all.push_back(r.failOver);
    return all;
}

// What the reader accepts but the mediation cannot use: enumeration numbers outside their lists, a link
// the opener refuses, and screens whose networks are all missing from this build.
void check_values(std::vector<std::string>& out, const SO::AdSequence& asset) {
    check_enum(out, "consent", asset.consent);
    check_enum(out, "Init", asset.Init);
    check_enum(out, "logType", asset.logType);
    if (!asset._url.empty() && !engine::is_openable_url(asset._url))
        out.push_back(
            fmt::format("_url: '{}' would be refused when the icon ad is clicked (only http, https "
                        "and market: links open)",
                        asset._url));
    // The optional fields: times are seconds and never negative.
    auto at_least = [&](const char* where, double value, double lo, const char* what) {
        if (!(value >= lo)) out.push_back(fmt::format("{}: {} is not {}", where, value, what));
    };
    const auto& r = asset.loadRetry;
    at_least("loadRetry.firstDelay", r.firstDelay, 0, "a number of seconds (0 or more)");
    at_least("loadRetry.factor", r.factor, 1, "a factor of 1 or more");
    at_least("loadRetry.maxDelay", r.maxDelay, 0, "a number of seconds (0 or more)");
    at_least("loadRetry.maxTries", r.maxTries, 0, "a count (0 or more)");
    if (!(r.jitter >= 0 && r.jitter <= 1))
        out.push_back(fmt::format("loadRetry.jitter: {} is not a share from 0 to 1", r.jitter));
    at_least("loadTimeout", asset.loadTimeout, 0, "a number of seconds (0 or more; 0 waits for ever)");
    const auto& p = asset.interstitialPacing;
    at_least("interstitialPacing.minInterval", p.minInterval, 0, "a number of seconds (0 or more)");
    at_least("interstitialPacing.startDelay", p.startDelay, 0, "a number of seconds (0 or more)");
    at_least("interstitialPacing.maxPerSession", p.maxPerSession, 0, "a count (0 or more; 0 sets no cap)");
    for (size_t i = 0; i < asset.sequence.size(); ++i) {
        const auto& screen = asset.sequence[i];
        at_least(fmt::format("screen {}: rewarded rewardAmount", i).c_str(), screen.rewarded.rewardAmount, 0,
                 "an amount of 0 or more");
        const std::string where = fmt::format("screen {}: banner ", i);
        check_enum(out, where + "BannerSize", screen.banner.BannerSize);
        check_enum(out, where + "bannerPosition", screen.banner.bannerPosition);
        check_built_in(out, i, AdFormat::Interstitial, named_networks(screen.interstitial));
        check_built_in(out, i, AdFormat::Rewarded, named_networks(screen.rewarded));
        check_built_in(out, i, AdFormat::Banner, named_networks(screen.banner));
        if (screen.nativeAd._enable)
            check_built_in(out, i, AdFormat::Native, std::vector{screen.nativeAd.sequence});
    }
}

size_t screen_of(const std::string& problem) {
    size_t n = 0;
    if (std::sscanf(problem.c_str(), "screen %zu:", &n) == 1) return n;
    return SIZE_MAX;
}

}  // namespace

std::vector<std::string> CheckAdConfiguration(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::string problem;
    const auto text = engine::read_file(file, engine::file_limit::ad_configuration, problem);
    if (!text) {
        out.push_back(file.string() + ": the file cannot be read: it " + problem);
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
    if (asset) {
        for (auto& problem : asset->FormatProblems()) out.push_back(std::move(problem));
        check_values(out, *asset);
    }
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
