#pragma once
// Addresses and keys of the outside services: services.json in the data folder, then the command
// line's flags on top. All empty by default, so the game runs offline on its built-in values.
// Only http and https addresses are taken; keys are never written to the log.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tt {

// An address the services may send to, with what must ride along (never logged).
struct ServiceEndpoint {
  std::string url;  // http(s)://host[:port]/path, with the query when there is one
  std::map<std::string, std::string> headers;
  // The address without query and keys, for log lines.
  std::string Printable() const;
};

class ServiceSettings {
 public:
  std::string analyticsUrl;            // measurement-protocol collector
  std::string analyticsMeasurementId;
  std::string analyticsApiSecret;      // secret
  std::string remoteConfigUrl;         // template address
  std::string remoteConfigFile;        // a local template instead of the address
  std::string remoteConfigKey;         // secret, sent as a bearer token when set
  std::string attributionUrl;
  std::string attributionDevKey;       // secret
  std::string crashUploadUrl;

  // The running App's settings, read from its data folder on first use.
  static ServiceSettings& Current();
  // The settings of one file; a missing file is all empty, a bad one too (with a log line).
  static ServiceSettings Load(const std::filesystem::path& file);
  // "key=value" from the command line (--service analytics_url=https://...); false when unknown.
  bool Set(const std::string& key, const std::string& value);
  // Flags given before the App ran, applied to every App's settings once it reads them.
  static void SetProcessOverrides(std::map<std::string, std::string> overrides);

  static bool IsHttpUrl(const std::string& url);

  std::optional<ServiceEndpoint> AnalyticsEndpoint() const;
  std::optional<ServiceEndpoint> AttributionEndpoint() const;
  std::optional<ServiceEndpoint> RemoteConfigEndpoint() const;
  std::optional<ServiceEndpoint> CrashUploadEndpoint() const;
};

}  // namespace tt
