#include "game/data/game_data_direct_codec.h"

#include <algorithm>
#include <type_traits>

#include "engine/serial/nrbf_wire.h"
#include "game/data/game_data_fields.h"
#include "game/data/game_data_schema.h"

namespace tt {

namespace {

using namespace nrbf;

// The writer numbers the root 1 and the game's library 2, always in that order.
constexpr int32_t kRootId = 1;
constexpr int32_t kLibraryId = 2;

template <class F>
constexpr bool kIsArrayField = std::is_same_v<F, std::array<bool, 3>> || std::is_same_v<F, std::array<bool, 5>> ||
                               std::is_same_v<F, std::array<int32_t, 5>>;

// What follows the object id of each record the layout holds; the same bytes for every save.
struct Layout {
  std::vector<uint8_t> library;        // BinaryLibrary's name
  std::vector<uint8_t> game;           // GameData
  std::vector<uint8_t> user;           // UserData
  std::vector<uint8_t> list;           // List<SaveData>
  std::vector<uint8_t> item;           // SaveData
  std::vector<uint8_t> unlockType;     // the boxed enum
  std::vector<uint8_t> itemArrayType;  // a SaveData[]'s element type, after its length

  static const Layout& Get() {
    static const Layout l = [] {
      Layout l;
      NrbfByteWriter(l.library).String(GameDataSchema::Library());
      l.game = NrbfClassMetadataBytes(*GameDataSchema::Game(), kLibraryId);
      l.user = NrbfClassMetadataBytes(*GameDataSchema::User(), kLibraryId);
      l.list = NrbfClassMetadataBytes(*GameDataSchema::List(), kLibraryId);
      l.item = NrbfClassMetadataBytes(*GameDataSchema::Item(), kLibraryId);
      l.unlockType = NrbfClassMetadataBytes(*GameDataSchema::UnlockTypeEnum(), kLibraryId);
      NrbfByteWriter w(l.itemArrayType);
      w.U8(uint8_t(NrbfBinaryType::Class));
      w.String("SaveData");
      w.I32(kLibraryId);
      return l;
    }();
    return l;
  }
};

size_t Capacity(size_t size) {
  // List<T> grown one add at a time: 0, 4, 8, 16...
  if (size == 0) return 0;
  size_t c = 4;
  while (c < size) c *= 2;
  return c;
}

// ---- writing

// Mirrors the graph writer's numbering: one counter for objects, libraries, value types and fresh
// strings, moved by every lookup except a repeat of the object looked up last. Only the one empty
// string and the one empty SaveData[] are ever looked up twice, so those are all it has to track.
class DirectWriter {
 public:
  DirectWriter(std::vector<uint8_t>& out, const NrbfLimits& limits) : _w(out), _limits(limits) {}

