#pragma once
// What the ad SDK speaks: formats, error codes, the reports an ad object delivers, and the
// behaviour of the built-in test network.
#include <functional>
#include <optional>
#include <string>

#include "engine/sdk/ads/ad_impression.h"

namespace tt::sdk {

enum class AdFormat { Interstitial, Rewarded, Banner, MediumRectangle, AppOpen };

const char* AdFormatName(AdFormat format);

// Where a banner sits: at an edge or corner of the screen.
enum class BannerPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

// Error codes of load and show failures, in the numbering the networks use.
namespace AdErrorCode {
constexpr int Internal = 0;
constexpr int InvalidRequest = 1;
constexpr int Network = 2;
constexpr int NoFill = 3;
constexpr int Timeout = 4;
constexpr int MalformedResponse = 5;
constexpr int UnsupportedCreative = 6;
constexpr int NotReady = 509;
constexpr int NoInternet = 520;
constexpr int ShowFailed = 1022;
}  // namespace AdErrorCode

struct AdError {
  int code = AdErrorCode::Internal;
  std::string message;
  std::string cause;  // the underlying reason, when there is one
  std::string ToString() const;
};

// The reports of one ad object. Unless an ad is told otherwise they arrive on the main thread in
// the frame after the event; reports marked off-main arrive on the SDK's worker thread.
struct AdListener {
  std::function<void()> onLoaded;
  std::function<void(const AdError&)> onLoadFailed;
  std::function<void()> onOpened;       // the ad covers the screen
  std::function<void()> onImpression;   // the ad was seen (counts as shown)
  std::function<void(const AdError&)> onShowFailed;
  std::function<void()> onClicked;
  std::function<void(const std::string& placement)> onRewarded;
  std::function<void()> onClosed;
  std::function<void(const AdImpression&)> onPaid;
};

// Which reports come from the worker thread, as a network's SDK does it.
struct AdThreading {
  bool paidOffMain = false;
  bool loadFailedOffMain = false;
  // Paid reports as a bare value and currency rather than a mediation impression record.
  bool paidAsValue = false;
};

// The built-in test network's behaviour (the command line sets it).
struct TestNetworkConfig {
  double fillRate = 1;                 // share of loads that succeed
  double latencySeconds = 0.5;         // real seconds from a load request to its report
  std::optional<int> failCode;         // set: failed loads report it, and every show fails with it
  bool offline = false;                // the device reports no connection
  bool skipRewarded = false;           // rewarded ads are closed as soon as they can be
  bool loseClose = false;              // the close report is never sent (a misbehaving network)
  double interCloseAfter = 5;          // seconds before an interstitial's close button appears
  double rewardedSeconds = 15;         // the rewarded video's length; the reward needs all of it
  double rewardedSkipAfter = 3;        // seconds before a rewarded ad may be closed early
  double appOpenCloseAfter = 3;
  double revenuePerImpression = 0.0125;  // USD reported with each impression
};

}  // namespace tt::sdk
