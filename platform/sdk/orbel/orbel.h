#pragma once
// The simulated Orbel Ads SDK: one process-wide service addressed by placement id. It is started
// once with a game id, takes metadata, and tells its listeners when a placement is ready, starts and
// finishes. Banners go through OrbelAds::Banner with option objects whose callbacks are event lists;
// the SDK holds the options it was given, so a callback removed later is not called. Every
// notification arrives on the main thread through the engine's queue, never inside the call that
// caused it.
#include <map>
#include <memory>
#include <string>

#include "platform/sdk/common/event.h"

namespace orbel_sdk {

using ad_sim::Event;

enum class ShowResult { Failed = 0, Skipped = 1, Finished = 2 };

enum class BannerPosition {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    BottomLeft = 3,
    BottomCenter = 4,
    BottomRight = 5,
    Center = 6
};

// A notification may concern any placement, not only the listener's own.
class Listener {
  public:
    virtual ~Listener() = default;
    virtual void OnOrbelAdsReady(const std::string& placementId) = 0;
    virtual void OnOrbelAdsDidError(const std::string& message) = 0;
    virtual void OnOrbelAdsDidStart(const std::string& placementId) = 0;
    virtual void OnOrbelAdsDidFinish(const std::string& placementId, ShowResult showResult) = 0;
};

class Metadata {
  public:
    explicit Metadata(std::string category) : category_(std::move(category)) {}
    void Set(const std::string& key, const std::string& value) { values_[key] = value; }
    const std::string& Category() const { return category_; }
    const std::map<std::string, std::string>& Values() const { return values_; }

  private:
    std::string category_;
    std::map<std::string, std::string> values_;
};

struct BannerLoadOptions {
    Event<> LoadedCallback;
    Event<const std::string&> ErrorCallback;
};

struct BannerDisplayOptions {
    Event<> ShownCallback;
    Event<> HiddenCallback;
    Event<> ClickedCallback;
};

class OrbelAds {
  public:
    static bool IsInitialized();
    static void Initialize(const std::string& gameId);
    static void SetMetadata(const Metadata& metadata);
    // Not owned; a listener removes itself before it goes away.
    static void AddListener(Listener* listener);
    static void RemoveListener(Listener* listener);

    static void Load(const std::string& placementId);
    static bool IsReady(const std::string& placementId);
    static void Show(const std::string& placementId);

    // One banner at a time.
    class Banner {
      public:
        static void SetPosition(BannerPosition position);
        static void Load(const std::string& placementId, std::shared_ptr<BannerLoadOptions> options);
        static void Show(const std::string& placementId, std::shared_ptr<BannerDisplayOptions> options);
        // Takes the banner off the screen; destroy drops the loaded banner too.
        static void Hide(bool destroy);
    };
};

}  // namespace orbel_sdk
