#pragma once
// A stand-in for the AdMob interstitial and banner adapters that writes down every request with the
// screen the mediation was asked for, the scene running at that moment and the saved "Level".
#include <string>
#include <vector>

namespace menu_test {

struct AdCall {
    std::string what;  // "interstitial", "banner", "hide banner"
    int screen = -1;
    std::string scene;
    int level = -1;
};

std::vector<AdCall>& ad_calls();

// Puts the stand-ins in place of the AdMob interstitial and banner adapters, with a configuration
// whose screens 0 and 1 both use them, and forgets any adapters made before.
void install_fake_ads();
// Forgets the adapters made and the configuration. The stand-ins stay registered under the AdMob
// names: no test of this program needs the real ones.
void remove_fake_ads();

}  // namespace menu_test
