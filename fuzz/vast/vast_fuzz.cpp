// libFuzzer target for the VAST document parser: an ad server's reply ends in a document or a
// VAST error with its reason. Whatever it keeps to fetch or ping later is an http(s) address.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/sdk/ads/vast_client.h"

namespace {

void CheckAddresses(const std::vector<std::string>& list) {
  for (const auto& u : list)
    if (!tt::sdk::VastClient::IsWebAddress(u)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const tt::sdk::VastConfig config;
  tt::sdk::VastDocument doc;
  int vastError = 0;
  std::string message;
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  if (!tt::sdk::VastClient::Parse(xml, config, doc, vastError, message)) {
    if (vastError == 0 || message.empty()) std::abort();
    return 0;
  }
  const tt::sdk::VastAd& ad = doc.ad;
  for (const auto* list : {&ad.impressions, &ad.start, &ad.complete, &ad.close, &ad.clicks, &ad.errors}) CheckAddresses(*list);
  if (doc.empty) return 0;
  if (!ad.clickThrough.empty() && !tt::sdk::VastClient::IsWebAddress(ad.clickThrough)) std::abort();
  if (doc.isWrapper ? !tt::sdk::VastClient::IsWebAddress(doc.wrapperUrl) : !tt::sdk::VastClient::IsWebAddress(ad.imageUrl))
    std::abort();
  return 0;
}
