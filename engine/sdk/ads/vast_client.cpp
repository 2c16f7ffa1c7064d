/*
 * Loads a VAST ad: fetches the XML, follows wrappers to the inline ad and downloads its pictures.
 * Fetch drives a loop of HttpGet and Parse, gathering the tracking addresses of every document on
 * the way, and blocks its caller until the end. Parse turns one document into a VastDocument with
 * the help of ParseState, which notes problems during the walk for Parse to judge afterwards.
 * Everything received is bounded before use: bytes, wrapper count, waiting time and picture size.
 */
#include "engine/sdk/ads/vast_client.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#ifndef __EMSCRIPTEN__
#include <httplib.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstring>
#include <set>

#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/sdk/ads/ad_types.h"

namespace tt::sdk {

namespace {

constexpr const char* kTag = "[VAST] ";

std::string Trim(std::string s) {
  const char* ws = " \t\r\n\f\v";
  auto b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  auto e = s.find_last_not_of(ws);
  return s.substr(b, e - b + 1);
}

// Checking the node type skips text and comments between elements. The comparison is
// case-sensitive.
bool NameIs(const xmlNode* n, const char* name) {
  return n && n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// libxml2 returns an allocated copy, which must be freed here. A null node gives an empty string,
// so the result of Child can be passed without a check.
std::string TextOf(const xmlNode* n) {
  xmlChar* c = xmlNodeGetContent(n);
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return Trim(s);
}

// A missing attribute and an empty one both come back as an empty string.
std::string Attr(const xmlNode* n, const char* name) {
  xmlChar* c = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
  std::string s = c ? reinterpret_cast<const char*>(c) : "";
  xmlFree(c);
  return Trim(s);
}

// Looks at direct children only and returns the first match. A null parent gives null, so lookups
// can be chained over optional elements.
const xmlNode* Child(const xmlNode* n, const char* name) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (NameIs(c, name)) return c;
  return nullptr;
}

// Like Child, accepts a null parent, and then calls nothing.
template <class F>
void EachChild(const xmlNode* n, const char* name, F&& f) {
  for (const xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (NameIs(c, name)) f(c);
}

// The whole string must match apart from case: "IMAGE/PNG" passes, while a type followed by
// parameters does not.
bool IsImageType(const std::string& type) {
  std::string t = type;
  std::transform(t.begin(), t.end(), t.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return t == "image/png" || t == "image/jpeg" || t == "image/jpg" || t == "image/gif";
}

// Collects into the caller's document while the tree is walked. A bad address does not stop the
// walk; it is kept here and Parse refuses the document at the end.
struct ParseState {
  VastDocument& doc;
  std::string badAddress;  // the first tracking address that is not http(s)
  bool sawNonImage = false;

  void AddUrl(std::vector<std::string>& list, const std::string& url) {
    // An empty element is skipped and is not an error.
    if (url.empty()) return;
    if (!VastClient::IsWebAddress(url)) {
      if (badAddress.empty()) badAddress = url;
      return;
    }
    list.push_back(url);
  }

  void Tracking(const xmlNode* events) {
    EachChild(events, "Tracking", [&](const xmlNode* t) {
      const std::string ev = Attr(t, "event");
      const std::string url = TextOf(t);
      // Both events feed one list, so a document that names both gets both addresses requested at
      // the start. Events not listed here are dropped without a check of their address.
      if (ev == "start" || ev == "creativeView") AddUrl(doc.ad.start, url);
      else if (ev == "complete") AddUrl(doc.ad.complete, url);
      else if (ev == "close" || ev == "closeLinear") AddUrl(doc.ad.close, url);
    });
  }

  // Runs once for each Creative, and the first click address and first picture found across all of
  // them win. Tracking and click reports add up instead.
  void Creative(const xmlNode* creative) {
    VastAd& ad = doc.ad;
    if (const xmlNode* linear = Child(creative, "Linear")) {
      Tracking(Child(linear, "TrackingEvents"));
      if (const xmlNode* clicks = Child(linear, "VideoClicks")) {
        if (const xmlNode* ct = Child(clicks, "ClickThrough"); ct && ad.clickThrough.empty()) {
          // An empty ClickThrough leaves the field open for a later one.
          std::string u = TextOf(ct);
          if (IsWebAddressOrEmpty(u)) ad.clickThrough = u;
          else if (badAddress.empty()) badAddress = u;
        }
        EachChild(clicks, "ClickTracking", [&](const xmlNode* c) { AddUrl(ad.clicks, TextOf(c)); });
      }
      EachChild(Child(linear, "MediaFiles"), "MediaFile", [&](const xmlNode* m) {
        const std::string type = Attr(m, "type");
        if (IsImageType(type)) {
          if (ad.imageUrl.empty()) {
            // Stored without a check, since Parse tests the picture finally chosen and answers
            // 403, not the 101 of a bad tracking address.
            ad.imageUrl = TextOf(m);
            ad.imageType = type;
          }
        } else {
          // Only affects the wording of the error when no picture turns up; a video next to an
          // image does no harm.
          sawNonImage = true;
        }
      });
    }
    if (const xmlNode* nonLinearAds = Child(creative, "NonLinearAds")) {
      Tracking(Child(nonLinearAds, "TrackingEvents"));
      EachChild(nonLinearAds, "NonLinear", [&](const xmlNode* nl) {
        const xmlNode* res = Child(nl, "StaticResource");
        if (res && IsImageType(Attr(res, "creativeType"))) {
          if (ad.imageUrl.empty()) {
            ad.imageUrl = TextOf(res);
            ad.imageType = Attr(res, "creativeType");
          }
        } else if (res || Child(nl, "HTMLResource") || Child(nl, "IFrameResource")) {
          sawNonImage = true;
        }
        if (const xmlNode* ct = Child(nl, "NonLinearClickThrough"); ct && ad.clickThrough.empty()) {
          std::string u = TextOf(ct);
          if (IsWebAddressOrEmpty(u)) ad.clickThrough = u;
          else if (badAddress.empty()) badAddress = u;
        }
        EachChild(nl, "NonLinearClickTracking", [&](const xmlNode* c) { AddUrl(ad.clicks, TextOf(c)); });
      });
    }
    if (const xmlNode* companions = Child(creative, "CompanionAds")) {
      EachChild(companions, "Companion", [&](const xmlNode* c) {
        const xmlNode* res = Child(c, "StaticResource");
        // Kept apart from imageUrl, because Parse uses it as the main picture only if there is no
        // other.
        if (res && IsImageType(Attr(res, "creativeType")) && ad.companionImageUrl.empty()) ad.companionImageUrl = TextOf(res);
        EachChild(c, "CompanionClickTracking", [&](const xmlNode* t) { AddUrl(ad.clicks, TextOf(t)); });
      });
    }
  }

  static bool IsWebAddressOrEmpty(const std::string& u) { return u.empty() || VastClient::IsWebAddress(u); }
};

// Width and height from a picture's header, so a tiny file that claims a huge picture is refused
// before anything is decoded.
bool ImageSize(const std::string& b, int& w, int& h, std::string& kind) {
  // Going through unsigned char keeps bytes above 0x7F from turning into large sign-extended
  // values.
  auto u8 = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[i])); };
  if (b.size() >= 24 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0) {
    // PNG stores the sides big-endian: bytes 00 00 04 38 are 1080. A value with the top bit set
    // turns negative, which Fetch's range check refuses.
    w = int((u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19));
    h = int((u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23));
    kind = "png";
    return true;
  }
  if (b.size() >= 10 && (b.compare(0, 6, "GIF87a") == 0 || b.compare(0, 6, "GIF89a") == 0)) {
    // GIF stores them little-endian, so bytes 40 01 are 0x0140 = 320.
    w = int(u8(6) | (u8(7) << 8));
    h = int(u8(8) | (u8(9) << 8));
    kind = "gif";
    return true;
  }
  if (b.size() >= 4 && u8(0) == 0xFF && u8(1) == 0xD8) {
    // Walks the segments after the two-byte start marker until one that carries the frame size.
    // The loop condition guarantees that every byte read up to i + 8 exists.
    size_t i = 2;
    while (i + 9 < b.size()) {
      if (u8(i) != 0xFF) return false;
      const uint32_t marker = u8(i + 1);
      const size_t len = (u8(i + 2) << 8) | u8(i + 3);
      // The frame headers lie in C0 to CF, but C4, C8 and CC in that range are other segments
      // without a size. Height comes before width.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        h = int((u8(i + 5) << 8) | u8(i + 6));
        w = int((u8(i + 7) << 8) | u8(i + 8));
        kind = "jpeg";
        return true;
      }
      // The length includes its own two bytes, so less than 2 is malformed. Otherwise i moves on
      // by at least 4 and the walk ends: a segment at 2 with length 16 leads to 20.
      if (len < 2) return false;
      i += 2 + len;
    }
  }
  return false;
}

