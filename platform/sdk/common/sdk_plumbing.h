#pragma once
// The load and show plumbing every simulated ad object shares. An SDK facade keeps its own calls and
// event names and hands the simulation only what differs: which network, format and unit, and what
// its object does when the answer comes. Answers and events reach the object from the engine's queue
// and only while it lives (see Hold in ad_sim.h).
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/sdk/common/ad_sim.h"

namespace ad_sim {

// Asks for a load on behalf of `self`; answered(object, error) follows, error null for an ad.
template <class T, class Answered>
uint64_t load_for(AdSim& sim, T* self, const std::shared_ptr<int>& life, Network network, Format format,
                  const std::string& unit, std::map<std::string, std::string> extras, Answered answered) {
    auto h = hold(self, life);
    return sim.request_load(
        {network, format, unit, std::move(extras), self, h.life, h.keep,
         [h, answered](const std::string* error) { h([&](T& obj) { answered(obj, error); }); }});
}

// A show request with the fields every facade fills the same way; the caller adds its position,
// rectangle and its finished and clicked handlers (see on_finished, on_clicked).
inline AdSim::ShowRequest show_request(Network network, Format format, const std::string& unit,
                                       const void* owner, std::weak_ptr<void> life,
                                       std::shared_ptr<void> keep = {}) {
    AdSim::ShowRequest show;
    show.network = network;
    show.format = format;
    show.unit = unit;
    show.owner = owner;
    show.life = std::move(life);
    show.keep = std::move(keep);
    return show;
}

// The same on behalf of an ad object, which the simulation keeps alive while its ad is on screen.
template <class T>
AdSim::ShowRequest show_for(T* self, const std::shared_ptr<int>& life, Network network, Format format,
                            const std::string& unit) {
    auto h = hold(self, life);
    return show_request(network, format, unit, self, h.life, h.keep);
}

// How a shown ad of `self` ended, delivered to fn(object, outcome, text) while it lives.
template <class T, class Fn>
auto on_finished(T* self, const std::shared_ptr<int>& life, Fn fn) {
    auto h = hold(self, life);
    return [h, fn](Outcome outcome, const std::string& text) { h([&](T& obj) { fn(obj, outcome, text); }); };
}

// A click on a shown ad of `self`, delivered to fn(object) while it lives.
template <class T, class Fn>
auto on_clicked(T* self, const std::shared_ptr<int>& life, Fn fn) {
    auto h = hold(self, life);
    return [h, fn] { h([&](T& obj) { fn(obj); }); };
}

// Runs fn(object) from the engine's queue while `self` lives: an event that follows a call.
template <class T, class Fn>
void post_to(AdSim& sim, T* self, const std::shared_ptr<int>& life, Fn fn) {
    auto h = hold(self, life);
    sim.post([h, fn] { h([&](T& obj) { fn(obj); }); });
}

}  // namespace ad_sim
