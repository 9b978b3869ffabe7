/*
 * Collects the faults of an ad configuration as texts instead of stopping at the first.
 * CheckAdConfiguration first goes over the raw JSON and replaces unusable network names in its own
 * copy, then lets the engine's reader build the model from that copy, and last checks the model's
 * values, repeats and ids. The order matters, because a wrong name left in place would make the
 * reader fail, and the model checks run only when the reader delivers an asset. The helpers append
 * to a list of problems handed to them, and texts that begin with a screen number are sorted by it
 * at the end.
 */
#include "ads/mediation/AdConfigurationCheck.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>

#include "ads/mediation/NetworkInitialization.h"
#include "ads/mediation/base/AdSequence.h"
#include "ads/mediation/base/AdTypes.h"
#include "engine/core/app_services.h"
#include "engine/core/paths.h"
#include "engine/core/registry.h"

namespace Quillon {

namespace {

namespace Data = QuillonAdsData;
using Data::AdFormat;
using nlohmann::json;

// Pairs a screen's JSON key with its format. The raw pass visits only the keys in kFormats, so a
// format without an entry there would not count as naming a network.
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
    // The dereference relies on NumberOf knowing "Admob" for each format in kFormats; a format
    // without that network would need another placeholder.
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
        // The entry is checked even while native ads are disabled, but it counts as named only
        // when they are enabled: a record with a valid "sequence" and no "_enable" adds no text
        // and still returns false.
        if (record.contains("sequence")) {
            check_value(out, where + "sequence", f.format, record["sequence"]);
            names = enabled;
        }
        return names;
    }
    // A sequence that is no list gets no text here and does not count as naming a network, though
    // failOver still may.
    if (record.contains("sequence") && record["sequence"].is_array()) {
        auto& list = record["sequence"];
        for (size_t i = 0; i < list.size(); ++i)
            check_value(out, fmt::format("{}sequence[{}]", where, i), f.format, list[i]);
        names = names || !list.empty();
    }
    if (record.contains("failOver")) {
        check_value(out, where + "failOver", f.format, record["failOver"]);
        // Set even when check_value refused the name. The screen did name something, and reporting
        // it again as naming no network would mislead.
        names = true;
    }
    return names;
}

// A number the reader takes for an enumeration but that names none of its values.
template <class E>
void check_enum(std::vector<std::string>& out, const std::string& where, E value) {
    // The codec writes a known value as its name, so a result that is not a string means the
    // number has no name.
    if (engine::FieldCodec<E>::write(value).is_string()) return;
    // The lookup may find nothing; the problem is then still reported, with a generic name and an
    // empty list of values.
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
    // One network with an adapter is enough to end the check without a text. A number of another
    // format ends it too, so the text appears only when every entry belongs to this format and
    // lacks an adapter.
    for (E e : named) {
        const auto number = static_cast<int32_t>(e);
        if (Data::FormatOf(number) != format) return;  // reported as a number of the wrong format
        if (Data::AdapterBuiltIn(number)) return;
        const std::string name(Data::NetworkName(format, number));
        // Keeps a network that stands both in the sequence and as failOver from being named twice
        // in the text.
        if (names.find(name) == std::string::npos) names += (names.empty() ? "" : ", ") + name;
    }
    if (names.empty()) return;
    out.push_back(fmt::format("screen {}: {}: no network of the list has an adapter in this build ({})",
                              screen, Data::FormatName(format), names));
}