  bool Run(const GameData& g) {
    const Layout& layout = Layout::Get();
    const auto lists = g.lists();
    _w.U8(kSerializedStreamHeader);
    _w.I32(kRootId);
    _w.I32(-1);
    _w.I32(1);
    _w.I32(0);

    // The root, its library first.
    Object(GameDataSchema::Game()->members.size());
    _w.U8(kBinaryLibrary);
    _w.I32(Fresh());
    _w.Bytes(layout.library);
    _w.U8(kClassWithMembersAndTypes);
    _w.I32(kRootId);
    _w.Bytes(layout.game);
    int32_t userId = 0;
    if (g.user) {
      userId = Reference();
      _w.U8(kMemberReference);
      _w.I32(userId);
    } else {
      _w.U8(kObjectNull);
    }
    std::array<int32_t, 8> listIds{};
    for (auto& id : listIds) {
      id = Reference();
      _w.U8(kMemberReference);
      _w.I32(id);
    }

    // Then breadth-first, as the graph writer's queue has them: the player record, the lists,
    // the record's arrays, the lists' item arrays, the items.
    if (g.user) {
      Object(GameDataSchema::User()->members.size());
      _w.U8(kClassWithMembersAndTypes);
      _w.I32(userId);
      _w.Bytes(layout.user);
      VisitUserFields(*g.user, [this](const char*, const auto& f) { Field(f); });
    }
    int32_t listMeta = 0;
    std::array<int32_t, 8> arrayIds{};
    bool emptyQueued = false;
    std::array<int, 9> arrayOrder{};  // lists by the order their item arrays were queued; -1: the empty one
    size_t queued = 0;
    for (size_t i = 0; i < lists.size(); ++i) {
      Object(3);
      if (listMeta == 0) {
        listMeta = listIds[i];
        _w.U8(kSystemClassWithMembersAndTypes);
        _w.I32(listIds[i]);
        _w.Bytes(layout.list);
      } else {
        _w.U8(kClassWithId);
        _w.I32(listIds[i]);
        _w.I32(listMeta);
      }
      const size_t size = lists[i]->size();
      _w.U8(kMemberReference);
      if (size == 0) {
        if (_previous != Previous::EmptyArray) {
          const int32_t n = Number();
          _previous = Previous::EmptyArray;
          if (_emptyArrayId == 0) _emptyArrayId = n;
        }
        _w.I32(_emptyArrayId);
        if (!emptyQueued) {
          emptyQueued = true;
          arrayOrder[queued++] = -1;
        }
      } else {
        arrayIds[i] = Reference();
        _w.I32(arrayIds[i]);
        arrayOrder[queued++] = int(i);
      }
      _w.I32(int32_t(size));
      _w.I32(int32_t(size));  // _version: one add per item
    }
    for (const PendingArray& a : _userArrays) WriteUserArray(a);

    size_t total = 0;
    for (const auto* list : lists) total += list->size();
    std::vector<int32_t> itemIds;
    itemIds.reserve(total);
    for (size_t k = 0; k < queued; ++k) {
      const int i = arrayOrder[k];
      const size_t size = i < 0 ? 0 : lists[size_t(i)]->size();
      const size_t capacity = Capacity(size);
      if (capacity > _limits.maxArrayLength || capacity > size_t(INT32_MAX)) _failed = true;
      Object(capacity);
      _w.U8(kBinaryArray);
      _w.I32(i < 0 ? _emptyArrayId : arrayIds[size_t(i)]);
      _w.U8(uint8_t(NrbfBinaryArrayType::Single));
      _w.I32(1);
      _w.I32(int32_t(capacity));
      _w.Bytes(layout.itemArrayType);
      for (size_t j = 0; j < size; ++j) {
        itemIds.push_back(Reference());
        _w.U8(kMemberReference);
        _w.I32(itemIds.back());
      }
      const size_t nulls = capacity - size;
      if (nulls == 1) {
        _w.U8(kObjectNull);
      } else if (nulls > 1 && nulls < 256) {
        _w.U8(kObjectNullMultiple256);
        _w.U8(uint8_t(nulls));
      } else if (nulls >= 256) {
        _w.U8(kObjectNullMultiple);
        _w.I32(int32_t(nulls));
      }
    }

    size_t next = 0;
    for (size_t k = 0; k < queued; ++k) {
      const int i = arrayOrder[k];
      if (i < 0) continue;
      for (const SaveData& item : *lists[size_t(i)]) {
        Object(GameDataSchema::Item()->members.size());
        const int32_t id = itemIds[next++];
        if (_itemMeta == 0) {
          _itemMeta = id;
          _w.U8(kClassWithMembersAndTypes);
          _w.I32(id);
          _w.Bytes(layout.item);
        } else {
          _w.U8(kClassWithId);
          _w.I32(id);
          _w.I32(_itemMeta);
        }
        VisitSaveDataFields(item, [this](const char*, const auto& f) { Field(f); });
      }
    }
    _w.U8(kMessageEnd);
    return !_failed && _objects <= _limits.maxObjects && _values <= _limits.maxTotalValues &&
           _stringBytes <= _limits.maxTotalStringBytes;
  }

