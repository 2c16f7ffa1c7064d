#pragma once
// The game's side of attribution: turns the SDK's debug logging off and counts advertising
// milestones, stored in the settings under each event's name.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/core/component.h"
#include "engine/sdk/attribution.h"
#include "game/util/enum_names.h"

namespace tt {

class AppsflyerHelper : public Component {
 public:
  enum class eventId : int32_t {
    ad_banner_show = 0,
    ad_banner_click = 1,
    ad_interstitial_show = 2,
    ad_interstitial_click = 3,
    ad_videorewared_show = 4,
    ad_videorewared_click = 5,
    session = 6,
    level_up = 7,
  };

  static AppsflyerHelper* instance();
  // "[" + the object's name + "] "
  std::string TAG() const;
  // Present only after LoadEvent.
  static std::optional<std::map<eventId, int>>& eventDic();

  static void Log(eventId id);
  static void LogUser(const std::string& eventName, const std::string& userData = {});
  static void LoadEvent();
  static void SaveEvent();

  // The attribution calls the ad funnel and the impression records make.
  static void SendEvent(const std::string& name, const std::map<std::string, std::string>& values);
  static void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation, double revenue,
                           const std::string& currency, const std::map<std::string, std::string>& values);

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
};

template <>
struct EnumNames<AppsflyerHelper::eventId> {
  using E = AppsflyerHelper::eventId;
  static constexpr std::string_view typeName = "eventId";
  static constexpr std::array<EnumEntry<E>, 8> entries{{
      {E::ad_banner_show, "ad_banner_show"},
      {E::ad_banner_click, "ad_banner_click"},
      {E::ad_interstitial_show, "ad_interstitial_show"},
      {E::ad_interstitial_click, "ad_interstitial_click"},
      {E::ad_videorewared_show, "ad_videorewared_show"},
      {E::ad_videorewared_click, "ad_videorewared_click"},
      {E::session, "session"},
      {E::level_up, "level_up"},
  }};
};

}  // namespace tt
