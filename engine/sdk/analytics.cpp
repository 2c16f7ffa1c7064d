/*
 * Turns calls into PendingEvent values and hands them to an EventJournal, which takes a line for
 * the local file and an optional upload. LogEvent and SetUserProperty both pass through Record,
 * which attaches the current user properties under the mutex and queues a closure that does the
 * JSON work. The state is one AnalyticsStatics held by the App, so without an App nothing is
 * recorded.
 */
#include "engine/sdk/analytics.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/app.h"
#include "engine/core/log.h"
#include "engine/sdk/client_id.h"
#include "engine/sdk/event_journal.h"
#include "engine/sdk/service_settings.h"

namespace tt {

namespace {

using json = nlohmann::json;

// unixTime is taken when the call is made, not when the line is written. The property map is
// shared and const, so attaching it copies a pointer.
struct PendingEvent {
  double unixTime;
  std::string name;
  std::vector<AnalyticsParameter> parameters;
  std::shared_ptr<const std::map<std::string, std::string>> userProperties;
  bool isUserProperty = false;
};

json ToJson(const PendingEvent& e) {
  json params = json::array();
  for (auto& p : e.parameters) {
    json one{{"name", p.name}};
    std::visit(
        [&](auto& v) {
          using V = std::decay_t<decltype(v)>;
          // The tag keeps integers apart from doubles in the file: int64_t 3 for "level" gets type
          // "int" and value 3.
          if constexpr (std::is_same_v<V, int64_t>) {
            one["type"] = "int";
          } else if constexpr (std::is_same_v<V, double>) {
            one["type"] = "double";
          } else {
            one["type"] = "string";
          }
          one["value"] = v;
        },
        p.value);
    params.push_back(std::move(one));
  }
  json line{{"time", e.unixTime}, {"name", e.name}, {"params", std::move(params)}};
  if (e.isUserProperty) line["kind"] = "user_property";
  line["user_properties"] = e.userProperties ? json(*e.userProperties) : json::object();
  return line;
}

// The measurement-protocol form of one event for the collector.
json ToCollectorEvent(const PendingEvent& e) {
  json params = json::object();
  for (auto& p : e.parameters) std::visit([&](auto& v) { params[p.name] = v; }, p.value);
  // Set after the parameters, so it replaces one of the same name. A unixTime of 1.5 gives
  // 1500000.
  params["timestamp_micros"] = int64_t(e.unixTime * 1e6);
  return json{{"name", e.name}, {"params", std::move(params)}};
}

struct AnalyticsStatics {
  std::mutex mutex;
  bool enabled = false;
  std::shared_ptr<const std::map<std::string, std::string>> userProperties =
      std::make_shared<std::map<std::string, std::string>>();
  std::unique_ptr<EventJournal> journal;

  // Call with the mutex held: the first call builds the journal, and two threads must not both do
  // so.
  EventJournal& Journal() {
    if (!journal) {
      App& app = App::Current();
      EventJournal::Options o;
      o.tag = "[Analytics] ";
      o.file = app.dataDir() / "analytics.jsonl";
      o.queueFile = app.dataDir() / "analytics_queue.jsonl";
      const auto& settings = ServiceSettings::Current();
      o.endpoint = settings.AnalyticsEndpoint();
      std::string clientId = ClientId::Get();
      o.makeBody = [clientId](const std::vector<json>& events) {
        json body{{"client_id", clientId}, {"events", json::array()}};
        json userProps = json::object();
        // Later events overwrite earlier ones, so a batch carries the last value of each property:
        // level "1" then level "2" sends only "2".
        for (auto& e : events) {
          body["events"].push_back(e["collector"]);
          if (e.contains("user_properties"))
            for (auto& [k, v] : e["user_properties"].items()) userProps[k] = json{{"value", v}};
        }
        if (!userProps.empty()) body["user_properties"] = std::move(userProps);
        return body.dump();
      };
      journal = std::make_unique<EventJournal>(std::move(o));
    }
    return *journal;
  }
};

AnalyticsStatics* S() {
  App* app = App::TryCurrent();
  return app ? &app->Statics<AnalyticsStatics>() : nullptr;
}

double UnixNow() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void Record(PendingEvent e) {
  AnalyticsStatics* s = S();
  if (!s) return;
  EventJournal* journal;
  {
    std::lock_guard lock(s->mutex);
    if (!s->enabled) return;
    e.userProperties = s->userProperties;
    // The pointer stays usable after the unlock because the journal is never replaced once built.
    journal = &s->Journal();
  }
  // Serialising happens on the journal's worker, not on the frame.
  journal->Add([e = std::move(e)] {
    json line = ToJson(e);
    EventJournal::Record r;
    r.fileLine = line.dump();
    // A property change goes only to the file. Collectors learn the new value from the
    // user_properties of the next ordinary event.
    if (!e.isUserProperty) {
      json queued{{"collector", ToCollectorEvent(e)}, {"user_properties", line["user_properties"]}};
      r.upload = std::move(queued);
    }
    return r;
  });
}

}  // namespace

void Analytics::SetAnalyticsCollectionEnabled(bool enabled) {
  if (AnalyticsStatics* s = S()) {
    std::lock_guard lock(s->mutex);
    s->enabled = enabled;
  }
}

bool Analytics::collectionEnabled() {
  AnalyticsStatics* s = S();
  if (!s) return false;
  std::lock_guard lock(s->mutex);
  return s->enabled;
}

void Analytics::LogEvent(const std::string& name, std::vector<AnalyticsParameter> parameters) {
  Record(PendingEvent{UnixNow(), name, std::move(parameters), nullptr});
}

void Analytics::SetUserProperty(const std::string& name, const std::string& value) {
  AnalyticsStatics* s = S();
  if (!s) return;
  {
    std::lock_guard lock(s->mutex);
    if (!s->enabled) return;
    // Copy on write: events already queued keep the properties of their moment.
    auto next = std::make_shared<std::map<std::string, std::string>>(*s->userProperties);
    (*next)[name] = value;
    s->userProperties = std::move(next);
  }
  // Outside the lock above, since Record takes the same non-recursive mutex. It attaches the map
  // just stored, so this record already shows the new value.
  Record(PendingEvent{UnixNow(), name, {{"value", value}}, nullptr, true});
}

std::string Analytics::AppInstanceId() { return ClientId::Get(); }

void Analytics::Flush() {
  AnalyticsStatics* s = S();
  if (!s) return;
  EventJournal* journal;
  {
    std::lock_guard lock(s->mutex);
    // Reads the pointer instead of calling Journal(), so a flush before the first event creates
    // nothing.
    journal = s->journal.get();
  }
  if (journal) journal->Flush();
}

}  // namespace tt
