/*
 * Loads, checks and hands out the ad configuration. Instance() fills a process-wide cache on first
 * use by way of Load, Parse and FromJson, each of which passes its result to the next and returns
 * errors as values; SetInstance and ResetInstance replace or clear that same cache. FormatProblems
 * then looks for network numbers that sit in a list of the wrong ad format, which loading by
 * itself does not reject. The record at the end names the fields for reading and writing, and the
 * remaining methods answer small questions about the loaded data or ask the running engine to act
 * on it.
 */
#include "ads/mediation/base/AdSequence.h"

#include "engine/core/files.h"
#include "engine/core/json_read.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "ads/mediation/base/QuillonAdsData.h"
#include "ads/mediation/base/Validator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/registry.h"

namespace Quillon::SO {

namespace {

namespace Data = QuillonAdsData;
using Data::AdFormat;

// Three states matter: nothing tried yet, loaded, and tried with a null asset. The last makes
// Instance() return null without touching the file again.
struct Cache {
    std::shared_ptr<AdSequence> asset;
    bool tried = false;  // a failed load is not retried: its error is logged once
};
// A function-local static is built on the first call, so the cache is usable even during the
// start-up of other static objects.
Cache& cache() {
    static Cache c;
    return c;
}

// Words the reason for a number already found to be wrong. Either no network knows it, or it
// belongs to another format, which is then named with its network. The article follows the first
// letter, giving "an interstitial" but "a banner".
std::string describe_number(AdFormat own, int32_t number) {
    const auto other = Data::FormatOf(number);
    if (!other) return fmt::format("{} is no ad type of any network", number);
    const std::string_view ownName = Data::FormatName(own);
    return fmt::format("{} is the {} {} type, not {} {} one", number, Data::NetworkName(*other, number),
                       Data::FormatName(*other), ownName.front() == 'i' ? "an" : "a", ownName);
}

// The expected format comes from the enum type at compile time, while the value is looked up as a
// plain number. An enum variable can hold a number outside its own list, which is what this
// catches. An unknown number has no format, so it compares unequal and is reported too.
template <class E>
void check_entry(std::vector<std::string>& out, size_t screen, const std::string& where, E value) {
    constexpr AdFormat own = Data::FormatOfType<E>();
    const auto number = static_cast<int32_t>(value);
    if (Data::FormatOf(number) == own) return;
    out.push_back(fmt::format("screen {}: {} {}: {}", screen, Data::FormatName(own), where,
                              describe_number(own, number)));
}

// Works for any record with a sequence and a failOver. With two entries it checks sequence[0],
// sequence[1] and failOver; with an empty sequence it still checks failOver.
template <class Record>
void check_list(std::vector<std::string>& out, size_t screen, const Record& r) {
    for (size_t i = 0; i < r.sequence.size(); ++i)
        check_entry(out, screen, fmt::format("sequence[{}]", i), r.sequence[i]);
    check_entry(out, screen, "failOver", r.failOver);
}

}  // namespace

// The cache keeps ownership of what is returned. Don't hold the pointer across SetInstance or
// ResetInstance, which may destroy the asset.
AdSequence* AdSequence::Instance() {
    Cache& c = cache();
    if (c.asset || c.tried) return c.asset.get();
    // Set before loading, so that the failure path below also counts as tried.
    c.tried = true;
    const auto file = engine::assets_dir() / "resources" / (std::string(databaseName) + ".json");
    auto loaded = Load(file);
    if (!loaded) {
        engine::log_error(
            fmt::format("Ad configuration \"{}\" could not be loaded: {}", databaseName, loaded.message()));
        return nullptr;
    }
    c.asset = std::move(*loaded);
    // Format problems are logged, but the asset is still kept and returned; only a failed load
    // gives null.
    for (const auto& problem : c.asset->FormatProblems())
        engine::log_error(fmt::format("Ad configuration \"{}\": {}", databaseName, problem));
    return c.asset.get();
}

// With tried set, a null asset stays null instead of causing a load. FormatProblems is not run on
// an asset given here.
void AdSequence::SetInstance(std::shared_ptr<AdSequence> asset) {
    cache().asset = std::move(asset);
    cache().tried = true;
}

void AdSequence::ResetInstance() {
    cache() = Cache{};
}

// Reading is capped by the size limit for ad configurations. The file's existence is asked about
// only after a failed read, to choose the wording of the error.
engine::Result<std::shared_ptr<AdSequence>> AdSequence::Load(const std::filesystem::path& file) {
    const auto text = engine::read_file(file, engine::file_limit::ad_configuration);
    if (!text) {
        // This form of exists() reports trouble through ec instead of throwing, and then returns
        // false, so such a path is described as not existing.
        std::error_code ec;
        return engine::Error(file.string() + (std::filesystem::exists(file, ec)
                                                  ? ": the file cannot be read: it " + text.message()
                                                  : ": the file does not exist"),
                             engine::in_file(file.string()));
    }
    return Parse(*text, file.string());
}

// The file argument only labels errors; nothing is opened here, so text from any source can be
// parsed.
engine::Result<std::shared_ptr<AdSequence>> AdSequence::Parse(const std::string& text,
                                                              const std::string& file) {
    const auto data = engine::parse_json_file(text, file);
    if (!data) return data.error();
    return FromJson(*data, file);
}

// The field reader reports failure by throwing, and this is where that becomes a returned error. A
// partly filled asset is dropped with its pointer and never reaches the caller.
engine::Result<std::shared_ptr<AdSequence>> AdSequence::FromJson(const nlohmann::json& data,
                                                                 const std::string& file) {
    auto asset = std::make_shared<AdSequence>();
    engine::ReadContext ctx;
    ctx.file = file;
    try {
        engine::FieldCodec<AdSequence>::read(data, *asset, ctx);
    } catch (const engine::LoadError& e) {
        // A LoadError already carries a complete error, so it is passed on as it is; other
        // exceptions have the file attached below.
        return e.error();
    } catch (const std::exception& e) {
        return engine::Error(e.what(), engine::in_file(file));
    }
    return asset;
}

// Uses the same codec as FromJson, so a field added to the class must also be added to the record
// below to be read and written.
nlohmann::json AdSequence::ToJson() const {
    return engine::FieldCodec<AdSequence>::write(*this);
}

// Problems come out in screen order, and within a screen as interstitial, rewarded, rewarded
// interstitial, banner, native. That order matters to a caller that uses only the first.
std::vector<std::string> AdSequence::FormatProblems() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < sequence.size(); ++i) {
        const auto& screen = sequence[i];
        check_list(out, i, screen.interstitial);
        check_list(out, i, screen.rewarded);
        // Checked only when enabled, so leftover numbers in a switched-off block are not reported.
        // The interstitial, rewarded and banner lists are checked without such a condition.
        if (screen.rewardedInterstitial.enable) check_list(out, i, screen.rewardedInterstitial);
        check_list(out, i, screen.banner);
        // The native network is read only when native ads are enabled for the screen.
        if (screen.nativeAd._enable) check_entry(out, i, "sequence", screen.nativeAd.sequence);
    }
    return out;
}