 private:
  enum class Previous : uint8_t { Other, EmptyString, EmptyArray };
  struct PendingArray {
    int32_t id;
    const bool* flags;
    const int32_t* numbers;
    size_t length;
  };

  int32_t Number() {
    if (_next == INT32_MAX) _failed = true;
    return _next++;
  }
  // A fresh string or library: a new number that no later lookup repeats.
  int32_t Fresh() {
    _previous = Previous::Other;
    return Number();
  }
  // The first lookup of an object met once: it takes the next number.
  int32_t Reference() { return Fresh(); }

  void Object(size_t values) {
    ++_objects;
    _values += values;
  }

  template <class F>
  void Field(const F& f) {
    if constexpr (std::is_same_v<F, NullableString>) {
      String(f);
    } else if constexpr (std::is_same_v<F, bool>) {
      _w.U8(f ? 1 : 0);
    } else if constexpr (std::is_same_v<F, DateTime>) {
      if (f.ticks < 0 || f.ticks > NrbfDateTime::kMaxTicks) _failed = true;
      _w.Raw(NrbfDateTime{f.ticks, NrbfDateTimeKind(uint8_t(f.kind))}.ToRaw());
    } else if constexpr (std::is_same_v<F, UnlockType>) {
      // A value type, written inline with a negative number that leaves the last lookup as it was.
      const int32_t id = -Number();
      Object(1);
      if (_enumMeta == 0) {
        _enumMeta = id;
        _w.U8(kClassWithMembersAndTypes);
        _w.I32(id);
        _w.Bytes(Layout::Get().unlockType);
      } else {
        _w.U8(kClassWithId);
        _w.I32(id);
        _w.I32(_enumMeta);
      }
      _w.I32(int32_t(f));
    } else if constexpr (kIsArrayField<F>) {
      const int32_t id = Reference();
      _w.U8(kMemberReference);
      _w.I32(id);
      if constexpr (std::is_same_v<typename F::value_type, bool>) _userArrays.push_back({id, f.data(), nullptr, f.size()});
      else _userArrays.push_back({id, nullptr, f.data(), f.size()});
    } else {
      _w.Raw(f);
    }
  }

  void String(const NullableString& s) {
    if (!s) {
      _w.U8(kObjectNull);
      return;
    }
    if (s->empty()) {
      // .NET's one empty string: written once, referenced after.
      if (_previous != Previous::EmptyString) {
        const int32_t n = Number();
        _previous = Previous::EmptyString;
        if (_emptyStringId == 0) {
          _emptyStringId = n;
          ++_objects;
          _w.U8(kBinaryObjectString);
          _w.I32(n);
          _w.String("");
          return;
        }
      }
      _w.U8(kMemberReference);
      _w.I32(_emptyStringId);
      return;
    }
    const int32_t n = Fresh();
    ++_objects;
    _stringBytes += s->size();
    if (s->size() > _limits.maxStringBytes || !ValidUtf8(reinterpret_cast<const uint8_t*>(s->data()), s->size()))
      _failed = true;
    _w.U8(kBinaryObjectString);
    _w.I32(n);
    _w.String(*s);
  }

  void WriteUserArray(const PendingArray& a) {
    Object(a.length);
    _w.U8(kArraySinglePrimitive);
    _w.I32(a.id);
    _w.I32(int32_t(a.length));
    if (a.flags) {
      _w.U8(uint8_t(NrbfPrimitive::Boolean));
      for (size_t i = 0; i < a.length; ++i) _w.U8(a.flags[i] ? 1 : 0);
    } else {
      _w.U8(uint8_t(NrbfPrimitive::Int32));
      for (size_t i = 0; i < a.length; ++i) _w.I32(a.numbers[i]);
    }
  }