struct LibXmlInit {
  LibXmlInit() { xmlInitParser(); }
};

}  // namespace

VastClient::VastClient(VastConfig config) : _config(config) {}

// Tests the scheme, in any case, and the characters, and wants at least one character after the
// scheme. Whether the host makes sense is left to HttpGet's client.
bool VastClient::IsWebAddress(std::string_view url) {
  auto starts = [&](std::string_view p) {
    if (url.size() < p.size()) return false;
    for (size_t i = 0; i < p.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != p[i]) return false;
    return true;
  };
  // The length of the scheme found, or 0 for none.
  const size_t skip = starts("https://") ? 8 : starts("http://") ? 7 : 0;
  if (!skip || url.size() <= skip) return false;
  // No spaces or control characters: the address goes on a request line.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

// True covers three results: an inline ad, a wrapper (isWrapper) or no ad (empty), and the caller
// must tell them apart. On false, vastError and message are set and out may be partly filled.
bool VastClient::Parse(std::string_view xml, const VastConfig& config, VastDocument& out, int& vastError,
                       std::string& message) {
  // A function-local static, so the parser is initialised once, on first use, even with several
  // threads.
  static LibXmlInit init;
  out = {};
  // Checked before parsing, and before the size is narrowed to int for libxml2.
  if (xml.size() > config.maxDocumentBytes) {
    vastError = 100;
    message = "document of " + std::to_string(xml.size()) + " bytes is over the limit";
    return false;
  }
  // No network access, no entity expansion, no DTD loading: the document is outside input.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "vast.xml", nullptr, options);
  if (!doc) {
    vastError = 100;
    const xmlError* e = xmlGetLastError();
    message = std::string("not well-formed XML") + (e && e->message ? ": " + Trim(e->message) : "");
    return false;
  }
  // Frees the tree on every return below. The helpers copy their text out, so nothing in out
  // points into it.
  struct DocGuard {
    xmlDocPtr d;
    ~DocGuard() { xmlFreeDoc(d); }
  } guard{doc};
  // Entities are declared in a DOCTYPE, so refusing any document that has one also refuses custom
  // entities.
  if (doc->intSubset || doc->extSubset) {
    vastError = 100;
    message = "document type declarations are not accepted";
    return false;
  }
  const xmlNode* root = xmlDocGetRootElement(doc);
  if (!NameIs(root, "VAST")) {
    vastError = 101;
    message = "the root element is not VAST";
    return false;
  }
  // Only the first Ad is read, even if the response holds several.
  const xmlNode* adNode = Child(root, "Ad");
  if (!adNode) {
    out.empty = true;
    // A response without an ad may still name error addresses. Here a bad one is skipped and does
    // not fail the document.
    EachChild(root, "Error", [&](const xmlNode* e) {
      const std::string u = TextOf(e);
      if (IsWebAddress(u)) out.ad.errors.push_back(u);
    });
    return true;
  }
  const xmlNode* inLine = Child(adNode, "InLine");
  const xmlNode* wrapper = Child(adNode, "Wrapper");
  // InLine wins if both are present.
  const xmlNode* body = inLine ? inLine : wrapper;
  if (!body) {
    vastError = 101;
    message = "the ad is neither InLine nor Wrapper";
    return false;
  }
  ParseState st{out};
  out.ad.adSystem = TextOf(Child(body, "AdSystem"));
  out.ad.adTitle = TextOf(Child(body, "AdTitle"));
  EachChild(body, "Impression", [&](const xmlNode* n) { st.AddUrl(out.ad.impressions, TextOf(n)); });
  EachChild(body, "Error", [&](const xmlNode* n) { st.AddUrl(out.ad.errors, TextOf(n)); });
  EachChild(Child(body, "Creatives"), "Creative", [&](const xmlNode* c) { st.Creative(c); });
  // One bad tracking or click address refuses the whole ad. The quoted part is cut to 80
  // characters to keep the message short.
  if (!st.badAddress.empty()) {
    vastError = 101;
    message = "address is not http(s): " + st.badAddress.substr(0, 80);
    return false;
  }
  // Returns before the picture checks, because a wrapper needs no creative of its own, only a
  // usable next address.
  if (wrapper && !inLine) {
    out.isWrapper = true;
    out.wrapperUrl = TextOf(Child(wrapper, "VASTAdTagURI"));
    if (!IsWebAddress(out.wrapperUrl)) {
      vastError = 101;
      message = "wrapper address is not http(s): " + out.wrapperUrl.substr(0, 80);
      return false;
    }
    return true;
  }
  if (out.ad.imageUrl.empty()) {
    if (!out.ad.companionImageUrl.empty()) {
      // Both fields now hold the same address, by which Fetch knows not to download it twice.
      out.ad.imageUrl = out.ad.companionImageUrl;
    } else {
      vastError = 403;
      message = st.sawNonImage ? "the creative is not an image" : "the ad has no creative";
      return false;
    }
  }
  if (!IsWebAddress(out.ad.imageUrl)) {
    vastError = 403;
    message = "creative address is not http(s): " + out.ad.imageUrl.substr(0, 80);
    return false;
  }
  return true;
}

// On success body holds the whole answer; on failure it may hold a part. timedOut lets the caller
// tell a timeout from other network errors.
bool VastClient::HttpGet(const std::string& url, size_t limit, double timeoutSeconds, std::string& body, std::string& error,
                         bool& timedOut) {
  timedOut = false;
  body.clear();
  if (!IsWebAddress(url)) {
    error = "not an http(s) address";
    return false;
  }
#ifdef __EMSCRIPTEN__
  // The chain of wrapper fetches waits for each answer, which the page cannot do; VAST networks
  // are left to the desktop build for now.
  (void)limit;
  (void)timeoutSeconds;
  error = "VAST fetches are not made in the browser build";
  return false;
#else
  const size_t hostStart = url.find("://") + 3;
  // Without a slash after the host, find gives npos: substr then takes the whole address as origin
  // and the path becomes "/".
  const size_t slash = url.find('/', hostStart);
  const std::string origin = url.substr(0, slash);
  const std::string path = slash == std::string::npos ? "/" : url.substr(slash);
  httplib::Client client(origin);
  if (!client.is_valid()) {
    error = "bad address";
    return false;
  }
  const auto secs = std::chrono::duration<double>(timeoutSeconds);
  const auto us = std::chrono::duration_cast<std::chrono::microseconds>(secs);
  // Each of these bounds a single wait. The deadline bounds the whole transfer, but is looked at
  // only when data arrives, so silence is left to the read timeout.
  client.set_connection_timeout(us);
  client.set_read_timeout(us);
  client.set_write_timeout(us);
  const auto deadline = std::chrono::steady_clock::now() + us;
  bool tooBig = false;
  auto result = client.Get(
      path, httplib::Headers{},
      [&](const char* data, size_t len) {
        // Tested before appending, so body never grows past the limit. Returning false makes
        // httplib abandon the request.
        if (body.size() + len > limit) {
          tooBig = true;
          return false;
        }
        body.append(data, len);
        // A server that trickles bytes is given up on at the deadline too.
        if (std::chrono::steady_clock::now() > deadline) {
          timedOut = true;
          return false;
        }
        return true;
      });
  // The two flags come before the result, since an abandoned request also leaves result empty and
  // would be reported as a mere cancellation.
  if (tooBig) {
    error = "response over " + std::to_string(limit) + " bytes";
    return false;
  }
  if (timedOut) {
    error = "timed out";
    return false;
  }
  if (!result) {
    const auto e = result.error();
    // httplib reports an expired read or write as Read or Write, so these count as timeouts. A
    // refused connection does not.
    timedOut = e == httplib::Error::Read || e == httplib::Error::ConnectionTimeout || e == httplib::Error::Write;
    error = timedOut ? "timed out (" + httplib::to_string(e) + ")" : httplib::to_string(e);
    return false;
  }
  // Redirects are not turned on for the client, so a 3xx answer fails here. A 204 passes with an
  // empty body.
  if (result->status != 200 && result->status != 204) {
    error = "HTTP status " + std::to_string(result->status);
    return false;
  }
  return true;
#endif
}

// The timeout applies to each request, so a chain of wrappers with pictures can take several times
// as long.
VastResult VastClient::Fetch(const std::string& url) const {
  VastResult r;
  // Fills in the failure, logs it and returns a copy of r, so each error exit is a single
  // statement.
  auto fail = [&](int code, int vastError, std::string message) {
    r.ok = false;
    r.errorCode = code;
    r.vastError = vastError;
    r.message = std::move(message);
    Log::Warning(std::string(kTag) + "load failed (" + std::to_string(vastError) + "): " + r.message);
    return r;
  };
  std::set<std::string> visited;
  std::string next = url;
  VastAd gathered;  // wrappers add their tracking to the inline ad's
  for (int depth = 0;; ++depth) {
    // depth is the number of wrappers followed so far. With a limit of 5, six documents may be
    // fetched, and a fifth wrapper may still lead to an inline ad, but a sixth is refused.
    if (depth > _config.maxWrapperDepth) return fail(AdErrorCode::MalformedResponse, 302, "more than " + std::to_string(_config.maxWrapperDepth) + " wrappers");
    // insert reports false for an address already fetched, which ends a loop before the depth
    // limit would. Addresses are compared as exact text.
    if (!visited.insert(next).second) return fail(AdErrorCode::MalformedResponse, 302, "wrapper loop at " + next.substr(0, 80));
    std::string body, error;
    bool timedOut = false;
    if (!HttpGet(next, _config.maxDocumentBytes, _config.timeoutSeconds, body, error, timedOut))
      return fail(timedOut ? AdErrorCode::Timeout : AdErrorCode::Network, timedOut ? 301 : 900, next.substr(0, 80) + ": " + error);
    VastDocument doc;
    int vastError = 0;
    std::string message;
    if (!Parse(body, _config, doc, vastError, message))
      return fail(vastError == 403 ? AdErrorCode::UnsupportedCreative : AdErrorCode::MalformedResponse, vastError, message);
    // Runs for wrappers and the inline ad alike, so the lists end up ordered from the outermost
    // document inwards.
    auto append = [](std::vector<std::string>& to, const std::vector<std::string>& from) { to.insert(to.end(), from.begin(), from.end()); };
    append(gathered.impressions, doc.ad.impressions);
    append(gathered.start, doc.ad.start);
    append(gathered.complete, doc.ad.complete);
    append(gathered.close, doc.ad.close);
    append(gathered.clicks, doc.ad.clicks);
    append(gathered.errors, doc.ad.errors);
    // Counts as no fill even when wrappers led here.
    if (doc.empty) return fail(AdErrorCode::NoFill, 303, "no ad in the response");
    if (doc.isWrapper) {
      next = doc.wrapperUrl;
      continue;
    }
    // Titles and pictures come from the inline ad alone. Its lists are replaced, not extended,
    // because the gathered ones already contain its entries.
    VastAd ad = doc.ad;
    ad.impressions = gathered.impressions;
    ad.start = gathered.start;
    ad.complete = gathered.complete;
    ad.close = gathered.close;
    ad.clicks = gathered.clicks;
    ad.errors = gathered.errors;
    if (ad.clickThrough.empty()) ad.clickThrough = gathered.clickThrough;
    // The pictures, checked by their headers before they are decoded.
    auto download = [&](const std::string& imageUrl, std::shared_ptr<Texture>& into, std::string& why) {
      // Returns 0 for success and an error code otherwise. Internal is also 0, so it must not be
      // used as a failure here.
      std::string bytes, err;
      bool slow = false;
      if (!HttpGet(imageUrl, _config.maxImageBytes, _config.timeoutSeconds, bytes, err, slow)) {
        why = imageUrl.substr(0, 80) + ": " + err;
        return slow ? AdErrorCode::Timeout : AdErrorCode::Network;
      }
      int w = 0, h = 0;
      std::string kind;
      if (!ImageSize(bytes, w, h, kind)) {
        why = "the creative is not a PNG, JPEG or GIF picture";
        return AdErrorCode::UnsupportedCreative;
      }
      // Refuses by the header's claim before any pixels are allocated: with a limit of 4096, a
      // 5000x10 picture fails on its width alone.
      if (w <= 0 || h <= 0 || w > _config.maxImageSide || h > _config.maxImageSide) {
        why = "the creative's size " + std::to_string(w) + "x" + std::to_string(h) + " is out of bounds";
        return AdErrorCode::UnsupportedCreative;
      }
      std::string decodeError;
      into = Texture::FromMemory(bytes.data(), bytes.size(), &decodeError);
      if (!into) {
        why = "the creative does not decode: " + decodeError;
        return AdErrorCode::UnsupportedCreative;
      }
      return 0;
    };
    std::string why;
    // The main picture is required. Timeout and Network share 301 here, and errorCode still tells
    // them apart.
    if (int code = download(ad.imageUrl, ad.image, why)) return fail(code, code == AdErrorCode::UnsupportedCreative ? 403 : 301, why);
    if (!ad.companionImageUrl.empty() && ad.companionImageUrl != ad.imageUrl) {
      // A broken companion costs only the companion.
      if (download(ad.companionImageUrl, ad.companionImage, why)) {
        Log::Warning(std::string(kTag) + "companion dropped: " + why);
        ad.companionImage.reset();
      }
    }
    // The only way out with ok set; by now the main picture is decoded.
    r.ok = true;
    r.ad = std::move(ad);
    return r;
  }
}

}  // namespace tt::sdk
