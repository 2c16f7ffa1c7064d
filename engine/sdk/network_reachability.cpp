/*
 * Answers from the App's override if one is set, else from the system's interface list; no host is
 * contacted, so a local network without internet still counts as connected.
 */
#include "engine/sdk/network_reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include "engine/core/app.h"

namespace tt {

namespace {
struct ReachabilityStatics {
  std::optional<bool> override;
};
}  // namespace

void NetworkReachability::SetOverride(std::optional<bool> connected) {
  App::Current().Statics<ReachabilityStatics>().override = connected;
}

bool NetworkReachability::IsConnected() {
  if (App* app = App::TryCurrent())
    if (auto o = app->Statics<ReachabilityStatics>().override) return *o;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (ifaddrs* i = list; i && !found; i = i->ifa_next) {
    // An interface can be listed without an address, so the null check must come before sa_family
    // is read.
    if (!i->ifa_addr || !(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    int family = i->ifa_addr->sa_family;
    found = family == AF_INET || family == AF_INET6;
  }
  freeifaddrs(list);
  return found;
}

}  // namespace tt