std::string AdSequence::ScreenName(const Base::NetworkType::SceneSequence& screen) {
    if (!screen.name.empty()) return screen.name;
    // The codec turns the enum into its JSON form. If that is not a string there is no label, and
    // the result is empty.
    const auto label = engine::FieldCodec<Base::NetworkType::SceneName>::write(screen.sceneName);
    return label.is_string() ? label.get<std::string>() : std::string();
}

void AdSequence::OpenUrl(const std::string& url) {
    engine::Engine* e = engine::Engine::current_or_null();
    if (!e) {
        engine::log_error("OpenUrl: no engine is running to open " + url);
        return;
    }
    e->app().open_url(url);  // refuses and logs anything but http, https and store links
}

void AdSequence::GoToDoc() const {
    OpenUrl(docUrl);
}

// The parent's own engine is preferred, so the copy is made by the engine its parent belongs to. A
// null Parent falls back to the current engine and is passed on as null.
engine::SceneObject* AdSequence::CreateInterstitial(engine::SceneObject* Parent) const {
    // Templates live with the engine's prefabs: the resource "Prefabs/Interstitial" is the prefab
    // "Interstitial".
    engine::Engine* e = Parent && Parent->engine() ? Parent->engine() : engine::Engine::current_or_null();
    if (!e) {
        engine::log_error("CreateInterstitial: no engine is running");
        return nullptr;
    }
    const engine::Result<engine::Ref<engine::SceneObject>> prefab = e->load_prefab("Interstitial");
    if (!prefab) {
        engine::log_error("CreateInterstitial: the template \"Prefabs/Interstitial\" cannot be loaded: " +
                          prefab.message());
        return nullptr;
    }
    // The first star opens the Result, which was tested above, and the second follows the Ref to
    // the template object.
    return e->instantiate(**prefab, Parent);
}

