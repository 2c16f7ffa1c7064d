/*
 * Turns the configuration record's remote entries into typed defaults keyed by name, and writes
 * fetched values back through a fixed table that pairs each key with the typed read it needs.
 */
#include "game/services/remote_settings.h"

namespace tt {

namespace {
enum class Kind { Int, Float, Bool };
struct Key {
  const char* name;
  Kind kind;
};
// The order the values are read in.
constexpr Key kKeys[] = {
    {"plumo_suggestUpdateVersion", Kind::Int}, {"timePlayToShowAd", Kind::Int},   {"timePlayToShowAdReduce", Kind::Int},
    {"timePlayToShowOpenAd", Kind::Int},       {"timeToWaitOpenAd", Kind::Float}, {"adInterOnComplete", Kind::Bool},
    {"adUseBackup", Kind::Bool},               {"adUseOpenBackup", Kind::Bool},   {"adUseNative", Kind::Bool},
    {"adUseInPlay", Kind::Bool},               {"forceInterToReward", Kind::Bool}, {"forceRewardToInter", Kind::Bool},
    {"forceInterEverywhere", Kind::Bool},      {"minLevelToShowInter", Kind::Int},
};
}  // namespace

RemoteDefaults RemoteSettings::DefaultsFrom(const GameConfig& config) {
  RemoteDefaults out;
  for (auto& d : config.RemoteDefaults())
    std::visit([&](auto v) { out[d.key] = v; }, d.value);
  return out;
}

void RemoteSettings::ApplyTo(GameConfig& config) {
  for (const Key& k : kKeys) {
    GameConfig::RemoteValue v;
    // The casts name the exact type stored in v, int64_t or double, whatever width the typed read
    // returns.
    switch (k.kind) {
      case Kind::Int: v = int64_t(FirebaseManager::RemoteGetValueInt(k.name)); break;
      case Kind::Float: v = double(FirebaseManager::RemoteGetValueFloat(k.name)); break;
      case Kind::Bool: v = FirebaseManager::RemoteGetValueBoolean(k.name); break;
    }
    config.ApplyRemote(k.name, v);
  }
}

}  // namespace tt
