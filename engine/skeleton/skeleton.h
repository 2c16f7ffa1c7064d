#pragma once
// One posed instance of a SkeletonData: each bone's local pose and world transform, each slot's
// colour and attachment, and the draw order. Animations write the local pose; UpdateWorldTransform
// turns it into world transforms, which drawing, hit tests and bone followers read.
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/skeleton/affine2.h"
#include "engine/skeleton/skeleton_data.h"

namespace tt {

struct Bone {
  const BoneData* data = nullptr;
  int parent = -1;
  float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
  Affine2 world;

  void SetToSetupPose();
  Vec2 worldPosition() const { return {world.tx, world.ty}; }
  float worldRotation() const { return world.RotationX(); }
};

struct Slot {
  const SlotData* data = nullptr;
  int bone = 0;
  Color color = Color::White();
  const Attachment* attachment = nullptr;
};

// What a frame of a skeleton draws, back to front, in world space. A command is one part of an
// attachment: its fill, its stroke, its image or its text. Mesh commands carry their triangles
// already in world space; transform maps the attachment's own space (before placement) to the
// world, for renderers that draw the shape natively from its parameters.
struct SkeletonDrawCommand {
  enum class Kind : uint8_t { Fill, Stroke, Image, Text };
  Kind kind = Kind::Fill;
  int slot = 0;
  const Attachment* attachment = nullptr;
  Color color;                           // slot colour x paint x skeleton tint
  const std::string* texture = nullptr;  // images: the texture key; uvs span the attachment's region
  uint32_t firstIndex = 0, indexCount = 0;  // triangles in the list's indices (none for text)
  Affine2 transform;
};

struct SkeletonDrawList {
  std::vector<Vec2> positions;
  std::vector<Vec2> uvs;  // one per position; zero for untextured meshes
  std::vector<uint32_t> indices;
  std::vector<SkeletonDrawCommand> commands;
  void Clear() {
    positions.clear();
    uvs.clear();
    indices.clear();
    commands.clear();
  }
};

class Skeleton {
 public:
  explicit Skeleton(std::shared_ptr<const SkeletonData> data);

  const SkeletonData& data() const { return *_data; }
  const std::shared_ptr<const SkeletonData>& dataPtr() const { return _data; }
  std::vector<Bone>& bones() { return _bones; }
  const std::vector<Bone>& bones() const { return _bones; }
  std::vector<Slot>& slots() { return _slots; }
  const std::vector<Slot>& slots() const { return _slots; }
  // Slot indices, back to front.
  std::vector<int>& drawOrder() { return _drawOrder; }
  const std::vector<int>& drawOrder() const { return _drawOrder; }

  Bone* FindBone(std::string_view name);
  const Bone* FindBone(std::string_view name) const;
  Slot* FindSlot(std::string_view name);
  const Slot* FindSlot(std::string_view name) const;

  // Tints the whole skeleton.
  Color color() const { return _color; }
  void SetColor(Color c) { _color = c; }

  // The skin attachments come from first, then the default skin. False for an unknown name.
  const Skin* skin() const { return _skin; }
  bool SetSkin(std::string_view name);
  const Attachment* GetAttachment(int slot, std::string_view name) const;
  // Shows an attachment on a slot by name (empty hides it). False when either is unknown.
  bool SetAttachment(std::string_view slot, std::string_view attachment);

  void SetToSetupPose();
  void SetBonesToSetupPose();
  void SetSlotsToSetupPose();

  // root places skeleton space in the world (the owning object's transform).
  void UpdateWorldTransform(const Affine2& root = {});
  const Affine2& root() const { return _root; }

  // Whether a world point lies on what the slot shows now (hit boxes included).
  bool HitTest(std::string_view slot, Vec2 worldPoint) const;
  bool HitTest(int slot, Vec2 worldPoint) const;
  // The front-most slot under a world point, or null.
  const Slot* SlotAt(Vec2 worldPoint) const;

  // Appends this frame's draw commands, with their world-space triangles unless meshes is false
  // (a renderer that draws shapes from their parameters needs only the commands); call after
  // UpdateWorldTransform.
  void BuildDrawList(SkeletonDrawList* out, bool meshes = true) const;

 private:
  std::shared_ptr<const SkeletonData> _data;
  std::vector<Bone> _bones;
  std::vector<Slot> _slots;
  std::vector<int> _drawOrder;
  const Skin* _skin = nullptr;
  Color _color = Color::White();
  Affine2 _root;
};

}  // namespace tt
