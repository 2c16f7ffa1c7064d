// libFuzzer target for the remote-configuration template: any body is values or a reason, never
// an exception. Every value it keeps is clean text within the size cap, and each typed read either
// answers or says the text is not of that type, as the game's callers expect.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "engine/sdk/remote_config.h"

namespace {

template <class F>
void TypedRead(F&& read) {
  try {
    (void)read();
  } catch (const std::invalid_argument&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::vector<std::string> refused;
  const auto values = tt::RemoteConfig::ParseTemplate(body, error, refused);
  if (!values) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& [key, text] : *values) {
    if (key.empty() || text.size() > tt::RemoteConfig::kMaxValueBytes) std::abort();
    for (unsigned char c : text)
      if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) std::abort();
    const tt::ConfigValue v{text, tt::ValueSource::RemoteValue};
    TypedRead([&] { return v.LongValue(); });
    TypedRead([&] { return v.DoubleValue(); });
    TypedRead([&] { return v.BooleanValue(); });
  }
  return 0;
}
