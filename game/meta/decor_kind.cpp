/*
 * Gives the separately typed decoration catalogs one common interface based on ItemData. The
 * catalog functions pass a generic lambda to VisitCatalog, which calls it with the typed catalog,
 * and a missing catalog gives an empty list, null or no action. The naming functions instead index
 * string tables by the enum's value.
 */
#include "game/meta/decor_kind.h"

namespace tt::decor {

bool HasCatalog(DecorKind kind) {
  return VisitCatalog(kind, [](auto* c) { return c != nullptr; });
}

// The pointers are borrowed: the catalog's list keeps ownership of the items.
std::vector<ItemData*> Items(DecorKind kind) {
  return VisitCatalog(kind, [](auto* c) {
    std::vector<ItemData*> out;
    if (c)
      for (auto& item : c->list) out.push_back(item.get());
    return out;
  });
}

ItemData* Current(DecorKind kind) {
  return VisitCatalog(kind, [](auto* c) -> ItemData* { return c ? c->Current() : nullptr; });
}

void SetCurrent(DecorKind kind, ItemData* item) {
  VisitCatalog(kind, [item](auto* c) {
    if (!c) return;
    using T = typename std::remove_reference_t<decltype(c->list)>::value_type::element_type;
    // The list is searched first because the cast is valid only for an item of this catalog; one
    // from another kind is ignored.
    for (auto& own : c->list)
      if (own.get() == item) return c->SetCurrent(static_cast<T*>(item));
  });
}

void SetChanged(DecorKind kind, ItemData* item) {
  VisitCatalog(kind, [item](auto* c) {
    if (!c) return;
    using T = typename std::remove_reference_t<decltype(c->list)>::value_type::element_type;
    for (auto& own : c->list)
      if (own.get() == item) return c->SetChanged(static_cast<T*>(item));
  });
}

ItemData* FindById(DecorKind kind, const std::string& id) {
  for (ItemData* item : Items(kind))
    if (item->id == id) return item;
  return nullptr;
}

std::string UnlockPlacement(DecorKind kind, int index) {
  // The order must match DecorKind: Lamp is 7, so index 2 gives "unlock_lamp_2".
  static constexpr const char* kPlacement[] = {"unlock_wall_",   "unlock_windows_", "unlock_floor_", "unlock_ceilling_",
                                               "unlock_carpet_", "unlock_chair_",   "unlock_table_", "unlock_lamp_"};
  return kPlacement[static_cast<int>(kind)] + std::to_string(index);
}

const char* TabKey(DecorKind kind) {
  static constexpr const char* kKeys[] = {"base_Wall",   "base_Windows", "base_Floor", "base_Ceilling",
                                          "base_Carpet", "base_Chair",   "base_Table", "base_Lamp"};
  return kKeys[static_cast<int>(kind)];
}

const char* Name(DecorKind kind) {
  static constexpr const char* kNames[] = {"wall", "window", "floor", "ceilling", "carpet", "chair", "table", "lamp"};
  return kNames[static_cast<int>(kind)];
}

}  // namespace tt::decor
