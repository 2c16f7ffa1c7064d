#pragma once
// Fetches an ad from an ad server as a VAST document: follows wrappers to a bounded depth, keeps
// the static image creative (of a non-linear ad or a companion) and the tracking addresses, and
// downloads the picture. Everything from the server is outside input: sizes, depths and time are
// bounded, and anything unexpected is a load failure with its reason, never a crash or a hang.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tt {
class Texture;
}

namespace tt::sdk {

struct VastConfig {
  double timeoutSeconds = 5;          // whole fetch of one document or picture
  int maxWrapperDepth = 5;            // wrappers followed before giving up
  size_t maxDocumentBytes = 256 * 1024;
  size_t maxImageBytes = 4 * 1024 * 1024;
  int maxImageSide = 4096;
};

struct VastAd {
  std::string adSystem;
  std::string adTitle;
  std::string imageUrl;
  std::string imageType;               // "image/png", ...
  std::shared_ptr<Texture> image;
  std::string companionImageUrl;
  std::shared_ptr<Texture> companionImage;
  std::string clickThrough;
  std::vector<std::string> impressions;
  std::vector<std::string> start;
  std::vector<std::string> complete;
  std::vector<std::string> close;
  std::vector<std::string> clicks;
  std::vector<std::string> errors;
};

struct VastResult {
  bool ok = false;
  int errorCode = 0;    // an AdErrorCode
  int vastError = 0;    // the VAST error number (303 no ad, 100 XML, 302 wrapper limit, ...)
  std::string message;
  VastAd ad;
};

// What one parsed document says, before wrappers are followed.
struct VastDocument {
  bool empty = false;         // a valid document without ads (no fill)
  bool isWrapper = false;
  std::string wrapperUrl;     // VASTAdTagURI
  VastAd ad;                  // the tracking of this level (and the creative of an inline ad)
};

class VastClient {
 public:
  explicit VastClient(VastConfig config = {});
  // Blocking (run it off the main thread): the documents, then the pictures.
  VastResult Fetch(const std::string& url) const;

  // Parses one document; false with the VAST error number and a message when it is unusable.
  static bool Parse(std::string_view xml, const VastConfig& config, VastDocument& out, int& vastError, std::string& message);
  // http(s) addresses only: anything else is refused.
  static bool IsWebAddress(std::string_view url);
  // One GET with the client's limits.
  static bool HttpGet(const std::string& url, size_t limit, double timeoutSeconds, std::string& body, std::string& error,
                      bool& timedOut);

 private:
  VastConfig _config;
};

}  // namespace tt::sdk
