/*
 * Converts a GameData record to save bytes and back, trying the direct codec first and falling
 * back to an object graph. ToGraph and FromGraph walk the record with the shared field visitors,
 * using ValueWriter to fill graph members by position and ValueReader to find them by name. Both
 * paths take their types from GameDataSchema and their bounds from Limits(). Failures come back as
 * false or null with a reason in the error string, which is left alone on success.
 */
#include "game/data/game_data_codec.h"

#include <type_traits>

#include "engine/serial/nrbf_reader.h"
#include "engine/serial/nrbf_writer.h"
#include "game/data/game_data_direct_codec.h"
#include "game/data/game_data_fields.h"
#include "game/data/game_data_schema.h"

namespace tt {

namespace {

const std::string& Lib() { return GameDataSchema::Library(); }
NrbfType ItemType() { return GameDataSchema::ItemType(); }
NrbfType ListType() { return GameDataSchema::ListType(); }
template <class F> NrbfType TypeOfField() { return GameDataSchema::TypeOfField<F>(); }
const NrbfSchemaPtr& UserSchema() { return GameDataSchema::User(); }
const NrbfSchemaPtr& ItemSchema() { return GameDataSchema::Item(); }
const NrbfSchemaPtr& GameSchema() { return GameDataSchema::Game(); }

// ---- writing

struct ValueWriter {
  NrbfGraph& graph;
  NrbfClass& target;
  // Position of the next member to fill. The visitor must therefore pass the fields in the
  // schema's member order, and each writer serves one object only.
  size_t next = 0;

  template <class F>
  void operator()(const char*, const F& f) {
    NrbfValue& out = target.values[next++];
    // An absent string becomes a null value while an empty one stays a string, so the two remain
    // distinct after reading.
    if constexpr (std::is_same_v<F, NullableString>) out = f ? NrbfValue(*f) : NrbfValue();
    else if constexpr (std::is_same_v<F, DateTime>) out = NrbfDateTime{f.ticks, NrbfDateTimeKind(uint8_t(f.kind))};
    else if constexpr (std::is_same_v<F, UnlockType>)
      out = graph.NewEnum("UnlockType", Lib(), NrbfPrimitive::Int32, int32_t(f));
    else if constexpr (std::is_same_v<F, std::array<bool, 3>> || std::is_same_v<F, std::array<bool, 5>> ||
                       std::is_same_v<F, std::array<int32_t, 5>>) {
      std::vector<NrbfValue> items(f.begin(), f.end());
      out = graph.NewArray(NrbfType::Primitive(std::is_same_v<typename F::value_type, bool> ? NrbfPrimitive::Boolean
                                                                                            : NrbfPrimitive::Int32),
                           std::move(items));
    } else out = f;
  }
};

// ---- reading

struct ValueReader {
  const NrbfClass& source;
  std::string& error;
  // Cleared by the first failure. The visitor still calls for the remaining fields, but they
  // return at once, so the error keeps naming the first bad member.
  bool ok = true;

  template <class F>
  void operator()(const char* name, F& f) {
    if (!ok) return;
    // Lookup is by name, so members may stand in another order than the model's. Together with the
    // member count tested by CheckClass, this also rules out extra members.
    const int index = source.schema().FindMember(name);
    if (index < 0) return Fail(name, "is missing");
    if (!(source.schema().members[size_t(index)].type == TypeOfField<F>()) &&
        !std::is_same_v<F, UnlockType>)  // an enum's library may differ between builds
      return Fail(name, "is declared with another type");
    const NrbfValue& v = source.values[size_t(index)];
    if constexpr (std::is_same_v<F, NullableString>) {
      if (v.IsNull()) f.reset();
      else if (const std::string* s = v.string()) f = *s;
      else Fail(name, "is not a string");
    } else if constexpr (std::is_same_v<F, DateTime>) {
      const NrbfDateTime* d = v.If<NrbfDateTime>();
      // Ticks outside 0 to kMaxTicks and kinds above 2 are refused before the cast, so no DateTime
      // is built from an out-of-range value.
      if (!d || d->ticks < 0 || d->ticks > DateTime::kMaxTicks || uint8_t(d->kind) > 2) return Fail(name, "is not a date-time");
      f = DateTime{d->ticks, DateTimeKind(uint8_t(d->kind))};
    } else if constexpr (std::is_same_v<F, UnlockType>) {
      const NrbfClass* boxed = v.AsClass();
      auto value = NrbfEnumValue(v);
      // With the declared type exempted above, the class name identifies the enum here. The number
      // must fit int32_t, but it is not compared with the named enumerators, so an unknown number
      // is kept as it is.
      if (!boxed || boxed->className() != "UnlockType" || !value || *value < INT32_MIN || *value > INT32_MAX)
        return Fail(name, "is not an UnlockType");
      f = UnlockType(int32_t(*value));
    } else if constexpr (std::is_same_v<F, std::array<bool, 3>> || std::is_same_v<F, std::array<bool, 5>> ||
                         std::is_same_v<F, std::array<int32_t, 5>>) {
      using E = typename F::value_type;
      const NrbfArray* a = v.AsArray();
      // Requires one dimension and exactly as many elements as the fixed array; a shorter or
      // longer one is refused, not padded or cut.
      if (!a || a->lengths.size() != 1 || a->elements.size() != f.size())
        return Fail(name, "is not an array of " + std::to_string(f.size()) + " entries");
      for (size_t i = 0; i < f.size(); ++i) {
        const E* e = a->elements[i].template If<E>();
        if (!e) return Fail(name, "holds an entry of another type");
        f[i] = *e;
      }
    } else {
      const F* p = v.template If<F>();
      if (!p) return Fail(name, "holds a value of another type");
      f = *p;
    }
  }