// The interstitial adapter's class stands for the whole network here: its namespace and class name
// are looked up by text, so renaming that class means changing the constants too. The three
// methods below work alike.
bool AdSequence::ValidateAdmob() {
    return Base::Validator::validateScript(Data::AdapterNamespace(Data::_namespaceAdaptersAdmob),
                                           Data::_admobInterstitialClassName);
}
bool AdSequence::ValidateAudienceNetwork() {
    return Base::Validator::validateScript(Data::AdapterNamespace(Data::_namespaceAdaptersAudienceNetwork),
                                           Data::_audienceNetworkInterstitialClassName);
}
bool AdSequence::ValidateOrbelAds() {
    return Base::Validator::validateScript(Data::AdapterNamespace(Data::_namespaceAdaptersOrbelAds),
                                           Data::_orbelInterstitialClassName);
}
bool AdSequence::ValidateQuillon() {
    return Base::Validator::validateScript(Data::AdapterNamespace(Data::_namespaceAdaptersQuillonAds),
                                           Data::_quillonAdsInterstitialClassName);
}

// Stops at the first match. The fail-over counts even when the sequence is empty, and no enable
// switch is consulted.
bool AdSequence::validateSequence(Data::InterstitialAdType interstitialAdType) const {
    for (const auto& screen : sequence) {
        for (auto t : screen.interstitial.sequence)
            if (t == interstitialAdType) return true;
        if (screen.interstitial.failOver == interstitialAdType) return true;
    }
    return false;
}

// Only the first screen decides, whatever the others have set. The empty test must come first,
// because front() on an empty vector is undefined.
bool AdSequence::validateIconAd() const {
    return !sequence.empty() && sequence.front().iconAd._enable;
}

}  // namespace Quillon::SO

ENGINE_RECORD(Quillon::SO::AdSequence, "Quillon.SO.AdSequence") {
    using Quillon::SO::AdSequence;
    t.field("consent", &AdSequence::consent)
        .doc(
            "the player's ad consent at start: Granted, Revoked or Default (not asked); changed only in "
            "memory");
    t.field("hideAds", &AdSequence::hideAds).doc("no ads at all: nothing is initialised, shown or hidden");
    t.field("Init", &AdSequence::Init)
        .doc("Auto starts the mediation with the game; OnDemad waits for the game to start it");
    t.field("logType", &AdSequence::logType)
        .doc("Full logs the mediation's messages and warnings; None only its errors");
    t.field("GameName", &AdSequence::GameName).doc("the game's name, stored with the configuration");
    t.field("PackageName", &AdSequence::PackageName)
        .doc("the game's package name, stored with the configuration");
    t.field("platform", &AdSequence::platform)
        .doc("the store platform the configuration is for, stored with it");
    // Identifiers are positions, so inserting a screen in the middle shifts all those after it;
    // adding at the end keeps the existing ones.
    t.field("sequence", &AdSequence::sequence)
        .doc("settings of each screen; a screen's identifier is its index here");
    t.field("adIds", &AdSequence::adIds).doc("the game's ids on each network");
    t.field("_icon", &AdSequence::_icon).doc("image shown as the icon ad");
    t.field("_interstitial", &AdSequence::_interstitial)
        .doc("image of the in-house interstitial, which this build does not have");
    t.field("_url", &AdSequence::_url).doc("address opened when the icon ad is clicked");
    // UsesWatchedLoads() turns true when this allows at least one try, when loadTimeout is above 0
    // or when bannerFailOver is set.
    t.field("loadRetry", &AdSequence::loadRetry)
        .doc("retrying failed interstitial and rewarded loads (off by default)");
    t.field("loadTimeout", &AdSequence::loadTimeout)
        .doc("seconds after which an unanswered load counts as failed; 0 never");
    t.field("bannerFailOver", &AdSequence::bannerFailOver)
        .doc("a banner that fails to load passes to the next listed network");
    t.field("interstitialPacing", &AdSequence::interstitialPacing)
        .doc("spacing and caps of interstitials across screens");
    t.field("testMode", &AdSequence::testMode)
        .doc("every network gets its test ids, and shown ads are marked as tests");
    t.field("waterfallByEcpm", &AdSequence::waterfallByEcpm)
        .doc("interstitials and rewarded videos ask networks best observed eCPM first, else in list order");
    t.field("appOpen", &AdSequence::appOpen)
        .doc("the ad shown when the player comes back from the background");
    // An equal version is not enough: with 4 in use, RemoteAdConfiguration::Verify refuses 4 and
    // goes on to the next check with 5.
    t.field("version", &AdSequence::version)
        .doc("this file's version; a fetched configuration is used only when its version is higher");
    // The signature is fetched from the same url with ".sig" added, so both must be published
    // together.
    t.field("remote", &AdSequence::remote)
        .doc("where a newer, signed configuration may be fetched from; an empty url fetches none");
    t.field("consentScreen", &AdSequence::consentScreen)
        .doc("the game's own privacy screen, asked before the networks start");
}
