#pragma once
// The shared, read-only description of a skeleton as loaded from its file: the bone tree, the
// slots in setup draw order, the skins holding attachments, and the animations. Many Skeleton
// instances can pose one SkeletonData.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/math.h"
#include "engine/skeleton/animation.h"
#include "engine/skeleton/attachment.h"

namespace tt {

struct BoneData {
  int index = 0;
  std::string name;
  int parent = -1;  // always an earlier bone, so a walk in index order meets parents first
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  float length = 0;  // for tools; posing ignores it
};

struct SlotData {
  int index = 0;
  std::string name;
  int bone = 0;
  Color color = Color::White();
  std::string attachment;  // shown in the setup pose; empty for none
};

// Attachments by slot and name. The default skin holds what the file lists under "attachments".
class Skin {
 public:
  explicit Skin(std::string name) : _name(std::move(name)) {}
  const std::string& name() const { return _name; }
  void SetAttachment(int slot, Attachment att);
  const Attachment* GetAttachment(int slot, std::string_view name) const;
  // Every attachment of the skin, for tools and tests.
  std::vector<const Attachment*> attachments() const;

 private:
  std::string _name;
  // Nodes of std::map never move, so slots can keep pointers to attachments.
  std::map<int, std::map<std::string, Attachment, std::less<>>> _attachments;
};

class SkeletonData {
 public:
  std::string name;
  std::string file;  // where it was loaded from, for messages
  float width = 0, height = 0;  // the artwork's size, for fitting cameras and previews

  std::vector<BoneData> bones;
  std::vector<SlotData> slots;  // in setup draw order
  std::unique_ptr<Skin> defaultSkin;
  std::vector<std::unique_ptr<Skin>> skins;  // other skins, by file order
  std::vector<std::unique_ptr<Animation>> animations;

  // Exact, case-sensitive look-ups; null when missing.
  const BoneData* FindBone(std::string_view boneName) const;
  int FindBoneIndex(std::string_view boneName) const;
  const SlotData* FindSlot(std::string_view slotName) const;
  int FindSlotIndex(std::string_view slotName) const;
  const Skin* FindSkin(std::string_view skinName) const;
  const Animation* FindAnimation(std::string_view animationName) const;

  // Builds the name indexes; the loader calls it once everything is in place.
  void Index();

 private:
  std::unordered_map<std::string, int> _boneIndex, _slotIndex, _animationIndex;
};

}  // namespace tt