  void Fail(const char* member, const std::string& what) {
    ok = false;
    error = source.className() + " (object " + std::to_string(source.objectId) + ") member " + member + " " + what;
  }
};

// Must run before a ValueReader is built on the object, since the reader takes a reference and
// this is where a null pointer is caught. The name is tested before the count, so a wrong class is
// reported as such.
bool CheckClass(const NrbfClass* c, const char* name, size_t members, std::string& error) {
  if (!c || c->className() != name) {
    error = std::string("expected a ") + name + " object" + (c ? ", found " + c->className() : "");
    return false;
  }
  if (c->schema().members.size() != members) {
    error = std::string(name) + " (object " + std::to_string(c->objectId) + ") has " +
            std::to_string(c->schema().members.size()) + " members, the save model has " + std::to_string(members);
    return false;
  }
  return true;
}

}  // namespace

NrbfGraph GameDataCodec::ToGraph(const GameData& data) {
  NrbfGraph g;
  NrbfClass* root = g.NewClass(GameSchema());
  g.SetRoot(root);
  if (data.user) {
    NrbfClass* user = g.NewClass(UserSchema());
    ValueWriter w{g, *user};
    VisitUserFields(*data.user, w);
    // Slot 0 is the user member; without a player record it is not assigned.
    root->values[0] = NrbfValue(user);
  }
  const auto lists = data.lists();
  for (size_t i = 0; i < lists.size(); ++i) {
    std::vector<NrbfValue> items;
    items.reserve(lists[i]->size());
    for (const SaveData& item : *lists[i]) {
      NrbfClass* c = g.NewClass(ItemSchema());
      ValueWriter w{g, *c};
      VisitSaveDataFields(item, w);
      items.emplace_back(c);
    }
    // Lists follow the user, so list i goes to slot i + 1: walls at 1 and lamps at 8, nine members
    // in all. An empty list is still written as a list object, so one that was null in a file does
    // not return to null when saved again.
    root->values[i + 1] = NrbfValue(g.NewList(ItemType(), std::move(items)));
  }
  return g;
}

std::unique_ptr<GameData> GameDataCodec::FromGraph(const NrbfGraph& graph, std::string& error) {
  const NrbfClass* root = graph.rootClass();
  // Expects nine members: the user and the eight lists.
  if (!CheckClass(root, "GameData", 1 + GameData::kListNames.size(), error)) return nullptr;
  auto data = std::make_unique<GameData>();

  const int userIndex = root->schema().FindMember("user");
  if (userIndex < 0 || !(root->schema().members[size_t(userIndex)].type == NrbfType::Class("UserData", Lib()))) {
    error = "GameData member user is missing or of another type";
    return nullptr;
  }
  const NrbfValue& userValue = root->values[size_t(userIndex)];
  if (userValue.IsNull()) {
    data->user.reset();
  } else {
    const NrbfClass* user = userValue.AsClass();
    if (!CheckClass(user, "UserData", kUserFieldCount, error)) return nullptr;
    ValueReader r{*user, error};
    // The GameData constructor has already made the UserData, so there is an object to fill; only
    // a null member in the file removes it.
    VisitUserFields(*data->user, r);
    if (!r.ok) return nullptr;
  }

  auto lists = data->lists();
  for (size_t i = 0; i < lists.size(); ++i) {
    const std::string name(GameData::kListNames[i]);
    const int index = root->schema().FindMember(name);
    if (index < 0 || !(root->schema().members[size_t(index)].type == ListType())) {
      error = "GameData member " + name + " is missing or of another type";
      return nullptr;
    }
    const NrbfValue& v = root->values[size_t(index)];
    if (v.IsNull()) continue;  // a null list reads as an empty one
    const NrbfClass* list = v.AsClass();
    std::string why;
    // A value that is no class object skips the call and leaves why empty, so the message then
    // ends without a detail.
    auto items = list ? NrbfListItems(*list, &why) : std::nullopt;
    if (!list || list->className() != ListType().className || !items) {
      error = "GameData member " + name + " is not a list of SaveData" + (why.empty() ? "" : ": " + why);
      return nullptr;
    }
    for (const NrbfValue& item : *items) {
      const NrbfClass* c = item.AsClass();
      if (!CheckClass(c, "SaveData", kSaveDataFieldCount, error)) {
        error = name + ": " + error;
        return nullptr;
      }
      // The item is added first and filled in place. If a field fails, the whole record is dropped
      // with data, so no half-read item reaches the caller.
      SaveData& out = lists[i]->emplace_back();
      ValueReader r{*c, error};
      VisitSaveDataFields(out, r);
      if (!r.ok) return nullptr;
    }
  }
  return data;
}

const NrbfLimits& GameDataCodec::Limits() {
  // Well above any real save (a few KiB) and far below what could hurt.
  static const NrbfLimits limits = [] {
    NrbfLimits l;
    l.maxObjects = 1u << 16;
    l.maxArrayLength = 1u << 16;
    l.maxTotalValues = 1u << 18;
    l.maxStringBytes = 1u << 16;
    l.maxTotalStringBytes = 1u << 22;
    l.maxDepth = 8;
    return l;
  }();
  return limits;
}

namespace {

// Far too many items cannot be read back; say so before writing any of them.
bool FitsInASave(const GameData& data, std::string& error) {
  size_t items = 0;
  for (const auto* list : data.lists()) items += list->size();
  // Dividing the limit avoids overflow in a product. With 262144 values allowed, items may number
  // at most 262144 divided by the fields per item. This counts item fields alone, so a record that
  // passes can still be refused by the writers' own limit checks.
  if (items > GameDataCodec::Limits().maxTotalValues / kSaveDataFieldCount) {
    error = std::to_string(items) + " saved items are more than a save can hold";
    return false;
  }
  return true;
}

}  // namespace

bool GameDataCodec::Encode(const GameData& data, std::vector<uint8_t>& out, std::string& error) {
  if (!FitsInASave(data, error)) return false;
  // The direct writer gives the graph writer's bytes; when it balks, the graph writer says why.
  std::vector<uint8_t> bytes;
  // Encodes into a local buffer because the direct writer can fail after writing part of its
  // output; the caller's vector is replaced only on success.
  if (GameDataDirectCodec::Encode(data, Limits(), bytes)) {
    out = std::move(bytes);
    return true;
  }
  return EncodeViaGraph(data, out, error);
}

std::unique_ptr<GameData> GameDataCodec::Decode(std::span<const uint8_t> bytes, std::string& error) {
  // The direct reader gives no reason when it returns null. The graph path then reads the same
  // bytes from the start and either accepts them or supplies the error.
  if (auto data = GameDataDirectCodec::Decode(bytes, Limits())) return data;
  return DecodeViaGraph(bytes, error);
}

bool GameDataCodec::EncodeViaGraph(const GameData& data, std::vector<uint8_t>& out, std::string& error) {
  // Repeated here because this function can also be called without going through Encode.
  if (!FitsInASave(data, error)) return false;
  NrbfGraph g = ToGraph(data);
  NrbfWriteOptions options;
  // Passes the reading limits to the writer, so a graph that Decode would refuse for its size is
  // rejected while saving.
  options.readerLimits = &Limits();
  auto bytes = WriteNrbf(g, options);
  if (!bytes) {
    error = bytes.error().ToString();
    return false;
  }
  out = std::move(bytes.value());
  return true;
}

std::unique_ptr<GameData> GameDataCodec::DecodeViaGraph(std::span<const uint8_t> bytes, std::string& error) {
  auto graph = ReadNrbf(bytes, Limits());
  if (!graph) {
    error = graph.error().ToString();
    return nullptr;
  }
  return FromGraph(graph.value(), error);
}

}  // namespace tt