template <class Record>
auto named_networks(const Record& r) {
    // A copy, so that adding failOver leaves the record as it was read. A sequence of two networks
    // gives three entries, the failOver last.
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
    if (asset.consentScreen.enable && asset.Init != SO::AdSequence::NetworkType::InitializiationType::OnDemad)
        out.push_back(
            "consentScreen.enable: the privacy screen asks before the networks start, which needs \"Init\": "
            "\"OnDemad\" (with Auto they start at once)");
    // The optional fields: times are seconds and never negative.
    auto at_least = [&](const char* where, double value, double lo, const char* what) {
        // Written as a negated comparison so that NaN, which compares false with everything, is
        // reported as well. The jitter test below is built the same way.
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
    // The texts in this loop begin with "screen" and the index, which screen_of reads for the
    // final order. A check added without that prefix would be sorted behind all the screens.
    for (size_t i = 0; i < asset.sequence.size(); ++i) {
        const auto& screen = asset.sequence[i];
        // The formatted string is a temporary that lives until the end of this statement. That is
        // long enough, since at_least copies the characters into its message and keeps no pointer.
        at_least(fmt::format("screen {}: rewarded rewardAmount", i).c_str(), screen.rewarded.rewardAmount, 0,
                 "an amount of 0 or more");
        for (const auto& [format, cap] : {std::pair{"interstitial", screen.interstitial.cap},
                                          std::pair{"rewarded", screen.rewarded.cap}}) {
            at_least(fmt::format("screen {}: {} cap.perSession", i, format).c_str(), cap.perSession, 0,
                     "a count (0 or more; 0 sets no cap)");
            at_least(fmt::format("screen {}: {} cap.perDay", i, format).c_str(), cap.perDay, 0,
                     "a count (0 or more; 0 sets no cap)");
        }
        const std::string where = fmt::format("screen {}: banner ", i);
        check_enum(out, where + "BannerSize", screen.banner.BannerSize);
        check_enum(out, where + "bannerPosition", screen.banner.bannerPosition);
        check_built_in(out, i, AdFormat::Interstitial, named_networks(screen.interstitial));
        check_built_in(out, i, AdFormat::Rewarded, named_networks(screen.rewarded));
        check_built_in(out, i, AdFormat::Banner, named_networks(screen.banner));
        // Native ads have a single network instead of a list, so it is wrapped in a vector to fit
        // the check. A disabled one is skipped, as it is not used.
        if (screen.nativeAd._enable)
            check_built_in(out, i, AdFormat::Native, std::vector{screen.nativeAd.sequence});
    }
}

// A network named twice in one list, and a failOver that is the list's own first entry: the second
// ask of the same network can never find an ad the first did not.
template <class Record>
void check_repeats(std::vector<std::string>& out, size_t screen, AdFormat format, const Record& r) {
    // insert tells whether the number was new, so each further mention gives one text: a network
    // listed three times is reported twice.
    std::set<int32_t> seen;
    for (auto t : r.sequence) {
        const auto n = static_cast<int32_t>(t);
        if (!seen.insert(n).second)
            out.push_back(fmt::format("screen {}: {} sequence: {} is listed twice", screen,
                                      Data::FormatName(format), Data::NetworkName(format, n)));
    }
    // The test for an empty list must come first, since front() of an empty vector is undefined.
    if (!r.sequence.empty() && r.sequence.front() == r.failOver)
        out.push_back(fmt::format("screen {}: {} failOver: {} is already the first of the sequence", screen,
                                  Data::FormatName(format),
                                  Data::NetworkName(format, static_cast<int32_t>(r.failOver))));
}

// The form one kind of id must have. The pattern has to match the whole id, not just a part of it;
// network and shape serve only the wording of the message.
struct IdRule {
    const char* network;  // as the ad-type enumerations name it
    std::regex pattern;
    const char* shape;
};

// The ids of the networks the screens name, each in its network's own shape.
void check_ids(std::vector<std::string>& out, const SO::AdSequence& asset) {
    // Pairs of network name and format that the screens name. Only their ids are checked, so a
    // network nobody uses may keep empty ids without a text.
    std::set<std::pair<std::string, AdFormat>> used;
    auto note = [&](AdFormat f, const auto& r) {
        for (auto t : r.sequence)
            used.insert({std::string(Data::NetworkName(f, static_cast<int32_t>(t))), f});
        // The failOver counts as in use even when no sequence lists its network, because it can be
        // asked for an ad too.
        used.insert({std::string(Data::NetworkName(f, static_cast<int32_t>(r.failOver))), f});
    };
    for (const auto& screen : asset.sequence) {
        note(AdFormat::Interstitial, screen.interstitial);
        note(AdFormat::Rewarded, screen.rewarded);
        note(AdFormat::Banner, screen.banner);
        if (screen.nativeAd._enable)
            used.insert({std::string(Data::NetworkName(AdFormat::Native,
                                                       static_cast<int32_t>(screen.nativeAd.sequence))),
                         AdFormat::Native});
    }
    // The rules are static so that their regular expressions are compiled once, at the first call,
    // and not for each file.
    static const IdRule admob{"Admob", std::regex(R"(ca-app-pub-\d{16}/\d{10})"),
                              "ca-app-pub- followed by 16 digits, a slash and 10 digits"};
    static const IdRule audience{"AudienceNetwork", std::regex(R"(\d+_\d+)"),
                                 "the app's number, an underscore and the placement's number"};
    // Orbel needs two rules because its app id and its placement ids differ in form: "level-end"
    // passes as a placement but not as an app id.
    static const IdRule orbelGame{"Orbel", std::regex(R"(\d+)"), "digits only"};
    static const IdRule orbelPlacement{"Orbel", std::regex(R"([A-Za-z0-9_.-]+)"),
                                       "letters, digits, '_', '.' or '-'"};
    auto id = [&](const IdRule& rule, const char* where, const std::string& value) {
        // Tested before the pattern: each pattern needs at least one character and would report an
        // empty id as malformed.
        if (value.empty())
            out.push_back(fmt::format("adIds.{}: the id is empty", where));
        else if (!std::regex_match(value, rule.pattern))
            out.push_back(
                fmt::format("adIds.{}: '{}' is not a {} id ({})", where, value, rule.network, rule.shape));
    };
    auto uses = [&](const char* network, AdFormat f) { return used.count({network, f}) > 0; };
    const auto& ids = asset.adIds;
    if (uses("Admob", AdFormat::Interstitial)) id(admob, "admobIds.Interstitial", ids.admobIds.Interstitial);
    if (uses("Admob", AdFormat::Banner)) id(admob, "admobIds.Banner", ids.admobIds.Banner);
    if (uses("Admob", AdFormat::Rewarded)) id(admob, "admobIds.RewardedVideo", ids.admobIds.RewardedVideo);
    if (uses("Admob", AdFormat::Native)) id(admob, "admobIds.Native", ids.admobIds.Native);
    const auto& an = ids.audienceNetworkIds;
    if (uses("AudienceNetwork", AdFormat::Interstitial))
        id(audience, "audienceNetworkIds.Interstitial", an.Interstitial);
    if (uses("AudienceNetwork", AdFormat::Banner)) id(audience, "audienceNetworkIds.Banner", an.Banner);
    if (uses("AudienceNetwork", AdFormat::Rewarded))
        id(audience, "audienceNetworkIds.RewardedVideo", an.RewardedVideo);
    const auto& orbel = ids.orbelAdsIds;
    // The Orbel formats share one app id, so it is checked once, as soon as any of them is in use.
    const bool anyOrbel = uses("Orbel", AdFormat::Interstitial) || uses("Orbel", AdFormat::Banner) ||
                          uses("Orbel", AdFormat::Rewarded);
    if (anyOrbel) id(orbelGame, "orbelAdsIds.AppId", orbel.AppId);
    if (uses("Orbel", AdFormat::Interstitial))
        id(orbelPlacement, "orbelAdsIds.InterstitialPlacementID", orbel.InterstitialPlacementID);
    if (uses("Orbel", AdFormat::Banner))
        id(orbelPlacement, "orbelAdsIds.BannerPlacementID", orbel.BannerPlacementID);
    if (uses("Orbel", AdFormat::Rewarded))
        id(orbelPlacement, "orbelAdsIds.RewardedPlacementID", orbel.RewardedPlacementID);
}

// Takes out of `data` the value at a reader's field path, so that reading again goes on past it. A
// list element takes its whole list with it, so that later positions keep their numbers. False when
// there is nothing to take.
bool drop_field(json& data, const std::vector<std::string>& path) {
    if (path.empty()) return false;
    // Steps back over trailing list positions to the last named field. For sequence, [2],
    // rewarded, sequence, [1] the count goes from 5 to 4: the walk below follows the first three
    // parts, and the inner "sequence" is erased as a whole. For sequence, [2] it goes to 1, and
    // the entire outer list is erased.
    size_t last = path.size();
    while (last > 0 && path[last - 1].front() == '[') --last;
    if (last == 0) return false;
    json* node = &data;
    for (size_t i = 0; i + 1 < last; ++i) {
        const std::string& part = path[i];
        if (part.front() == '[') {
            // The text after the opening bracket is "2]" for position 2; stoul stops at the
            // closing bracket.
            const size_t index = std::stoul(part.substr(1));
            if (!node->is_array() || index >= node->size()) return false;
            node = &(*node)[index];
        } else {
            if (!node->is_object() || !node->contains(part)) return false;
            node = &(*node)[part];
        }
    }
    // erase returns how many keys it removed. It is 0 for a field that is absent, as when the
    // reader misses a required one, and the false result then ends the retries in read_all.
    return node->is_object() && node->erase(path[last - 1]) > 0;
}

// Reads the asset, noting every problem of the reader: each failing field is taken out and the file
// read again without it.
std::shared_ptr<SO::AdSequence> read_all(json data, const std::string& file, std::vector<std::string>& out) {
    // Each pass that goes on has removed a field, so the data shrinks and the loop comes to an end
    // by itself; the limit bounds the work on a badly broken file. `data` is passed by value, so
    // the removals do not reach the caller.
    for (int tries = 0; tries < 1000; ++tries) {
        // Every pass starts with a new asset, so that values from a read that broke off do not
        // linger in the result.
        auto asset = std::make_shared<SO::AdSequence>();
        engine::ReadContext ctx;
        ctx.file = file;
        try {
            engine::FieldCodec<SO::AdSequence>::read(data, *asset, ctx);
            return asset;
        } catch (const std::exception& e) {
            out.push_back(e.what());
            if (!drop_field(data, ctx.fields)) return nullptr;
        }
    }
    return nullptr;
}

// The sort key of a problem: "screen 12: banner ..." gives 12. Texts that do not begin this way
// get the largest value and so come after all the screens. Reading a number rather than comparing
// texts puts screen 2 before screen 10.
size_t screen_of(const std::string& problem) {
    size_t n = 0;
    if (std::sscanf(problem.c_str(), "screen %zu:", &n) == 1) return n;
    return SIZE_MAX;
}

}  // namespace

