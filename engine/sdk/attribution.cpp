/*
 * Builds a JSON object for each event or ad-revenue report and passes it through Add to an
 * EventJournal, which gets the same object as file line and as upload. The uninstall token stays
 * out of the events and joins only the upload body. One AttributionStatics per App holds the
 * journal, the token and the debug flag under one mutex.
 */
#include "engine/sdk/attribution.h"

#include <chrono>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/sdk/client_id.h"
#include "engine/sdk/event_journal.h"
#include "engine/sdk/service_settings.h"

namespace tt {

namespace {

using json = nlohmann::json;

const char* MediationName(MediationNetwork m) {
  switch (m) {
    case MediationNetwork::IronSource: return "ironsource";
    case MediationNetwork::ApplovinMax: return "applovinmax";
    case MediationNetwork::GoogleAdMob: return "googleadmob";
    case MediationNetwork::Custom: return "custom";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "custom";
}

struct AttributionStatics {
  std::mutex mutex;
  bool debug = true;  // the SDK starts chatty; the game turns it off
  std::string uninstallToken;
  // Declared last so that it is destroyed first: makeBody uses the mutex and the token through
  // self, and both must outlive the journal.
  std::unique_ptr<EventJournal> journal;

  EventJournal& Journal() {
    if (!journal) {
      App& app = App::Current();
      EventJournal::Options o;
      o.tag = "[Attribution] ";
      o.file = app.dataDir() / "attribution.jsonl";
      o.queueFile = app.dataDir() / "attribution_queue.jsonl";
      o.endpoint = ServiceSettings::Current().AttributionEndpoint();
      std::string id = ClientId::Get();
      AttributionStatics* self = this;
      o.makeBody = [id, self](const std::vector<json>& events) {
        json body{{"appsflyer_id", id}, {"events", events}};
        // makeBody must run without the mutex held, or this lock would deadlock. Reading the token
        // here, not when an event is queued, lets a token that arrives later still go out with
        // waiting events.
        std::lock_guard lock(self->mutex);
        if (!self->uninstallToken.empty()) body["uninstall_token"] = self->uninstallToken;
        return body.dump();
      };
      journal = std::make_unique<EventJournal>(std::move(o));
    }
    return *journal;
  }
};

AttributionStatics* S() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<AttributionStatics>() : nullptr;
}

double UnixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Add(json event) {
  AttributionStatics* s = S();
  if (!s) return;
  EventJournal* j;
  bool debug;
  {
    std::lock_guard lock(s->mutex);
    j = &s->Journal();
    debug = s->debug;
  }
  // Must come before the event is moved into the closure below. Only the name is logged, not the
  // values.
  if (debug) Log::Debug("[Attribution] " + event.value("name", std::string()));
  j->Add([event = std::move(event)] { return EventJournal::Record{event.dump(), event}; });
}

}  // namespace

void Attribution::SendEvent(const std::string& name, const std::map<std::string, std::string>& values) {
  Add(json{{"time", UnixNow()}, {"kind", "event"}, {"name", name}, {"values", values}});
}

void Attribution::LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation, double revenue,
                               const std::string& currency, const std::map<std::string, std::string>& values) {
  // The caller's values sit under their own key, so an entry named "revenue" cannot replace the
  // reported revenue.
  Add(json{{"time", UnixNow()},
           {"kind", "ad_revenue"},
           {"name", "af_ad_revenue"},
           {"monetization_network", monetizationNetwork},
           {"mediation_network", MediationName(mediation)},
           {"revenue", revenue},
           {"currency", currency},
           {"values", values}});
}

void Attribution::UpdateServerUninstallToken(const std::string& token) {
  if (AttributionStatics* s = S()) {
    std::lock_guard lock(s->mutex);
    s->uninstallToken = token;
  }
}

std::string Attribution::GetAppsFlyerId() { return ClientId::Get(); }

void Attribution::SetIsDebug(bool on) {
  if (AttributionStatics* s = S()) {
    std::lock_guard lock(s->mutex);
    s->debug = on;
  }
}

bool Attribution::isDebug() {
  AttributionStatics* s = S();
  // Without an App the answer is false, although the flag itself starts as true.
  if (!s) return false;
  std::lock_guard lock(s->mutex);
  return s->debug;
}

void Attribution::Flush() {
  AttributionStatics* s = S();
  if (!s) return;
  EventJournal* j;
  {
    std::lock_guard lock(s->mutex);
    // The lock ends before Flush is called, because makeBody needs the same mutex.
    j = s->journal.get();
  }
  if (j) j->Flush();
}

}  // namespace tt
