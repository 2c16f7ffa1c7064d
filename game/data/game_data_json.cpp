/*
 * Turns a GameData into ordered JSON and builds one back, with the same field visitors driving
 * both directions, so a member added there is both written and required. ToJson hands each record
 * to a Writer. FromJson hands each to a Reader, which looks members up by name, so their order in
 * the input does not matter. The first failure ends the reading, and the half-filled GameData is
 * dropped.
 */
#include "game/data/game_data_json.h"

#include <cmath>
#include <limits>
#include <set>
#include <type_traits>

#include "game/data/game_data_fields.h"

namespace tt {

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Picks the JSON form from the field's C++ type at compile time. An ordered_json keeps its keys in
// the order the visitor names them.
struct Writer {
  ordered_json& out;
  template <class F>
  void operator()(const char* name, const F& f) {
    if constexpr (std::is_same_v<F, NullableString>) out[name] = f ? ordered_json(*f) : ordered_json(nullptr);
    else if constexpr (std::is_same_v<F, DateTime>) out[name] = ordered_json{{"ticks", f.ticks}, {"kind", int(f.kind)}};
    else if constexpr (std::is_same_v<F, UnlockType>) out[name] = int32_t(f);
    else if constexpr (std::is_same_v<F, float>) out[name] = double(f);
    else if constexpr (std::is_same_v<F, std::array<bool, 3>> || std::is_same_v<F, std::array<bool, 5>> ||
                       std::is_same_v<F, std::array<int32_t, 5>>) {
      ordered_json a = ordered_json::array();
      for (auto v : f) a.push_back(v);
      out[name] = a;
    } else out[name] = f;
  }
};

// Leaves out untouched unless the integer fits I. Unsigned values are compared as uint64_t, since
// one above the int64_t maximum would turn negative in a signed read. For int32_t, 3000000000
// exceeds 2147483647 and is refused, -5 takes the signed path, and 1.0 is refused as a
// floating-point number.
template <class I>
bool IntIn(const json& v, I& out) {
  if (!v.is_number_integer()) return false;
  if (v.is_number_unsigned()) {
    const uint64_t u = v.get<uint64_t>();
    if (u > uint64_t(std::numeric_limits<I>::max())) return false;
    out = I(u);
    return true;
  }
  const int64_t s = v.get<int64_t>();
  if (s < int64_t(std::numeric_limits<I>::min()) || s > int64_t(std::numeric_limits<I>::max())) return false;
  out = I(s);
  return true;
}

// Fills one record, one call per field. Pass it to the visitor as an lvalue: ok and seen must
// outlive the visit for NoExtras to use them.
struct Reader {
  const json& in;
  std::string path;
  std::string& error;
  bool ok = true;
  std::set<std::string> seen;

  template <class F>
  void operator()(const char* name, F& f) {
    // After a failure the remaining fields are skipped, so error keeps the first reason.
    if (!ok) return;
    seen.insert(name);
    auto it = in.find(name);
    if (it == in.end()) return Fail(name, "is missing");
    const json& v = *it;
    if constexpr (std::is_same_v<F, NullableString>) {
      if (v.is_null()) f.reset();
      else if (v.is_string()) f = v.get<std::string>();
      else Fail(name, "must be a string or null");
    } else if constexpr (std::is_same_v<F, bool>) {
      if (!v.is_boolean()) return Fail(name, "must be true or false");
      f = v.get<bool>();
    } else if constexpr (std::is_same_v<F, int32_t> || std::is_same_v<F, int64_t>) {
      if (!IntIn(v, f)) return Fail(name, std::is_same_v<F, int32_t> ? "must be a 32-bit integer" : "must be a 64-bit integer");
    } else if constexpr (std::is_same_v<F, float> || std::is_same_v<F, double>) {
      if (!v.is_number()) return Fail(name, "must be a number");
      const double d = v.get<double>();
      // Casting a finite double beyond the float range is undefined, so 1e39 is refused before the
      // cast below.
      if constexpr (std::is_same_v<F, float>)
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) return Fail(name, "is out of range for a float");
      f = F(d);
    } else if constexpr (std::is_same_v<F, UnlockType>) {
      int32_t i;
      if (!IntIn(v, i)) return Fail(name, "must be a 32-bit integer");
      // The number is not checked against the enumerators; any 32-bit value is kept.
      f = UnlockType(i);
    } else if constexpr (std::is_same_v<F, DateTime>) {
      int64_t ticks;
      int kind;
      // The contains tests must come before the lookups: operator[] on a const json needs the key
      // to exist. The size test refuses a third entry.
      if (!v.is_object() || v.size() != 2 || !v.contains("ticks") || !v.contains("kind") || !IntIn(v["ticks"], ticks) ||
          !IntIn(v["kind"], kind) || ticks < 0 || ticks > DateTime::kMaxTicks || kind < 0 || kind > 2)
        return Fail(name, "must be {\"ticks\": 0..3155378975999999999, \"kind\": 0..2}");
      f = DateTime{ticks, DateTimeKind(kind)};
    } else {
      using E = typename F::value_type;
      // The model's arrays have a fixed length, so a shorter or longer list is refused, not padded
      // or cut.
      if (!v.is_array() || v.size() != f.size()) return Fail(name, "must be a list of " + std::to_string(f.size()) + " entries");
      for (size_t i = 0; i < f.size(); ++i) {
        if constexpr (std::is_same_v<E, bool>) {
          if (!v[i].is_boolean()) return Fail(name, "must hold true or false");
          f[i] = v[i].get<bool>();
        } else if (!IntIn(v[i], f[i])) {
          return Fail(name, "must hold 32-bit integers");
        }
      }
    }
  }

