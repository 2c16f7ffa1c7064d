/*
 * Connects the configuration record with settings delivered from outside. RemoteDefaults lists the
 * fields' values under their keys, and ApplyRemote takes a key with a value and writes the
 * matching field, converting whichever number or flag type arrives. Both hold the same keys, so a
 * new setting has to be added to each.
 */
#include "game/data/game_config.h"

namespace tt {

namespace {

// Fractions are cut towards zero, so 2.9 becomes 2.
int64_t AsInt(const GameConfig::RemoteValue& v) {
  if (auto* i = std::get_if<int64_t>(&v)) return *i;
  if (auto* d = std::get_if<double>(&v)) return int64_t(*d);
  // Reached only when the value is neither integer nor double. std::get throws on any other type,
  // so a type added to RemoteValue needs its own branch above.
  return std::get<bool>(v) ? 1 : 0;
}

double AsDouble(const GameConfig::RemoteValue& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* i = std::get_if<int64_t>(&v)) return double(*i);
  return std::get<bool>(v) ? 1 : 0;
}

bool AsBool(const GameConfig::RemoteValue& v) {
  if (auto* b = std::get_if<bool>(&v)) return *b;
  // Goes through AsInt, so a fraction is cut first: 0.5 counts as false, 1.5 as true.
  return AsInt(v) != 0;
}

}  // namespace

std::vector<GameConfig::RemoteDefault> GameConfig::RemoteDefaults() const {
  return {
      {"plumo_suggestUpdateVersion", int64_t(suggestUpdateVersion)},
      {"timePlayToShowAd", int64_t(_timePlayToShowAd)},
      {"timePlayToShowAdReduce", int64_t(_timePlayToShowAdReduce)},
      {"timePlayToShowOpenAd", int64_t(_timePlayToShowOpenAd)},
      {"timeToWaitOpenAd", double(_timeToWaitOpenAd)},
      {"adInterOnComplete", _adInterOnComplete},
      {"adUseBackup", adUseBackup},
      {"adUseOpenBackup", adUseOpenBackup},
      {"adUseNative", adUseNative},
      {"adUseInPlay", adUseInPlay},
      {"forceInterToReward", forceInterToReward},
      {"forceRewardToInter", forceRewardToInter},
      {"forceInterEverywhere", forceInterEverywhere},
      {"minLevelToShowInter", int64_t(_minLevelToShowInter)},
  };
}

// Returns false for an unknown key and leaves the record untouched.
bool GameConfig::ApplyRemote(const std::string& key, const RemoteValue& v) {
  if (key == "plumo_suggestUpdateVersion") suggestUpdateVersion = int32_t(AsInt(v));
  else if (key == "timePlayToShowAd") _timePlayToShowAd = int32_t(AsInt(v));
  else if (key == "timePlayToShowAdReduce") _timePlayToShowAdReduce = int32_t(AsInt(v));
  else if (key == "timePlayToShowOpenAd") _timePlayToShowOpenAd = int32_t(AsInt(v));
  else if (key == "timeToWaitOpenAd") {
    const float f = float(AsDouble(v));
    // Exactly -1 is replaced by 5; other values, 0 included, are taken as they come.
    _timeToWaitOpenAd = f == -1 ? 5 : f;
  } else if (key == "adInterOnComplete") _adInterOnComplete = AsBool(v);
  else if (key == "adUseBackup") adUseBackup = AsBool(v);
  else if (key == "adUseOpenBackup") adUseOpenBackup = AsBool(v);
  else if (key == "adUseNative") adUseNative = AsBool(v);
  else if (key == "adUseInPlay") adUseInPlay = AsBool(v);
  else if (key == "forceInterToReward") forceInterToReward = AsBool(v);
  else if (key == "forceRewardToInter") forceRewardToInter = AsBool(v);
  else if (key == "forceInterEverywhere") forceInterEverywhere = AsBool(v);
  else if (key == "minLevelToShowInter") {
    const int32_t i = int32_t(AsInt(v));
    // 0 is raised to 1, while 3 stays 3.
    _minLevelToShowInter = i == 0 ? 1 : i;
  } else return false;
  return true;
}

}  // namespace tt
