#pragma once
// The eight kinds of room decoration and one way to reach each kind's catalog, so the shop, the
// room and the wheel treat them alike instead of repeating themselves eight times.
#include <array>
#include <string>
#include <type_traits>
#include <vector>

#include "game/data/data_manager.h"
#include "game/data/item_catalogs.h"

namespace tt {

enum class DecorKind { Wall = 0, Window, Floor, Ceilling, Carpet, Chair, Table, Lamp };

inline constexpr std::array<DecorKind, 8> kDecorKinds{DecorKind::Wall,   DecorKind::Window, DecorKind::Floor,
                                                      DecorKind::Ceilling, DecorKind::Carpet, DecorKind::Chair,
                                                      DecorKind::Table,  DecorKind::Lamp};

// Calls f with the kind's run-time catalog (typed; null before the data is configured).
template <class F>
decltype(auto) VisitCatalog(DecorKind kind, F&& f) {
  switch (kind) {
    case DecorKind::Wall: return f(DataManager::SkinsAsset());
    case DecorKind::Window: return f(DataManager::WindowAsset());
    case DecorKind::Floor: return f(DataManager::FloorAsset());
    case DecorKind::Ceilling: return f(DataManager::CeillingAsset());
    case DecorKind::Carpet: return f(DataManager::CarpetsAsset());
    case DecorKind::Chair: return f(DataManager::ChairsAsset());
    case DecorKind::Table: return f(DataManager::TableAssets());
    case DecorKind::Lamp: break;
  }
  return f(DataManager::LampsAsset());
}

// Calls f with a null pointer of the kind's item type, for subscribing to its change event.
template <class F>
void VisitItemType(DecorKind kind, F&& f) {
  VisitCatalog(kind, [&](auto* catalog) {
    using T = typename std::remove_reference_t<decltype(catalog->list)>::value_type::element_type;
    f(static_cast<T*>(nullptr));
  });
}

namespace decor {

bool HasCatalog(DecorKind kind);
std::vector<ItemData*> Items(DecorKind kind);
// The kind's current item (the first item when none is selected); null for an empty catalog.
ItemData* Current(DecorKind kind);
// Makes item (one of the kind's catalog) current and tells the kind's listeners.
void SetCurrent(DecorKind kind, ItemData* item);
// Tells the kind's listeners about item without changing the selection (a preview).
void SetChanged(DecorKind kind, ItemData* item);
ItemData* FindById(DecorKind kind, const std::string& id);
// The rewarded-video placement of an item ("unlock_windows_3").
std::string UnlockPlacement(DecorKind kind, int index);
// The language key of the kind's tab ("base_Wall").
const char* TabKey(DecorKind kind);
const char* Name(DecorKind kind);

}  // namespace decor
}  // namespace tt
