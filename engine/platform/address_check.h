#pragma once
// The one check every address from outside passes before the game uses it, whether it opens a
// link (store pages, the feedback mail) or downloads from it. Addresses may come from remote
// configuration and content, so only what the game needs gets through: web addresses with a host,
// mail links carrying at most a subject, a body and a cc, and local files only where the caller
// asks for one explicitly. Schemes compare without regard to case.
#include <string>
#include <string_view>

namespace tt {

enum class AddressUse { OpenLink, Download };

struct CheckedAddress {
  std::string scheme;     // lower case: "http", "https", "mailto", "file"
  std::string host;       // web: as written, without user information
  int port = 0;           // web: the given port, else 80 or 443
  std::string target;     // web: path and query ("/" when empty); file: the local path
};

// Why url may not be used for use; empty when it may (and parsed, when given, is filled).
std::string CheckAddress(std::string_view url, AddressUse use, bool allowLocalFile = false, CheckedAddress* parsed = nullptr);

}  // namespace tt
