#pragma once
// The full-screen ad as the SDK draws it over the game: a dimmed screen with a card labelled
// "Test ad", the network's name (and the picture of an ad-server creative), a count-down and, once
// it has run out, a close button. A rewarded ad shows a progress bar and grants its reward only
// when the bar is full; it may be closed earlier, for nothing. Runs on real time, since the game
// beneath is frozen.
//
// Objects (for taps by path): "TestAdCanvas/TestAd/Card/BtnClose", ".../Card/BtnLearnMore".
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/sdk/ads/ad_types.h"

namespace tt {
class Button;
class GameObject;
class Image;
class Text;
class Texture;
}  // namespace tt

namespace tt::sdk {

class TestAdOverlay : public Component {
 public:
  struct Spec {
    AdFormat format = AdFormat::Interstitial;
    std::string network;
    std::string placement;
    double closeAfter = 5;       // interstitial / app-open: seconds before the close button
    double rewardSeconds = 15;   // rewarded: length of the video
    double skipAfter = 3;        // rewarded: seconds before it may be closed early
    bool autoSkip = false;       // rewarded: close as soon as it may be
    std::shared_ptr<Texture> creative;
  };

  // Builds the overlay on its own canvas above everything and returns it.
  static TestAdOverlay* Open(const Spec& spec);

  std::function<void(bool rewardEarned)> onClose;
  std::function<void()> onClick;
  std::function<void()> onRewarded;

  const Spec& spec() const { return _spec; }
  double elapsed() const { return _elapsed; }
  bool rewardEarned() const { return _rewardEarned; }
  bool canClose() const;
  // What the close and learn-more buttons do.
  void Close();
  void Click();
  std::string countdownText() const;

  std::unique_ptr<Component> Clone() const override { return nullptr; }

  static constexpr int kSortingOrder = 32000;

 protected:
  void Update() override;

 private:
  void Refresh();

  Spec _spec;
  double _elapsed = 0;
  bool _rewardEarned = false;
  bool _closed = false;
  Button* _close = nullptr;
  Text* _countdown = nullptr;
  Image* _progress = nullptr;
  Text* _hint = nullptr;
};

// The banner strip or medium rectangle of the test network, on a canvas under full-screen ads.
// A custom position is the top-left corner in screen pixels.
GameObject* BuildTestBanner(AdFormat format, const std::string& network, BannerPosition position,
                            std::optional<Vec2> customTopLeft, std::function<void()> onClick);

}  // namespace tt::sdk