  NrbfByteWriter _w;
  const NrbfLimits& _limits;
  int32_t _next = kRootId + 1;
  Previous _previous = Previous::Other;
  int32_t _emptyStringId = 0;
  int32_t _emptyArrayId = 0;
  int32_t _itemMeta = 0;
  int32_t _enumMeta = 0;
  size_t _objects = 0, _values = 0, _stringBytes = 0;
  bool _failed = false;
  std::vector<PendingArray> _userArrays;
};

// ---- reading

// Reads records in the order their first references put them in, which is the order every writer
// of this format uses. Each object is matched with what its reference expects; anything outside
// the layout gives up, and the graph reader then takes the whole file.
class DirectReader {
 public:
  DirectReader(std::span<const uint8_t> bytes, const NrbfLimits& limits)
      : _r(bytes), _limits(limits), _maxId(std::min<size_t>(bytes.size() + 16, size_t(INT32_MAX))),
        _ids((_maxId >> 6) + 1) {}

  std::unique_ptr<GameData> Run() {
    const Layout& layout = Layout::Get();
    auto data = std::make_unique<GameData>();
    _data = data.get();
    if (_r.U8() != kSerializedStreamHeader) return nullptr;
    const int32_t rootId = _r.I32();
    _r.I32();  // header id
    if (_r.I32() != 1 || _r.I32() != 0 || !_r.ok()) return nullptr;
    // The game's library, then the root.
    if (_r.U8() != kBinaryLibrary || _r.I32() != kLibraryId || !_r.Expect(layout.library)) return nullptr;
    if (_r.U8() != kClassWithMembersAndTypes || _r.I32() != rootId || !Register(rootId) || !_r.Expect(layout.game))
      return nullptr;
    Object(GameDataSchema::Game()->members.size());
    switch (_r.U8()) {
      case kObjectNull: data->user.reset(); break;
      case kMemberReference: Expect(_r.I32(), Kind::User); break;
      default: return nullptr;
    }
    for (int i = 0; i < 8; ++i) {
      switch (_r.U8()) {
        case kObjectNull: break;  // a null list reads as an empty one
        case kMemberReference: Expect(_r.I32(), Kind::List, i); break;
        default: return nullptr;
      }
    }
    if (!_r.ok()) return nullptr;

    for (;;) {
      const uint8_t type = _r.U8();
      if (!_r.ok()) return nullptr;
      if (type == kMessageEnd) break;
      if (_next == _queue.size()) return nullptr;
      const Pending p = _queue[_next++];
      if (!Record(type, p)) return nullptr;
    }
    if (!_r.atEnd() || _next != _queue.size()) return nullptr;
    if (_objects > _limits.maxObjects || _values > _limits.maxTotalValues || _stringBytes > _limits.maxTotalStringBytes)
      return nullptr;
    return data;
  }

 private:
  enum class Kind : uint8_t { User, List, Array, Items, Item };
  struct Pending {
    int32_t id;
    Kind kind;
    int32_t list = 0;  // List, Items, Item
    int32_t size = 0;  // Items: the list's _size; Item: its index
    void* target = nullptr;  // Array: the record's std::array
    int32_t length = 0;      // Array
    bool flags = false;      // Array: bool elements
  };

  void Expect(int32_t id, Kind kind, int32_t list = 0, int32_t size = 0) { _queue.push_back({id, kind, list, size}); }

  // Positive object ids are unique across objects and strings, as the graph reader has them.
  bool Register(int32_t id) {
    if (id <= 0 || size_t(id) > _maxId) return false;
    uint64_t& word = _ids[size_t(id) >> 6];
    const uint64_t bit = uint64_t(1) << (id & 63);
    if (word & bit) return false;
    word |= bit;
    return true;
  }

  void Object(size_t values) {
    ++_objects;
    _values += values;
  }

