/*
 * Builds the advertising settings in layers: the defaults in AdsSettings, then the bundled JSON
 * asset, then an optional override file in the App's data directory. VisitFields lists the fields
 * by stored name, and FieldReader runs over that list once per layer, replacing the fields that
 * the record names. Instance loads on first use and caches the result with the App, and Reload
 * drops that cache so the next Instance call reads everything again.
 */
#include "game/ads/ads_settings.h"

#include <fstream>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_data.h"
#include "engine/assets/resources.h"
#include "engine/core/app.h"
#include "engine/core/log.h"

namespace tt {

namespace {

using json = nlohmann::json;

struct SettingsCache {
  std::optional<AdsSettings> settings;
};

// Visits every field by its stored name, in the record's order.
template <class V>
void VisitFields(AdsSettings& s, V&& v) {
  // A field left out of this list is neither read nor reset to its default. One visitor object
  // serves the whole pass, which is what lets FieldReader count its position.
  v("ratioInterPerReward", s.ratioInterPerReward);
  v("autoRetryMax", s.autoRetryMax);
  v("useBanner", s.useBanner);
  v("bannerPosition", s.bannerPosition);
  v("ironAndroidAppKey", s.ironAndroidAppKey);
  v("ironIOSAppKey", s.ironIOSAppKey);
  v("maxSdkKey", s.maxSdkKey);
  v("maxAndroidBannerUnitId", s.maxAndroidBannerUnitId);
  v("maxAndroidInterUnitId", s.maxAndroidInterUnitId);
  v("maxAndroidRewaredUnitId", s.maxAndroidRewaredUnitId);
  v("maxAndroidOpenUnitId", s.maxAndroidOpenUnitId);
  v("maxIOSBannerUnitId", s.maxIOSBannerUnitId);
  v("maxIOSInterUnitId", s.maxIOSInterUnitId);
  v("maxIOSRewaredUnitId", s.maxIOSRewaredUnitId);
  v("maxIOSOpenUnitId", s.maxIOSOpenUnitId);
  v("adMobAndroidAppId", s.adMobAndroidAppId);
  v("adMobIOSAppId", s.adMobIOSAppId);
  v("admobAndroidBannerUnitId", s.admobAndroidBannerUnitId);
  v("admobAndroidInterUnitId", s.admobAndroidInterUnitId);
  v("admobAndroidRewaredUnitId", s.admobAndroidRewaredUnitId);
  v("admobAndroidBannerRectangleUnitId", s.admobAndroidBannerRectangleUnitId);
  v("admobIOSBannerUnitId", s.admobIOSBannerUnitId);
  v("admobIOSInterUnitId", s.admobIOSInterUnitId);
  v("admobIOSRewaredUnitId", s.admobIOSRewaredUnitId);
  v("admobIOSBannerRectangleUnitId", s.admobIOSBannerRectangleUnitId);
  v("openAndroidUnitIdTier1", s.openAndroidUnitIdTier1);
  v("openAndroidUnitIdTier2", s.openAndroidUnitIdTier2);
  v("openAndroidUnitIdTier3", s.openAndroidUnitIdTier3);
  v("openIOSUnitId", s.openIOSUnitId);
  v("ironAdServerUrl", s.ironAdServerUrl);
  v("admobAdServerUrl", s.admobAdServerUrl);
}

// Enumerations are written by name ("IRON") or by number.
template <class E>
bool ReadEnum(const json& v, E& field) {
  if (v.is_string()) {
    if (auto e = EnumFromName<E>(v.get<std::string>())) {
      field = *e;
      return true;
    }
    return false;
  }
  // The range is checked as well as the defined values, because the cast alone can wrap: in a
  // 32-bit enum 4294967296 would become 0 and could pass for a valid choice.
  if (v.is_number_integer()) {
    E e = static_cast<E>(v.get<int64_t>());
    if (v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX && EnumIsDefined(e)) {
      field = e;
      return true;
    }
  }
  return false;
}

// Reads one field; a wrong type takes the built-in default (the matching field of `defaults`,
// visited in the same order), not whatever an earlier layer held.
struct FieldReader {
  const json& record;
  const std::string& source;
  bool reportMissing;
  const std::vector<const void*>& defaults;
  size_t index = 0;

