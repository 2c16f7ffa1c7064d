/*
 * Checks an address and splits it into the parts a caller needs. CheckAddress rejects bad length
 * and characters first, then picks the rules by scheme and intended use: CheckWeb for http and
 * https, CheckMail for mail links, and a short path rule for local files. Each check returns the
 * reason for refusal, and an empty string means the address passed.
 */
#include "engine/platform/address_check.h"

#include <cctype>
#include <charconv>

namespace tt {

namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string CheckWeb(std::string_view rest, AddressUse use, CheckedAddress& out) {
  if (rest.substr(0, 2) != "//") return "web address has no host";
  std::string_view authority = rest.substr(2);
  const size_t end = authority.find_first_of("/?#");
  std::string_view path = end == std::string_view::npos ? std::string_view() : authority.substr(end);
  authority = authority.substr(0, end);
  // The last '@' ends the user information, so "a@b@host" leaves "host".
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
    // A browser may take credentials; a download never sends them.
    if (use == AddressUse::Download) return "address carries user information";
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority, port;
  // A bracketed host holds colons of its own, so the port is looked for only after the closing
  // bracket: "[a::b]:8080" gives host "[a::b]", brackets kept, and port 8080.
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return "web address has a malformed host";
    host = authority.substr(0, close + 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return "web address has a malformed host";
      port = after.substr(1);
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return "web address has no host";
  out.port = out.scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    int n = 0;
    auto [p, ec] = std::from_chars(port.data(), port.data() + port.size(), n);
    // The number must use up the whole text, so "80x" is refused, as is a value too large for an
    // int. A bare colon with nothing after it skips this test and keeps the scheme's default port.
    if (ec != std::errc() || p != port.data() + port.size() || n < 1 || n > 65535) return "web address has a bad port";
    out.port = n;
  }
  out.host = std::string(host);
  // The fragment is dropped and a leading slash supplied: "?q=1#top" becomes "/?q=1".
  std::string target(path.substr(0, path.find('#')));
  if (target.empty() || target.front() != '/') target = "/" + target;
  out.target = std::move(target);
  return {};
}

// A mail link may name recipients and carry only a subject, a body and copies: no attachments or
// other headers a mail program might act on.
std::string CheckMail(std::string_view rest) {
  const size_t q = rest.find('?');
  if (rest.substr(0, q).empty()) return "mail address is empty";
  if (q == std::string_view::npos) return {};
  std::string_view query = rest.substr(q + 1);
  while (!query.empty()) {
    const size_t amp = query.find('&');
    std::string_view field = query.substr(0, amp);
    // A field without '=' is taken whole as the key. Keys are compared without decoding, so an
    // escaped spelling of "subject" is refused, and so is the empty field in "subject=a&&body=b".
    const std::string key = Lower(field.substr(0, field.find('=')));
    if (key != "subject" && key != "body" && key != "cc") return "mail link field \"" + key + "\" is not allowed (only subject, body and cc)";
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return {};
}

}  // namespace

std::string CheckAddress(std::string_view url, AddressUse use, bool allowLocalFile, CheckedAddress* parsed) {
  if (url.empty()) return "empty address";
  if (url.size() > 8192) return "address too long";
  for (char ch : url) {
    auto c = static_cast<unsigned char>(ch);
    // Whitespace and control characters are never part of a well-formed address (they are
    // escaped as %20 and the like), and they are how arguments and headers get smuggled.
    if (c <= 0x20 || c == 0x7f) return "address contains spaces or control characters";
  }
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return "address has no scheme";
  CheckedAddress out;
  out.scheme = Lower(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  std::string why;
  if (out.scheme == "http" || out.scheme == "https") {
    why = CheckWeb(rest, use, out);
  } else if (out.scheme == "mailto" && use == AddressUse::OpenLink) {
    why = CheckMail(rest);
  } else if (out.scheme == "file" && use == AddressUse::Download && allowLocalFile) {
    if (rest.substr(0, 3) != "///") return "a local file needs an absolute path";
    // Dropping the two slashes of the empty host keeps the third as the root: "///data/a.json"
    // becomes "/data/a.json".
    out.target = std::string(rest.substr(2));
  } else if (out.scheme == "file" && use == AddressUse::Download) {
    return "local files are not downloaded";
  } else {
    return "scheme \"" + out.scheme + "\" is not " + (use == AddressUse::OpenLink ? "opened (only http, https and mailto)" : "downloaded (only http and https)");
  }
  if (!why.empty()) return why;
  // Written only on success, so a refused address leaves the caller's struct as it was. A mail
  // link fills in just the scheme.
  if (parsed) *parsed = std::move(out);
  return {};
}

}  // namespace tt
