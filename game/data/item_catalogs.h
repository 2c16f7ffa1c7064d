#pragma once
// The eight decoration catalogs. They behave alike; the wall catalog (SkinsAsset, whose items the
// shop calls skins) is the one that cannot be rebuilt from its thumbnails.
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/data/base_asset.h"
#include "game/data/item_data.h"

namespace tt {

template <class T>
class ItemCatalog : public BaseAsset<T> {
 public:
  // Object template keys and thumbnail picture keys the catalog is built from.
  std::vector<std::string> allTemplates;
  std::vector<std::string> allThumbsTier1;

  // Every item but the first (the "no decoration" item): what the wheel and gifts choose from.
  std::vector<T*> GetNotUnlockedSkin() const {
    std::vector<T*> out;
    for (size_t i = 1; i < this->list.size(); ++i) out.push_back(this->list[i].get());
    return out;
  }
};

// A catalog that can be rebuilt from its thumbnails and templates while authoring.
template <class T>
class ConfigurableCatalog : public ItemCatalog<T> {
 public:
  // One item per thumbnail, priced 100, 200, 300... in Gold; the first is owned and in use.
  void ConfigAllCharacters() {
    this->list.clear();
    int counter = 0;
    for (size_t i = 0; i < this->allThumbsTier1.size(); ++i) {
      const std::string& thumb = this->allThumbsTier1[i];
      const std::string name = ThumbName(thumb);
      auto item = std::make_shared<T>();
      item->name = name;
      item->id = name;
      item->_unlockType = UnlockType::Gold;
      item->_unlockPrice = int32_t(100 * (i + 1));
      item->unlockPay = 0;
      item->index = counter;
      item->isUnlocked = counter == 0;
      item->isSelected = counter == 0;
      item->main = thumb;
      for (const std::string& t : this->allTemplates)
        if (t.find(name) != std::string::npos) {
          item->itemObject = t;
          break;
        }
      this->list.push_back(std::move(item));
      ++counter;
    }
    for (const std::string& t : this->allTemplates) {
      bool used = false;
      for (auto& item : this->list) used = used || t.find(*item->name) != std::string::npos;
      if (!used) Log::Info("'" + t + "' is not configable");
    }
  }

  // A picture's name is the last part of its key ("items/window/window_3" → "window_3").
  static std::string ThumbName(const std::string& key) {
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
  }
};

class SkinsAsset : public ItemCatalog<SkinData> {};
class WindowsAsset : public ConfigurableCatalog<WindowsData> {};
class FloorsAsset : public ConfigurableCatalog<FloorData> {};
class CeillingAsset : public ConfigurableCatalog<CeillingData> {};
class CarpetsAsset : public ConfigurableCatalog<CarpetData> {};
class ChairsAsset : public ConfigurableCatalog<ChairData> {};
class TablesAsset : public ConfigurableCatalog<TableData> {};
class LampsAsset : public ConfigurableCatalog<LampData> {};

}  // namespace tt