  template <class F>
  void operator()(const char* name, F& field) {
    // The index must advance before the return for a missing field, or later fields would be
    // paired with the wrong default. The cast from void* holds because both visits meet the same
    // types in the same order.
    const F& fallback = *static_cast<const F*>(defaults[index++]);
    auto it = record.find(name);
    // An absent field keeps the earlier layer's value. An override without autoRetryMax leaves the
    // asset's number alone, while one that writes it as the string "5" resets it to the built-in
    // default.
    if (it == record.end()) {
      if (reportMissing) Log::Warning("[AdsManager] " + source + ": \"" + name + "\" is missing; using its default");
      return;
    }
    const json& v = *it;
    bool ok = false;
    if constexpr (std::is_same_v<F, float>) {
      ok = v.is_number();
      if (ok) field = v.get<float>();
    } else if constexpr (std::is_same_v<F, int32_t>) {
      // A JSON 3.0 is a floating-point number and is refused here, unlike in the float branch,
      // which accepts whole numbers too.
      ok = v.is_number_integer() && v.get<int64_t>() >= INT32_MIN && v.get<int64_t>() <= INT32_MAX;
      if (ok) field = v.get<int32_t>();
    } else if constexpr (std::is_same_v<F, std::string>) {
      ok = v.is_string();
      if (ok) field = v.get<std::string>();
    } else if constexpr (std::is_enum_v<F>) {
      ok = ReadEnum(v, field);
    }
    if (!ok) {
      field = fallback;
      Log::Error("[AdsManager] " + source + ": \"" + name + "\" has a value of the wrong type; using its default");
    }
  }
};

void ApplyFields(AdsSettings& s, const json& record, const std::string& source, bool reportMissing) {
  if (!record.is_object()) {
    Log::Error("[AdsManager] " + source + ": not a JSON object; using the defaults");
    return;
  }
  // Static, so the addresses gathered below outlive the call. Nothing writes to it, which keeps it
  // at the built-in values.
  static AdsSettings builtIn;
  std::vector<const void*> defaults;
  VisitFields(builtIn, [&](const char*, auto& f) { defaults.push_back(&f); });
  VisitFields(s, FieldReader{record, source, reportMissing, defaults});
}

}  // namespace

void AdsSettings::Apply(const json& record, const std::string& source) { ApplyFields(*this, record, source, false); }

AdsSettings AdsSettings::Load(bool* found) {
  AdsSettings s;
  auto asset = Resources::Load<JsonAsset>(kResourceName);
  // Reports on the asset alone; an override file has no effect on it.
  if (found) *found = asset != nullptr;
  if (!asset) {
    Log::Error("[AdsManager]AdsSettings NULL --> Please creat from Base SDK/Ads Settings");
  } else {
    ApplyFields(s, asset->json, "AdsSettingsAsset", true);
  }
  App* app = App::TryCurrent();
  if (!app) return s;
  const auto file = app->dataDir() / kOverrideFile;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return s;
  // A deployment file, never large; a runaway one is refused rather than read into memory.
  if (std::filesystem::file_size(file, ec) > (1u << 20) || ec) {
    Log::Error("[AdsManager] " + file.string() + ": too large; ignored");
    return s;
  }
  std::ifstream in(file);
  // With exceptions turned off, malformed text yields a discarded value instead of a throw, and
  // the settings read so far are returned.
  json j = json::parse(in, nullptr, false);
  if (j.is_discarded()) {
    Log::Error("[AdsManager] " + file.string() + ": not valid JSON; ignored");
    return s;
  }
  // Missing fields are not reported here, since an override needs to name just what it changes.
  ApplyFields(s, j, file.filename().string(), false);
  return s;
}

// The reference points into the cache, so it must not be kept across Reload, which destroys the
// value.
const AdsSettings& AdsSettings::Instance() {
  auto& cache = App::Current().Statics<SettingsCache>();
  if (!cache.settings) cache.settings = Load();
  return *cache.settings;
}

void AdsSettings::Reload() { App::Current().Statics<SettingsCache>().settings.reset(); }

}  // namespace tt