std::vector<std::string> CheckAdConfiguration(const std::filesystem::path& file,
                                              const CheckAdOptions& options) {
    std::vector<std::string> out;
    // Pictures are found under the assets folder the file belongs to, not the game's own.
    const auto gameAssets = engine::assets_dir();
    std::filesystem::path assets = options.assets;
    if (assets.empty()) {
        // Made absolute first, because a bare file name has an empty parent path. A file in
        // game/assets/resources gives game/assets, one in game/config gives game/config.
        const auto folder = std::filesystem::absolute(file).parent_path();
        assets = folder.filename() == "resources" ? folder.parent_path() : folder;
    }
    engine::set_assets_dir(assets);
    // Puts the former folder back on every way out, the early returns and exceptions included.
    // Without it the game would go on looking for its assets in the checked file's folder.
    struct Restore {
        std::filesystem::path dir;
        ~Restore() { engine::set_assets_dir(dir); }
    } restore{gameAssets};
    const auto text = engine::read_file(file, engine::file_limit::ad_configuration);
    if (!text) {
        out.push_back(file.string() + ": the file cannot be read: it " + text.message());
        return out;
    }
    const auto parsed = engine::parse_json_file(*text, file.string());
    if (!parsed) {
        out.push_back(parsed.message());
        return out;
    }
    // A copy of its own, since check_value writes placeholders into it while `parsed` stays as
    // read.
    json data = *parsed;
    if (data.is_object() && data.contains("sequence") && data["sequence"].is_array()) {
        auto& screens = data["sequence"];
        for (size_t i = 0; i < screens.size(); ++i) {
            if (!screens[i].is_object()) continue;  // the reader reports it
            const std::string screen = fmt::format("screen {}", i);
            bool names = false;
            // check_format stands on the left of the || on purpose: with `names` first, the
            // formats after the first one that names a network would never be checked.
            for (const auto& f : kFormats)
                if (screens[i].contains(f.key))
                    names = check_format(out, screen, f, screens[i][f.key]) || names;
            if (!names) out.push_back(screen + ": names no network for any ad format");
        }
    }
    // Kept apart from `out` so that the sort leaves these texts in the order the reader met them.
    std::vector<std::string> reader;
    auto asset = read_all(data, file.string(), reader);
    if (asset) {
        for (auto& problem : asset->FormatProblems()) out.push_back(std::move(problem));
        check_values(out, *asset);
        // Native ads are left out, as their sequence is a single network and cannot repeat.
        for (size_t i = 0; i < asset->sequence.size(); ++i) {
            const auto& screen = asset->sequence[i];
            check_repeats(out, i, AdFormat::Interstitial, screen.interstitial);
            check_repeats(out, i, AdFormat::Rewarded, screen.rewarded);
            check_repeats(out, i, AdFormat::Banner, screen.banner);
        }
        check_ids(out, *asset);
        // ScreenId finds the first of two screens of the same name: the second is out of reach.
        for (size_t i = 0; i < asset->sequence.size(); ++i)
            for (size_t j = 0; j < i; ++j)
                if (!asset->sequence[i].name.empty() && asset->sequence[i].name == asset->sequence[j].name) {
                    // The search starts at screen 0 and stops at the first match, so with three
                    // screens of one name both the second and the third refer to the first.
                    out.push_back(fmt::format("screen {}: name '{}' is also the name of screen {}", i,
                                              asset->sequence[i].name, j));
                    break;
                }
        // Holds only when screensUsed is at least 1, so the subtraction below cannot wrap around.
        // With 2 screens and screensUsed 3 the text says that the game asks for screens 0 to 2;
        // the default of 0 turns the check off.
        if (asset->sequence.size() < options.screensUsed)
            out.push_back(fmt::format("sequence: {} screens, but the game asks for screens 0 to {}",
                                      asset->sequence.size(), options.screensUsed - 1));
    }
    // Screen by screen; faults the reader found elsewhere come last.
    std::stable_sort(out.begin(), out.end(),
                     [](const std::string& a, const std::string& b) { return screen_of(a) < screen_of(b); });
    for (auto& problem : reader) out.push_back(std::move(problem));
    return out;
}

int RunAdConfigurationCheck(const std::filesystem::path& file, std::ostream& out,
                            const CheckAdOptions& options) {
    const auto problems = CheckAdConfiguration(file, options);
    for (const auto& p : problems) out << p << "\n";
    // A file without problems still gets its line, so that an empty output is not mistaken for a
    // passed check.
    if (problems.empty()) {
        out << file.string() << ": no problems\n";
        return 0;
    }
    out << file.string() << ": " << problems.size() << (problems.size() == 1 ? " problem\n" : " problems\n");
    return 1;
}

}  // namespace Quillon