  bool Record(uint8_t type, const Pending& p) {
    const Layout& layout = Layout::Get();
    const int32_t id = _r.I32();
    if (id != p.id || !Register(id)) return false;
    switch (p.kind) {
      case Kind::User: {
        if (type != kClassWithMembersAndTypes || !_r.Expect(layout.user)) return false;
        Object(GameDataSchema::User()->members.size());
        bool ok = true;
        VisitUserFields(*_data->user, [&](const char*, auto& f) { ok = ok && Field(f); });
        return ok && _r.ok();
      }
      case Kind::List: {
        if (!Metadata(type, id, kSystemClassWithMembersAndTypes, layout.list, _listMeta)) return false;
        Object(3);
        const uint8_t items = _r.U8();
        const int32_t itemsId = items == kMemberReference ? _r.I32() : 0;
        const int32_t size = _r.I32();
        _r.I32();  // _version
        if (!_r.ok() || size < 0) return false;
        if (items == kObjectNull) return size == 0;
        if (items != kMemberReference) return false;
        // Empty lists share one empty array; a shared array with items would need copies.
        for (size_t k = _next; k < _queue.size(); ++k) {
          const Pending& q = _queue[k];
          if (q.kind == Kind::Items && q.id == itemsId) return size == 0 && q.size == 0;
        }
        Expect(itemsId, Kind::Items, p.list, size);
        return true;
      }
      case Kind::Array: {
        if (type != kArraySinglePrimitive || _r.I32() != p.length) return false;
        if (_r.U8() != uint8_t(p.flags ? NrbfPrimitive::Boolean : NrbfPrimitive::Int32)) return false;
        Object(size_t(p.length));
        if (p.flags) {
          bool* out = static_cast<bool*>(p.target);
          for (int32_t i = 0; i < p.length; ++i) out[i] = _r.U8() != 0;
        } else {
          int32_t* out = static_cast<int32_t*>(p.target);
          for (int32_t i = 0; i < p.length; ++i) out[i] = _r.I32();
        }
        return _r.ok();
      }
      case Kind::Items: {
        if (type != kBinaryArray || _r.U8() != uint8_t(NrbfBinaryArrayType::Single) || _r.I32() != 1) return false;
        const int32_t capacity = _r.I32();
        if (!_r.ok() || capacity < 0 || size_t(capacity) > _limits.maxArrayLength || capacity < p.size ||
            !_r.Expect(layout.itemArrayType))
          return false;
        Object(size_t(capacity));
        std::vector<SaveData>& list = *_data->lists()[size_t(p.list)];
        list.resize(size_t(p.size));
        for (int32_t j = 0; j < p.size; ++j) {
          if (_r.U8() != kMemberReference) return false;
          Expect(_r.I32(), Kind::Item, p.list, j);
        }
        // The unused capacity holds nulls only.
        for (int32_t left = capacity - p.size; left > 0;) {
          int64_t n = 0;
          switch (_r.U8()) {
            case kObjectNull: n = 1; break;
            case kObjectNullMultiple256: n = _r.U8(); break;
            case kObjectNullMultiple: n = _r.I32(); break;
            default: return false;
          }
          if (!_r.ok() || n <= 0 || n > left) return false;
          left -= int32_t(n);
        }
        return _r.ok();
      }
      case Kind::Item: {
        if (!Metadata(type, id, kClassWithMembersAndTypes, layout.item, _itemMeta)) return false;
        Object(GameDataSchema::Item()->members.size());
        bool ok = true;
        SaveData& item = (*_data->lists()[size_t(p.list)])[size_t(p.size)];
        VisitSaveDataFields(item, [&](const char*, auto& f) { ok = ok && Field(f); });
        return ok && _r.ok();
      }
    }
    return false;
  }

