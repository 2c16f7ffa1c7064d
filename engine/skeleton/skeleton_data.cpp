/*
 * Resolves names in loaded skeleton data. Bones, slots and animations go through hash indexes that
 * give a position in their vector, while skins are searched one by one and keep attachments in a
 * map per slot. The indexes are a snapshot, so entries added or reordered later are not found
 * correctly until Index runs again.
 */
#include "engine/skeleton/skeleton_data.h"

namespace tt {

void Skin::SetAttachment(int slot, Attachment att) {
  auto& bySlot = _attachments[slot];
  // The name is copied before att is moved from. An attachment already stored under that slot and
  // name is replaced.
  std::string key = att.name;
  bySlot.insert_or_assign(std::move(key), std::move(att));
}

const Attachment* Skin::GetAttachment(int slot, std::string_view name) const {
  auto s = _attachments.find(slot);
  if (s == _attachments.end()) return nullptr;
  auto a = s->second.find(name);
  return a == s->second.end() ? nullptr : &a->second;
}

std::vector<const Attachment*> Skin::attachments() const {
  std::vector<const Attachment*> out;
  for (const auto& [slot, byName] : _attachments)
    for (const auto& [name, att] : byName) out.push_back(&att);
  return out;
}

namespace {
// Gives -1 for a missing name; callers test for it before indexing a vector.
int Lookup(const std::unordered_map<std::string, int>& index, std::string_view name) {
  auto it = index.find(std::string(name));
  return it == index.end() ? -1 : it->second;
}
}  // namespace

const BoneData* SkeletonData::FindBone(std::string_view boneName) const {
  int i = FindBoneIndex(boneName);
  return i < 0 ? nullptr : &bones[i];
}
int SkeletonData::FindBoneIndex(std::string_view boneName) const { return Lookup(_boneIndex, boneName); }

const SlotData* SkeletonData::FindSlot(std::string_view slotName) const {
  int i = FindSlotIndex(slotName);
  return i < 0 ? nullptr : &slots[i];
}
int SkeletonData::FindSlotIndex(std::string_view slotName) const { return Lookup(_slotIndex, slotName); }

const Skin* SkeletonData::FindSkin(std::string_view skinName) const {
  // The default skin is tried first, so it hides another skin of the same name.
  if (defaultSkin && defaultSkin->name() == skinName) return defaultSkin.get();
  for (const auto& s : skins)
    if (s->name() == skinName) return s.get();
  return nullptr;
}

const Animation* SkeletonData::FindAnimation(std::string_view animationName) const {
  int i = Lookup(_animationIndex, animationName);
  return i < 0 ? nullptr : animations[i].get();
}

void SkeletonData::Index() {
  _boneIndex.clear();
  _slotIndex.clear();
  _animationIndex.clear();
  // emplace leaves an existing entry alone, so of duplicate names the lowest index is found.
  for (size_t i = 0; i < bones.size(); ++i) _boneIndex.emplace(bones[i].name, static_cast<int>(i));
  for (size_t i = 0; i < slots.size(); ++i) _slotIndex.emplace(slots[i].name, static_cast<int>(i));
  for (size_t i = 0; i < animations.size(); ++i) _animationIndex.emplace(animations[i]->name(), static_cast<int>(i));
}

}  // namespace tt
