#pragma once
// A paid impression as an ad network reports it: either a mediation impression record (network,
// unit, revenue in USD) or a bare paid value with its currency.
#include <optional>
#include <string>

namespace tt::sdk {

struct AdImpression {
  enum class Kind { Impression, PaidValue };
  Kind kind = Kind::Impression;
  // Impression records.
  std::string adUnit;
  std::string adNetwork;
  std::string instanceName;
  std::string placement;
  std::string country;
  std::optional<double> revenue;
  std::optional<double> lifetimeRevenue;
  std::string encryptedCPM;
  // Paid values.
  double value = 0;
  std::string currencyCode;
};

}  // namespace tt::sdk