  // A class record of one of the layout's repeated types: its full metadata, or a reference to a
  // record that carried it.
  bool Metadata(uint8_t type, int32_t id, uint8_t full, const std::vector<uint8_t>& blob, std::vector<int32_t>& known) {
    if (type == full) {
      if (!_r.Expect(blob)) return false;
      known.push_back(id);
      return true;
    }
    if (type != kClassWithId) return false;
    const int32_t meta = _r.I32();
    return std::find(known.begin(), known.end(), meta) != known.end();
  }

  template <class F>
  bool Field(F& f) {
    if constexpr (std::is_same_v<F, NullableString>) {
      return String(f);
    } else if constexpr (std::is_same_v<F, bool>) {
      f = _r.U8() != 0;
      return true;
    } else if constexpr (std::is_same_v<F, DateTime>) {
      const NrbfDateTime d = NrbfDateTime::FromRaw(_r.Raw<uint64_t>());
      if (d.ticks > NrbfDateTime::kMaxTicks || d.ticks > DateTime::kMaxTicks || uint8_t(d.kind) > 2) return false;
      f = DateTime{d.ticks, DateTimeKind(uint8_t(d.kind))};
      return true;
    } else if constexpr (std::is_same_v<F, UnlockType>) {
      // Inline, with a negative id: its own metadata the first time, a reference to it after.
      const uint8_t type = _r.U8();
      const int32_t id = _r.I32();
      if (id >= 0 || _limits.maxDepth < 1) return false;
      if (type == kClassWithMembersAndTypes) {
        if (!_r.Expect(Layout::Get().unlockType)) return false;
        _enumMeta.push_back(id);
      } else if (type != kClassWithId) {
        return false;
      } else {
        const int32_t meta = _r.I32();
        if (std::find(_enumMeta.begin(), _enumMeta.end(), meta) == _enumMeta.end()) return false;
      }
      Object(1);
      f = UnlockType(_r.I32());
      return true;
    } else if constexpr (kIsArrayField<F>) {
      if (_r.U8() != kMemberReference) return false;
      Pending p{_r.I32(), Kind::Array};
      p.target = f.data();
      p.length = int32_t(f.size());
      p.flags = std::is_same_v<typename F::value_type, bool>;
      _queue.push_back(p);
      return true;
    } else {
      f = _r.Raw<F>();
      return true;
    }
  }

  bool String(NullableString& s) {
    switch (_r.U8()) {
      case kObjectNull: s.reset(); return true;
      case kBinaryObjectString: {
        const int32_t id = _r.I32();
        if (!Register(id)) return false;
        std::string& text = s.emplace();
        if (!_r.String(_limits.maxStringBytes, text)) return false;
        ++_objects;
        _stringBytes += text.size();
        _strings.push_back({id, &text});
        return true;
      }
      case kMemberReference: {
        // A string met before (the one empty string, or a string .NET shared).
        const int32_t id = _r.I32();
        for (auto it = _strings.rbegin(); it != _strings.rend(); ++it) {
          if (it->first == id) {
            _stringBytes += it->second->size();
            s = *it->second;
            return true;
          }
        }
        return false;
      }
      default: return false;
    }
  }

  NrbfByteReader _r;
  const NrbfLimits& _limits;
  size_t _maxId;
  std::vector<uint64_t> _ids;
  GameData* _data = nullptr;
  std::vector<Pending> _queue;
  size_t _next = 0;
  std::vector<int32_t> _listMeta, _itemMeta, _enumMeta;
  std::vector<std::pair<int32_t, const std::string*>> _strings;
  size_t _objects = 0, _values = 0, _stringBytes = 0;
};

}  // namespace

bool GameDataDirectCodec::Encode(const GameData& data, const NrbfLimits& limits, std::vector<uint8_t>& out) {
  out.clear();
  return DirectWriter(out, limits).Run(data);
}

std::unique_ptr<GameData> GameDataDirectCodec::Decode(std::span<const uint8_t> bytes, const NrbfLimits& limits) {
  return DirectReader(bytes, limits).Run();
}

}  // namespace tt