  // Call after the visit, when seen is complete. It also reports an earlier failure, so callers
  // need just this one check.
  bool NoExtras() {
    if (!ok) return false;
    for (auto& [key, value] : in.items())
      if (!seen.count(key)) {
        error = path + "." + key + " is not a member of the save";
        return ok = false;
      }
    return true;
  }

  void Fail(const char* name, const std::string& what) {
    ok = false;
    error = path + "." + name + " " + what;
  }
};

}  // namespace

ordered_json GameDataJson::ToJson(const GameData& data) {
  ordered_json root;
  if (data.user) {
    ordered_json user = ordered_json::object();
    VisitUserFields(*data.user, Writer{user});
    root["user"] = user;
  } else {
    root["user"] = nullptr;
  }
  const auto lists = data.lists();
  // lists() and kListNames run in parallel: entry i of one must belong to entry i of the other,
  // here and in FromJson.
  for (size_t i = 0; i < lists.size(); ++i) {
    ordered_json items = ordered_json::array();
    for (const SaveData& s : *lists[i]) {
      ordered_json item = ordered_json::object();
      VisitSaveDataFields(s, Writer{item});
      items.push_back(item);
    }
    root[std::string(GameData::kListNames[i])] = items;
  }
  return root;
}

std::unique_ptr<GameData> GameDataJson::FromJson(const json& j, std::string& error) {
  if (!j.is_object()) {
    error = "the save must be a JSON object";
    return nullptr;
  }
  auto data = std::make_unique<GameData>();
  std::set<std::string> known{"user"};
  auto userIt = j.find("user");
  if (userIt == j.end()) {
    error = "user is missing";
    return nullptr;
  }
  if (userIt->is_null()) {
    data->user.reset();
  } else {
    if (!userIt->is_object()) {
      error = "user must be an object or null";
      return nullptr;
    }
    // Relies on a new GameData already owning a user record; only a JSON null removes it.
    Reader r{*userIt, "user", error};
    VisitUserFields(*data->user, r);
    if (!r.NoExtras()) return nullptr;
  }
  auto lists = data->lists();
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::string name(GameData::kListNames[i]);
    known.insert(name);
    auto it = j.find(name);
    if (it == j.end() || !it->is_array()) {
      error = name + (it == j.end() ? " is missing" : " must be a list");
      return nullptr;
    }
    for (size_t k = 0; k < it->size(); ++k) {
      const json& item = (*it)[k];
      // If the third entry lacks count, the error reads as the list name followed by "[2].count is
      // missing".
      const std::string where = name + "[" + std::to_string(k) + "]";
      if (!item.is_object()) {
        error = where + " must be an object";
        return nullptr;
      }
      SaveData& s = lists[i]->emplace_back();
      Reader r{item, where, error};
      VisitSaveDataFields(s, r);
      if (!r.NoExtras()) return nullptr;
    }
  }
  for (auto& [key, value] : j.items())
    if (!known.count(key)) {
      error = key + " is not a member of the save";
      return nullptr;
    }
  return data;
}

}  // namespace tt
