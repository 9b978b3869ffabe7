/*
 * Draws a live panel of the ad mediation's state and registers the same read-out for the engine's
 * state dump. The mediation's DebugState supplies one JSON object, and both the dump section and
 * draw read from it, so the panel itself keeps nothing but its open flag. The constructor hooks
 * the UI's pointer test, input flips the flag and draw builds the whole window anew on each call.
 * Both the dump and the panel cope with a scene that has no mediation.
 */
#include "ads/mediation/MediationDebugger.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <string>

#include "ads/mediation/QuillonAdsMediation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/window.h"
#include "engine/ui/ui_system.h"

namespace Quillon {

namespace {

// The "ads" section of the state dump, whether or not a window shows the panel.
[[maybe_unused]] const bool kDumpSection = [] {
    // Registered while the program's static objects are set up, because initialising the constant
    // runs the lambda; no other code has to call it. The inner function runs later, when a dump is
    // made, so it looks the mediation up at that moment.
    engine::Engine::add_dump_section("ads", [](const engine::Engine&) {
        const QuillonAdsMediation* m = QuillonAdsMediation::Instance();
        return m ? m->DebugState() : nlohmann::json{{"initialized", false}, {"mediation", nullptr}};
    });
    return true;
}();

// Strings come out without JSON quotes, null as a dash and anything else as JSON text, so the
// number 5 gives "5". Values that may be null can therefore be printed without a type check.
std::string text_of(const nlohmann::json& v) {
    return v.is_string() ? v.get<std::string>() : v.is_null() ? std::string("-") : v.dump();
}

}  // namespace

MediationDebugger::MediationDebugger(engine::Engine& engine) : engine_(engine) {
    if (engine_.headless()) return;
    // Presses on the open panel belong to it, not to the game's UI underneath.
    auto& ui = engine_.module<engine::UiSystem>();
    // The hook set before this one is kept and asked whenever the panel does not claim the
    // pointer; overwriting it would drop that claim.
    auto earlier = ui.pointer_claimed;
    ui.pointer_claimed = [this, earlier](const engine::Vec2& p) {
        // The context is tested before GetIO, which needs one. The hook holds this, so the module
        // has to live as long as the UI system may call it.
        if (open && ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse) return true;
        return earlier ? earlier(p) : false;
    };
}

void MediationDebugger::input() {
    // The window's close button writes to the same flag through Begin in draw, so the key and the
    // button stay in step.
    if (engine::Input::get_key_down(kToggleKey)) open = !open;
}

void MediationDebugger::draw() {
    engine::Window* window = engine::Window::current();
    // Leaving before begin_ui_frame keeps it paired with the end_ui_frame at the bottom; past this
    // point no path returns early.
    if (!open || !window) return;
    QuillonAdsMediation* m = QuillonAdsMediation::Instance();
    window->begin_ui_frame();
    // Inside the screen whatever its size, and the columns as wide as their text. The table is not
    // scrolled sideways: a scrolled table takes the window's whole height and hides the screens.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(20, 20), ImGuiCond_FirstUseEver);
    // On an 800 by 600 display this gives 760 by 560, and on a large one 1100 by 600. It is only
    // the first size; the constraints below hold on later frames too.
    ImGui::SetNextWindowSize(ImVec2(std::min(1100.0f, display.x - 40), std::min(600.0f, display.y - 40)),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSizeConstraints(ImVec2(320, 200), ImVec2(display.x - 20, display.y - 20));
    if (ImGui::Begin("Mediation debugger (F9)", &open)) {
        // Without a mediation there is no state to read, and the keys used below need not exist.
        if (!m) {
            ImGui::TextUnformatted("No mediation exists in this scene.");
        } else {
            m->WatchAdapters();  // every adapter reports while the panel is open
            // The object is const, and [] on a const JSON object needs the key to exist, so parts
            // that may be absent are tested with contains first.
            const nlohmann::json state = m->DebugState();
            ImGui::Text("Initialised: %s   Test mode: %s   Ads off: %s", state["initialized"] ? "yes" : "no",
                        state["testMode"] ? "on" : "off", state["hideAds"] ? "yes" : "no");
            if (state.contains("pacing")) {
                const auto& p = state["pacing"];
                const std::string last =
                    p["pacedOut"].is_null()
                        ? std::string("none refused")
                        : fmt::format("last refused: screen {} at {:.1f} s, {}",
                                      p["pacedOut"]["screen"].get<int>(), p["pacedOut"]["at"].get<double>(),
                                      p["pacedOut"]["reason"].get<std::string>());
                ImGui::TextWrapped("Interstitials shown: %d   now: %s   %s", p["shown"].get<int>(),
                                   text_of(p["pacedNow"]).c_str(), last.c_str());
            }
            // EndTable may only follow a BeginTable that returned true, hence the joint condition;
            // End further down is called whatever Begin returned.
            if (ImGui::CollapsingHeader("Networks", ImGuiTreeNodeFlags_DefaultOpen) &&
                ImGui::BeginTable(
                    "adapters", 7,
                    ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
                ImGui::TableSetupColumn("Adapter");
                ImGui::TableSetupColumn("State");
                ImGui::TableSetupColumn("Req / fill / no fill / err");
                ImGui::TableSetupColumn("Latency");
                ImGui::TableSetupColumn("Shows");
                ImGui::TableSetupColumn("Revenue");
                ImGui::TableSetupColumn("");
                ImGui::TableHeadersRow();
                for (const auto& a : state["adapters"]) {
                    const int adType = a["adType"].get<int>();
                    const auto& s = a["stats"];
                    ImGui::TableNextRow();
                    ImGui::TableNextColumn();
                    ImGui::Text("%s %s (%d)", a["network"].get<std::string>().c_str(),
                                a["format"].get<std::string>().c_str(), adType);
                    ImGui::TableNextColumn();
                    ImGui::TextUnformatted(a["state"].get<std::string>().c_str());
                    if (a.contains("lastError")) {
                        const std::string err =
                            fmt::format("{} (at {:.1f} s)", text_of(a["lastError"]["text"]),
                                        a["lastError"]["at"].get<double>());
                        // Passed as an argument and not as the format, so a percent sign in a
                        // network's error text is printed as it stands.
                        ImGui::TextWrapped("%s", err.c_str());
                    }
                    ImGui::TableNextColumn();
                    ImGui::Text("%d / %d / %d / %d", s["requests"].get<int>(), s["fills"].get<int>(),
                                s["noFills"].get<int>(), s["errors"].get<int>());
                    ImGui::TableNextColumn();
                    ImGui::Text("%.2f s", s["meanLatency"].get<double>());
                    ImGui::TableNextColumn();
                    ImGui::Text("%d", s["shows"].get<int>());
                    ImGui::TableNextColumn();
                    ImGui::Text("%.4f", s["revenue"].get<double>());
                    ImGui::TableNextColumn();
                    // Every row has buttons with the same labels; the ad-type number gives them
                    // separate identities, without which ImGui could not tell the rows apart.
                    ImGui::PushID(adType);
                    // A native adapter loads into UI elements handed over by ShowNativeAd, and the
                    // panel has none to give.
                    if (a["format"] != "native") {
                        if (ImGui::SmallButton("Load")) m->DebugLoad(adType);
                        ImGui::SameLine();
                        if (ImGui::SmallButton("Show")) m->DebugShow(adType);
                    }
                    ImGui::PopID();
                }
                ImGui::EndTable();
            }
            if (ImGui::CollapsingHeader("Screens", ImGuiTreeNodeFlags_DefaultOpen)) {
                for (const auto& s : state["screens"]) {
                    // One line per screen, such as "0 Menu:  interstitial [A, B] then C, next B;",
                    // followed by the other two formats and the totals.
                    std::string line = fmt::format("{} {}:", s["index"].get<int>(), text_of(s["sceneName"]));
                    for (const char* f : {"interstitial", "rewarded", "banner"}) {
                        const auto& r = s[f];
                        std::string list;
                        for (const auto& n : r["sequence"]) list += (list.empty() ? "" : ", ") + text_of(n);
                        line += fmt::format("  {} [{}] then {}, next {};", f, list, text_of(r["failOver"]),
                                            text_of(r["next"]));
                    }
                    const auto& st = s["stats"];
                    line += fmt::format("  requests {}, fills {}, shows {}, revenue {:.4f}",
                                        st["requests"].get<int>(), st["fills"].get<int>(),
                                        st["shows"].get<int>(), st["revenue"].get<double>());
                    ImGui::TextWrapped("%s", line.c_str());
                }
            }
        }
    }
    ImGui::End();
    window->end_ui_frame();
}

}  // namespace Quillon
