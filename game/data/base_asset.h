#pragma once
// A catalog of ownable items of one kind: its items in display order, the current (selected)
// item, the saved form of the catalog and the merge of a saved form back into it.
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/event.h"
#include "game/data/save_data.h"

namespace tt {

template <class T>
class BaseAsset {
 public:
  using ChangedEvent = Event<T*, std::vector<T*>>;

  virtual ~BaseAsset() = default;

  std::vector<std::shared_ptr<T>> list;

  // One event per item type, shared by every catalog of that type: (current, unlocked items).
  static ChangedEvent& OnChanged() { return App::Current().Statics<ChangedHolder>().event; }

  // The last selected and unlocked item; with none, the first item becomes it (unlocked and
  // selected). Null for an empty catalog.
  T* Current() {
    if (!_current || IsNullOrEmpty(_current->name)) {
      _current = nullptr;
      for (auto& item : list)
        if (item->isSelected && item->isUnlocked) _current = item.get();
    }
    if (_current && !IsNullOrEmpty(_current->name)) return _current;
    _current = list.empty() ? nullptr : list.front().get();
    if (_current) {
      _current->isUnlocked = true;
      _current->isSelected = true;
    }
    return _current;
  }

  // Makes value the current item (its unlocked flag is left alone) and tells the listeners.
  void SetCurrent(T* value) {
    if (value == _current) return;
    if (_current) _current->isSelected = false;
    _current = value;
    if (_current) _current->isSelected = true;
    OnChanged().Raise(_current, unlockedList());
  }

  // Tells the listeners about data without changing anything (a preview).
  void SetChanged(T* data) { OnChanged().Raise(data, unlockedList()); }

  std::vector<T*> unlockedList() const {
    std::vector<T*> out;
    for (auto& item : list)
      if (item->isUnlocked && item->unlockPrice >= 0) out.push_back(item.get());
    return out;
  }

  // The saved form: one fresh entry per item that is unlocked or paid towards.
  std::vector<SaveData> itemSaveList() const {
    std::vector<SaveData> out;
    for (auto& item : list) {
      if (!item->isUnlocked && item->unlockPay <= 0) continue;
      SaveData s;
      s.id = item->id;
      s.isUnlocked = item->isUnlocked;
      s.isSelected = item->isSelected;
      s.count = item->count;
      s.unlockPay = item->unlockPay;
      out.push_back(std::move(s));
    }
    return out;
  }

  // Merges saved entries by id; a saved false never clears a configured true.
  void ConvertToData(const std::vector<SaveData>& saveData) {
    for (const SaveData& saved : saveData) {
      for (auto& item : list) {
        if (item->id != saved.id) continue;
        item->count = saved.count;
        item->unlockPay = saved.unlockPay;
        if (saved.isUnlocked) item->isUnlocked = true;
        if (saved.isSelected) item->isSelected = true;
        break;
      }
    }
  }

  // Unlocks everything, or locks everything when all are unlocked; the first item stays unlocked.
  void UnlockAll() {
    bool all = true;
    for (auto& item : list) all = all && item->isUnlocked;
    for (auto& item : list) item->isUnlocked = !all;
    if (!list.empty()) list.front()->isUnlocked = true;
  }

  virtual void ResetData() {
    for (size_t i = 0; i < list.size(); ++i) {
      T& item = *list[i];
      item.count = 0;
      item.countHit = 0;
      item.unlockPay = 0;
      item.isSelected = false;
      item.isUnlocked = i == 0;
    }
    _current = nullptr;
  }

 private:
  struct ChangedHolder {
    ChangedEvent event;
  };
  T* _current = nullptr;
};

}  // namespace tt
