#pragma once
// The ad networks' configuration: application keys, ad unit identifiers, the banner network and
// edge, and the interstitial cap. Keys and identifiers are deployment values: the content file
// "AdsSettingsAsset" ships them empty, and a settings file in the data folder may fill them.
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "game/ads/ad_enums.h"

namespace tt {

struct AdsSettings {
  float ratioInterPerReward = 3;
  int32_t autoRetryMax = 3;
  AdMediation useBanner = AdMediation::MAX;
  BannerPos bannerPosition = BannerPos::TOP;
  std::string ironAndroidAppKey;
  std::string ironIOSAppKey;
  std::string maxSdkKey;
  std::string maxAndroidBannerUnitId;
  std::string maxAndroidInterUnitId;
  std::string maxAndroidRewaredUnitId;
  std::string maxAndroidOpenUnitId;
  std::string maxIOSBannerUnitId;
  std::string maxIOSInterUnitId;
  std::string maxIOSRewaredUnitId;
  std::string maxIOSOpenUnitId;
  std::string adMobAndroidAppId;
  std::string adMobIOSAppId;
  std::string admobAndroidBannerUnitId;
  std::string admobAndroidInterUnitId;
  std::string admobAndroidRewaredUnitId;
  std::string admobAndroidBannerRectangleUnitId;
  std::string admobIOSBannerUnitId;
  std::string admobIOSInterUnitId;
  std::string admobIOSRewaredUnitId;
  std::string admobIOSBannerRectangleUnitId;
  std::string openAndroidUnitIdTier1;
  std::string openAndroidUnitIdTier2;
  std::string openAndroidUnitIdTier3;
  std::string openIOSUnitId;
  // An ad server per network: when set, that network's ads come from it as VAST documents
  // instead of from the built-in test network.
  std::string ironAdServerUrl;
  std::string admobAdServerUrl;

  // Content key of the shipped record, and the data-folder file that overrides it.
  static constexpr const char* kResourceName = "ads/AdsSettingsAsset";
  static constexpr const char* kOverrideFile = "AdsSettings.json";

  // The cached record of the running game: loaded on first use from the content file, then the
  // data folder's override file on top of it.
  static const AdsSettings& Instance();
  // Drops the cache so the next Instance() reads the files again.
  static void Reload();

  // Reads the fields present in `record` over this one. A field of the wrong type keeps its
  // current value and is logged by name (with `source` naming the file).
  void Apply(const nlohmann::json& record, const std::string& source);
  // A record built from the files (no caching); `found` tells whether the content file existed.
  static AdsSettings Load(bool* found = nullptr);
};

}  // namespace tt
