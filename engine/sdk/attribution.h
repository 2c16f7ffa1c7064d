#pragma once
// Attribution: custom events and ad-revenue reports appended to attribution.jsonl in the data
// folder and, when an endpoint is configured, sent in batches with the analytics upload rules.
#include <map>
#include <string>

namespace tt {

enum class MediationNetwork { IronSource, ApplovinMax, GoogleAdMob, Custom };

class Attribution {
 public:
  static void SendEvent(const std::string& name, const std::map<std::string, std::string>& values = {});
  static void LogAdRevenue(const std::string& monetizationNetwork, MediationNetwork mediation, double revenue,
                           const std::string& currency, const std::map<std::string, std::string>& values = {});
  // The messaging token, for uninstall tracking. Kept for the uploads, never logged.
  static void UpdateServerUninstallToken(const std::string& token);
  // This install's attribution id.
  static std::string GetAppsFlyerId();
  static void SetIsDebug(bool on);
  static bool isDebug();
  static void Flush();
};

}  // namespace tt
