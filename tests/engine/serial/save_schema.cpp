/*
 * Converts saved-game data between JSON and NRBF graphs for the serializer tests. Tables of name
 * and kind drive both directions: TypeOf turns them into schema types, ToValue builds graph values
 * from JSON, and FromValue checks graph values and turns them back. Going to a graph, a missing
 * key ends in an nlohmann exception; coming back, failure is a false return with the error text
 * set. DefaultSave and FilledSave supply complete JSON inputs, and Canonical adjusts the one
 * number whose precision a round trip can reduce.
 */
#include "tests/engine/serial/save_schema.h"

#include <array>
#include <cmath>

namespace tt::savetest {

namespace {

using nlohmann::json;

// A new kind needs a case in TypeOf, ToValue and FromValue. User and SaveList are used only for
// the types in GameSchema; ToValue gives null for them and FromValue rejects them, since
// GraphFromJson and JsonFromGraph handle those members themselves.
enum class Kind { Int32, Int64, Bool, Float, Double, String, DateTime, BoolArray, Int32Array, UnlockType, User, SaveList };

struct Field {
  const char* name;
  Kind kind;
};

const std::string kLib(kNrbfGameLibrary);

// UserData's own fields, then UserAnalysic's, then UserBase's: the order .NET lists them in.
const std::array<Field, 56> kUserFields = {{
    {"level", Kind::Int32}, {"selectedLevel", Kind::Int32}, {"isShopTutShowed", Kind::Bool},
    {"isStoryUnlocked", Kind::BoolArray}, {"isPremiumOfferShowed", Kind::BoolArray},
    {"premiumLevels", Kind::Int32Array}, {"currentStory", Kind::Int32}, {"selectedStory", Kind::Int32},
    {"selectedPremiumLevel", Kind::Int32}, {"isInPremiumProgress", Kind::Bool}, {"lastTimeUpdate", Kind::String},
    {"didShownGDPRConsent", Kind::Bool}, {"dopLevel", Kind::Int32}, {"selectedDopLevel", Kind::Int32},
    {"isDOPOfferShowed", Kind::Bool}, {"currentStepToNextOffer", Kind::Int32}, {"isDopDragTutShowed", Kind::Bool},
    {"fistTimeOpen", Kind::String}, {"_isRemovedAds", Kind::Bool}, {"_isVip", Kind::Bool},
    {"_scaleCoin", Kind::Float}, {"_limitedDateTime", Kind::Int64}, {"limitedPassTimeCountDown", Kind::Double},
    {"coin", Kind::Int32}, {"totalCoinEarn", Kind::Int32}, {"totalCoinSpend", Kind::Int32},
    {"diamond", Kind::Int32}, {"totalDiamondEarn", Kind::Int32}, {"totalDiamondSpend", Kind::Int32},
    {"star", Kind::Int32}, {"totalStarEarn", Kind::Int32}, {"totalStarSpend", Kind::Int32},
    {"totalPurchased", Kind::Int32},
    // UserAnalysic
    {"versionInstall", Kind::Int32}, {"versionCurrent", Kind::Int32}, {"session", Kind::Int32},
    {"totalPlay", Kind::Int64}, {"totalWin", Kind::Int32}, {"winStreak", Kind::Int32}, {"loseStreak", Kind::Int32},
    {"totalTimePlay", Kind::Int64}, {"totalAdInterstitial", Kind::Int64}, {"totalAdRewarded", Kind::Int64},
    {"abTesting", Kind::String}, {"source", Kind::String}, {"totalSpinTime", Kind::Int32},
    {"remainSpinTime", Kind::Int32}, {"timeOnQuitSpinner", Kind::DateTime}, {"isGiftOpenedString", Kind::String},
    {"isGiftOpened", Kind::BoolArray}, {"currentTempSkinIndex", Kind::Int32}, {"currentTempBooster", Kind::Int32},
    {"currentTempBrick", Kind::Int32},
    // UserBase
    {"id", Kind::String}, {"email", Kind::String}, {"name", Kind::String},
}};

// Order matters here: entry i describes value i of each SaveData that ClassFromJson fills, and it
// is also the order in which the schema lists the members.
const std::array<Field, 12> kItemFields = {{
    {"name", Kind::String}, {"id", Kind::String}, {"idThumb", Kind::String}, {"index", Kind::Int32},
    {"description", Kind::String}, {"unlockType", Kind::UnlockType}, {"unlockPrice", Kind::Int32},
    {"isUnlocked", Kind::Bool}, {"isSelected", Kind::Bool}, {"count", Kind::Int32}, {"countHit", Kind::Int32},
    {"unlockPay", Kind::Int32},
}};

// List l sits at member l + 1 of GameData, because user is member 0. Reordering these names
// therefore changes the layout of the graph, though reading back finds members by name.
const std::array<const char*, 8> kLists = {"walls", "windows", "floors", "ceillings", "carpets", "chairs", "tables", "lamps"};

NrbfType ItemType() { return NrbfType::Class("SaveData", kLib); }

NrbfType TypeOf(Kind k) {
  switch (k) {
    case Kind::Int32: return NrbfType::Primitive(NrbfPrimitive::Int32);
    case Kind::Int64: return NrbfType::Primitive(NrbfPrimitive::Int64);
    case Kind::Bool: return NrbfType::Primitive(NrbfPrimitive::Boolean);
    case Kind::Float: return NrbfType::Primitive(NrbfPrimitive::Single);
    case Kind::Double: return NrbfType::Primitive(NrbfPrimitive::Double);
    case Kind::String: return NrbfType::String();
    case Kind::DateTime: return NrbfType::Primitive(NrbfPrimitive::DateTime);
    case Kind::BoolArray: return NrbfType::PrimitiveArray(NrbfPrimitive::Boolean);
    case Kind::Int32Array: return NrbfType::PrimitiveArray(NrbfPrimitive::Int32);
    case Kind::UnlockType: return NrbfType::Class("UnlockType", kLib);
    case Kind::User: return NrbfType::Class("UserData", kLib);
    // The list type belongs to the system library although its item type does not; the game
    // library appears only inside the generic class name.
    case Kind::SaveList: return NrbfType::SystemClass(NrbfListClassName(ItemType()));
  }
  return NrbfType::Object();
}

template <size_t N>
NrbfSchemaPtr Schema(const char* name, const std::array<Field, N>& fields) {
  auto s = std::make_shared<NrbfClassSchema>();
  s->name = name;
  s->library = kLib;
  for (const Field& f : fields) s->members.push_back({f.name, TypeOf(f.kind)});
  return s;
}

NrbfSchemaPtr GameSchema() {
  auto s = std::make_shared<NrbfClassSchema>();
  s->name = "GameData";
  s->library = kLib;
  s->members.push_back({"user", TypeOf(Kind::User)});
  for (const char* l : kLists) s->members.push_back({l, TypeOf(Kind::SaveList)});
  return s;
}

// New arrays and enums are created as nodes of `g`, so the result is to be used with that graph.
// Null is accepted for strings and arrays; for numbers and booleans the JSON getter throws on it.
NrbfValue ToValue(NrbfGraph& g, Kind k, const json& v) {
  switch (k) {
    case Kind::Int32: return v.get<int32_t>();
    case Kind::Int64: return v.get<int64_t>();
    case Kind::Bool: return v.get<bool>();
    case Kind::Float: return v.get<float>();
    case Kind::Double: return v.get<double>();
    case Kind::String: return v.is_null() ? NrbfValue() : NrbfValue(v.get<std::string>());
    case Kind::DateTime:
      return NrbfDateTime{v.at("ticks").get<int64_t>(), NrbfDateTimeKind(v.at("kind").get<int>())};
    case Kind::BoolArray:
    case Kind::Int32Array: {
      // A null array stays distinct from an empty one, which goes on to become an array of length
      // zero.
      if (v.is_null()) return {};
      std::vector<NrbfValue> items;
      for (const json& e : v) items.push_back(k == Kind::BoolArray ? NrbfValue(e.get<bool>()) : NrbfValue(e.get<int32_t>()));
      return g.NewArray(NrbfType::Primitive(k == Kind::BoolArray ? NrbfPrimitive::Boolean : NrbfPrimitive::Int32), std::move(items));
    }
    case Kind::UnlockType: return g.NewEnum("UnlockType", kLib, NrbfPrimitive::Int32, v.get<int32_t>());
    default: return {};
  }
}

// The schema must come from the same table as `fields`, as position i is used for both. A key
// missing from `j` throws, and extra keys are ignored.
template <size_t N>
NrbfClass* ClassFromJson(NrbfGraph& g, const NrbfSchemaPtr& schema, const std::array<Field, N>& fields, const json& j) {
  NrbfClass* c = g.NewClass(schema);
  for (size_t i = 0; i < N; ++i) c->values[i] = ToValue(g, fields[i].kind, j.at(fields[i].name));
  return c;
}

// Strict reading of one member: present, of the declared type, holding that type's value.
bool FromValue(const NrbfClass& c, const Field& f, json& out, std::string& error) {
  // Looks members up by name, so a graph whose members are stored in another order still reads
  // correctly.
  const int index = c.schema().FindMember(f.name);
  if (index < 0) {
    error = c.className() + " has no member " + f.name;
    return false;
  }
  const NrbfValue& v = c.values[size_t(index)];
  auto wrong = [&] {
    error = c.className() + "." + f.name + " has the wrong type";
    return false;
  };
  switch (f.kind) {
    case Kind::Int32:
      if (!v.If<int32_t>()) return wrong();
      out = *v.If<int32_t>();
      return true;
    case Kind::Int64:
      if (!v.If<int64_t>()) return wrong();
      out = *v.If<int64_t>();
      return true;
    case Kind::Bool:
      if (!v.If<bool>()) return wrong();
      out = *v.If<bool>();
      return true;
    case Kind::Float:
      if (!v.If<float>()) return wrong();
      // JSON numbers with a fraction are held as double, so the float is widened exactly: a stored
      // 0.1f comes out as 0.10000000149011612, which is what Canonical prepares for.
      out = double(*v.If<float>());
      return true;
    case Kind::Double:
      if (!v.If<double>()) return wrong();
      out = *v.If<double>();
      return true;
    case Kind::String:
      if (v.IsNull()) out = nullptr;
      else if (v.string()) out = *v.string();
      else return wrong();
      return true;
    case Kind::DateTime: {
      const NrbfDateTime* d = v.If<NrbfDateTime>();
      if (!d) return wrong();
      out = {{"ticks", d->ticks}, {"kind", int(d->kind)}};
      return true;
    }
    case Kind::BoolArray:
    case Kind::Int32Array: {
      if (v.IsNull()) {
        out = nullptr;
        return true;
      }
      const NrbfArray* a = v.AsArray();
      const NrbfPrimitive p = f.kind == Kind::BoolArray ? NrbfPrimitive::Boolean : NrbfPrimitive::Int32;
      // Requires one dimension and the exact element type, so an Int32 array in a BoolArray field
      // is refused even when it is empty.
      if (!a || a->lengths.size() != 1 || !(a->elementType == NrbfType::Primitive(p))) return wrong();
      out = json::array();
      for (const NrbfValue& e : a->elements) {
        if (p == NrbfPrimitive::Boolean) out.push_back(*e.If<bool>());
        else out.push_back(*e.If<int32_t>());
      }
      return true;
    }
    case Kind::UnlockType: {
      const NrbfClass* boxed = v.AsClass();
      auto value = NrbfEnumValue(v);
      // The range check precedes the cast to int32_t, so 2147483648 is refused and not wrapped to
      // a negative number.
      if (!boxed || boxed->className() != "UnlockType" || !value || *value < INT32_MIN || *value > INT32_MAX) return wrong();
      out = int32_t(*value);
      return true;
    }
    default: return wrong();
  }
}

// Checks class name and library before the members. Members outside the table are passed over
// without an error.
template <size_t N>
bool ClassToJson(const NrbfValue& v, const char* className, const std::array<Field, N>& fields, json& out, std::string& error) {
  const NrbfClass* c = v.AsClass();
  if (!c || c->className() != className || c->schema().library != kLib) {
    error = std::string("expected a ") + className + " object";
    return false;
  }
  out = json::object();
  for (const Field& f : fields) {
    // Indexing creates the key with null before FromValue runs, so after a failure `out` holds the
    // fields read so far plus that null and is not to be used.
    if (!FromValue(*c, f, out[f.name], error)) return false;
  }
  return true;
}

json DefaultItem() {
  return {{"name", nullptr}, {"id", nullptr}, {"idThumb", nullptr}, {"index", 0}, {"description", nullptr},
          {"unlockType", 2}, {"unlockPrice", 1}, {"isUnlocked", false}, {"isSelected", false},
          {"count", 0}, {"countHit", 0}, {"unlockPay", 0}};
}

}  // namespace

// Needs a key for each entry in kUserFields, since ClassFromJson throws on a missing one. The
// array lengths set here, 3 for isGiftOpened and 5 for the others, are kept by FilledSave, which
// only overwrites elements.
json DefaultSave() {
  json user = {
      {"level", 0}, {"selectedLevel", -1}, {"isShopTutShowed", false},
      {"isStoryUnlocked", json::array({false, false, false, false, false})},
      {"isPremiumOfferShowed", json::array({false, false, false, false, false})},
      {"premiumLevels", json::array({0, 0, 0, 0, 0})}, {"currentStory", -1}, {"selectedStory", -1},
      {"selectedPremiumLevel", -1}, {"isInPremiumProgress", false}, {"lastTimeUpdate", "01/01/1999 00:00:00"},
      {"didShownGDPRConsent", false}, {"dopLevel", 0}, {"selectedDopLevel", -1}, {"isDOPOfferShowed", false},
      {"currentStepToNextOffer", 0}, {"isDopDragTutShowed", false}, {"fistTimeOpen", "12/23/2026 06:10:00"},
      {"_isRemovedAds", false}, {"_isVip", false}, {"_scaleCoin", 1.0}, {"_limitedDateTime", 0},
      {"limitedPassTimeCountDown", 0.0}, {"coin", 0}, {"totalCoinEarn", 0}, {"totalCoinSpend", 0},
      {"diamond", 0}, {"totalDiamondEarn", 0}, {"totalDiamondSpend", 0}, {"star", 0}, {"totalStarEarn", 0},
      {"totalStarSpend", 0}, {"totalPurchased", 0},
      {"versionInstall", 0}, {"versionCurrent", 0}, {"session", 0}, {"totalPlay", 0}, {"totalWin", 0},
      {"winStreak", 0}, {"loseStreak", 0}, {"totalTimePlay", 0}, {"totalAdInterstitial", 0},
      {"totalAdRewarded", 0}, {"abTesting", nullptr}, {"source", nullptr}, {"totalSpinTime", 0},
      {"remainSpinTime", 0}, {"timeOnQuitSpinner", {{"ticks", 0}, {"kind", 0}}}, {"isGiftOpenedString", ""},
      {"isGiftOpened", json::array({false, false, false})}, {"currentTempSkinIndex", -1},
      {"currentTempBooster", -1}, {"currentTempBrick", -1},
      {"id", nullptr}, {"email", nullptr}, {"name", nullptr},
  };
  json save = {{"user", user}};
  for (const char* l : kLists) save[l] = json::array();
  return save;
}

// Derives the user fields from their place in the table plus the seed, so neighbouring numbers
// differ and equal arguments give equal output. With seed 0, level has n = 1 and becomes 37 - 500
// = -463, which also brings in negative numbers.
json FilledSave(int itemsPerList, int seed) {
  json save = DefaultSave();
  json& u = save["user"];
  int n = seed;
  for (const Field& f : kUserFields) {
    ++n;
    json& v = u[f.name];
    switch (f.kind) {
      case Kind::Int32: v = n * 37 - 500; break;
      case Kind::Int64: v = int64_t(n) * 1234567891011LL; break;
      case Kind::Bool: v = (n % 2) == 0; break;
      // Steps of 0.125 are exact in a float, so these values pass through float and back
      // unchanged; n = 21 gives 1.375.
      case Kind::Float: v = 1.25 + 0.125 * (n % 5); break;
      case Kind::Double: v = 0.1 * n; break;
      case Kind::String: v = std::string(f.name) + " \xC3\xA9\xE2\x82\xAC " + std::to_string(n); break;
      case Kind::DateTime: v = {{"ticks", int64_t(638000000000000000) + n}, {"kind", n % 3}}; break;
      case Kind::BoolArray:
        // Reuses the length from DefaultSave. With n = 4 the five flags come from 4 to 8, and only
        // the third, 6, is divisible by 3 and set.
        for (size_t i = 0; i < v.size(); ++i) v[i] = ((n + int(i)) % 3) == 0;
        break;
      case Kind::Int32Array:
        for (size_t i = 0; i < v.size(); ++i) v[i] = n * 10 + int(i);
        break;
      default: break;
    }
  }
  u["isGiftOpenedString"] = "True_False_True";
  u["lastTimeUpdate"] = "12/23/2026 07:15:42";
  u["email"] = "";  // an empty string is the one .NET always shares
  for (size_t l = 0; l < kLists.size(); ++l) {
    json& list = save[kLists[l]];
    for (int i = 0; i < itemsPerList; ++i) {
      json item = DefaultItem();
      item["id"] = std::string(kLists[l]) + "_" + std::to_string(i + seed);
      item["isUnlocked"] = (i % 2) == 0;
      item["isSelected"] = i == 1;
      item["count"] = i * 3;
      item["unlockPay"] = i * 50;
      // Cycles through five values by i + seed, so a list needs at least five items to hold them
      // all; i = 3 with seed 1 takes index 4, which is 9999.
      item["unlockType"] = std::array<int, 5>{0, 1, 2, 3, 9999}[size_t(i + seed) % 5];
      if (i % 4 == 3) item["name"] = "item " + std::to_string(i);
      list.push_back(item);
    }
  }
  return save;
}

NrbfGraph GraphFromJson(const json& save) {
  NrbfGraph g;
  auto userSchema = Schema("UserData", kUserFields);
  auto itemSchema = Schema("SaveData", kItemFields);
  NrbfClass* game = g.NewClass(GameSchema());
  g.SetRoot(game);
  game->values[0] = ClassFromJson(g, userSchema, kUserFields, save.at("user"));
  for (size_t l = 0; l < kLists.size(); ++l) {
    std::vector<NrbfValue> items;
    for (const json& item : save.at(kLists[l])) items.push_back(ClassFromJson(g, itemSchema, kItemFields, item));
    game->values[l + 1] = g.NewList(ItemType(), std::move(items));
  }
  return g;
}

bool JsonFromGraph(const NrbfGraph& graph, json& out, std::string& error) {
  const NrbfClass* game = graph.rootClass();
  if (!game || game->className() != "GameData" || game->schema().library != kLib) {
    error = "root is not a GameData";
    return false;
  }
  out = json::object();
  const NrbfValue* user = game->Find("user");
  if (!user || !ClassToJson(*user, "UserData", kUserFields, out["user"], error)) {
    // Only this case needs its own text: when user exists, ClassToJson has already set the error.
    if (!user) error = "GameData has no user";
    return false;
  }
  for (const char* l : kLists) {
    const NrbfValue* v = game->Find(l);
    const NrbfClass* list = v ? v->AsClass() : nullptr;
    if (!list || list->className() != NrbfListClassName(ItemType())) {
      error = std::string("GameData.") + l + " is not a List<SaveData>";
      return false;
    }
    // Yields the used items only, so the spare slots of the backing array do not turn into JSON
    // nulls. The nulls handled below are real list entries.
    auto items = NrbfListItems(*list, &error);
    if (!items) return false;
    json& arr = out[l] = json::array();
    for (const NrbfValue& item : *items) {
      if (item.IsNull()) {
        arr.push_back(nullptr);
        continue;
      }
      json j;
      if (!ClassToJson(item, "SaveData", kItemFields, j, error)) return false;
      arr.push_back(std::move(j));
    }
  }
  return true;
}

// Rounds _scaleCoin, the only Float field in the tables, to float precision, so that a
// hand-written 0.1 equals the 0.10000000149011612 read from a graph. The parameter is a copy, and
// a missing or non-numeric value is left as it is.
json Canonical(json save) {
  if (save.contains("user") && save["user"].contains("_scaleCoin") && save["user"]["_scaleCoin"].is_number()) {
    save["user"]["_scaleCoin"] = double(save["user"]["_scaleCoin"].get<float>());
  }
  return save;
}

}  // namespace tt::savetest
