/*
 * Counts advertising events and passes them to the attribution SDK, adding milestone events that
 * grow rarer as the count rises. LoadEvent must run first for counting to work: it fills the
 * shared counters from PlayerPrefs, Log raises them, and SaveEvent writes them all back. The
 * counters and the live component sit in the current App's statics, so the static calls work from
 * anywhere. Log, SendEvent and LogAdRevenue turn a standard exception into an error line, so the
 * caller carries on.
 */
#include "game/services/appsflyer_helper.h"

#include <algorithm>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"

namespace tt {

namespace {
struct AppsflyerStatics {
  AppsflyerHelper* instance = nullptr;
  std::optional<std::map<AppsflyerHelper::eventId, int>> eventDic;
};
AppsflyerStatics& S() { return App::Current().Statics<AppsflyerStatics>(); }

std::string Lower(std::string s) {
  // The parameter is unsigned because tolower is undefined for negative values, which a plain char
  // can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}
}  // namespace

AppsflyerHelper* AppsflyerHelper::instance() { return S().instance; }
std::optional<std::map<AppsflyerHelper::eventId, int>>& AppsflyerHelper::eventDic() { return S().eventDic; }
std::string AppsflyerHelper::TAG() const { return "[" + name() + "] "; }

void AppsflyerHelper::Awake() { S().instance = this; }

void AppsflyerHelper::OnDestroy() {
  if (S().instance == this) S().instance = nullptr;
}

void AppsflyerHelper::Start() {
  try {
    Attribution::SetIsDebug(false);
  } catch (const std::exception& e) {
    // Written as tt::Log because the member function Log hides the logger's name inside this
    // class.
    tt::Log::Error(TAG() + " Init Exception: " + e.what());
  }
}

void AppsflyerHelper::Log(eventId id) {
  auto& s = S();
  // Either a live component or loaded counters is enough. With only the component, the count stays
  // 0 and is sent as 0.
  if (!s.instance && !s.eventDic) return;
  try {
    std::string name = EnumName(id);
    int count = 0;
    if (s.eventDic) {
      auto it = s.eventDic->find(id);
      if (it != s.eventDic->end()) {
        count = ++it->second;
        // Set at once but not flushed here; PlayerPrefs::Save is called in SaveEvent.
        PlayerPrefs::SetInt(name, count);
      }
    }
    std::map<std::string, std::string> value{{name, std::to_string(count)}};
    Attribution::SendEvent(name, value);
    // These two are sent as plain events, without milestones.
    if (id == eventId::session || id == eventId::level_up) return;
    bool banner = id == eventId::ad_banner_show || id == eventId::ad_banner_click;
    // Milestones thin out: every one up to 4 (9 for banners), then every 5th (10th).
    if (banner ? (count > 9 && count % 10 != 0) : (count > 4 && count % 5 != 0)) return;
    // Counts above 10 share one name: the 5th interstitial sends ad_interstitial_show_5, the 10th
    // ends in _10, the 15th in _n once lowercased. The value still carries the real count.
    std::string milestone = Lower(name + "_" + (count > 10 ? std::string("N") : std::to_string(count)));
    Attribution::SendEvent(milestone, value);
  } catch (const std::exception& e) {
    tt::Log::Error((s.instance ? s.instance->TAG() : std::string("[AppsflyerHelper] ")) + "Log " + e.what());
  }
}

void AppsflyerHelper::LogUser(const std::string& eventName, const std::string&) {
  if (S().instance) Attribution::SendEvent(Lower(eventName), {});
}

void AppsflyerHelper::LoadEvent() {
  std::map<eventId, int> counts;
  // Every listed event gets an entry, 0 if nothing is stored, so Log finds a counter for each of
  // them.
  for (auto& e : EnumNames<eventId>::entries) counts[e.value] = PlayerPrefs::GetInt(std::string(e.name), 0);
  S().eventDic = std::move(counts);
}

void AppsflyerHelper::SaveEvent() {
  // Without loaded counters the stored ones are left alone.
  if (!S().eventDic) return;
  for (auto& [id, count] : *S().eventDic) PlayerPrefs::SetInt(EnumName(id), count);
  PlayerPrefs::Save();
}

// Sends the name as given, neither lowercased nor counted, and needs no live component.
void AppsflyerHelper::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  try {
    Attribution::SendEvent(name, values);
  } catch (const std::exception& e) {
    tt::Log::Error(std::string("[AppsflyerHelper] SendEvent ") + e.what());
  }
}

void AppsflyerHelper::LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation, double revenue,
                                   const std::string& currency, const std::map<std::string, std::string>& values) {
  try {
    Attribution::LogAdRevenue(monetizationNetwork, mediation, revenue, currency, values);
  } catch (const std::exception& e) {
    tt::Log::Error(std::string("[AppsflyerHelper] LogAdRevenue ") + e.what());
  }
}

}  // namespace tt
