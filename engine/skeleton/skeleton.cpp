/*
 * Keeps one pose over shared skeleton data, turns it into world transforms, and answers hit tests
 * and draw lists from them. Bones and slots sit at the same index as their data entries, so an
 * index found by name in the data works here too. After local values change, UpdateWorldTransform
 * must run before HitTest, SlotAt or BuildDrawList, which read the stored world transforms.
 * Attachments are chosen through the current skin, with the default skin behind it.
 */
#include "engine/skeleton/skeleton.h"

#include <cmath>
#include <numeric>

namespace tt {

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  float d1 = Cross(b - a, p - a), d2 = Cross(c - b, p - b), d3 = Cross(a - c, p - c);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0;
  bool pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

bool InMesh(const AttachmentMesh& mesh, Vec2 p) {
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3)
    if (InTriangle(p, mesh.positions[mesh.indices[i]], mesh.positions[mesh.indices[i + 1]],
                   mesh.positions[mesh.indices[i + 2]]))
      return true;
  return false;
}

void AppendMesh(const AttachmentMesh& mesh, const Affine2& world, SkeletonDrawList* out,
                SkeletonDrawCommand cmd) {
  // Mesh indices count from 0, so they are shifted by the positions already in the list: with 8
  // there, index 2 becomes 10.
  uint32_t base = static_cast<uint32_t>(out->positions.size());
  for (Vec2 p : mesh.positions) out->positions.push_back(world.Apply(p));
  // Keeps uvs as long as positions, which must be appended first; a mesh without uvs gets default
  // ones.
  if (mesh.uvs.size() == mesh.positions.size())
    out->uvs.insert(out->uvs.end(), mesh.uvs.begin(), mesh.uvs.end());
  else
    out->uvs.resize(out->positions.size());
  cmd.firstIndex = static_cast<uint32_t>(out->indices.size());
  cmd.indexCount = static_cast<uint32_t>(mesh.indices.size());
  for (uint32_t i : mesh.indices) out->indices.push_back(base + i);
  out->commands.push_back(cmd);
}

}  // namespace

void Bone::SetToSetupPose() {
  x = data->x;
  y = data->y;
  rotation = data->rotation;
  scaleX = data->scaleX;
  scaleY = data->scaleY;
}

// Bones and slots hold raw pointers into the data, which _data keeps alive. The body must use
// _data, as the argument has been moved from.
Skeleton::Skeleton(std::shared_ptr<const SkeletonData> data) : _data(std::move(data)) {
  _bones.resize(_data->bones.size());
  for (size_t i = 0; i < _bones.size(); ++i) {
    _bones[i].data = &_data->bones[i];
    _bones[i].parent = _data->bones[i].parent;
  }
  _slots.resize(_data->slots.size());
  for (size_t i = 0; i < _slots.size(); ++i) {
    _slots[i].data = &_data->slots[i];
    _slots[i].bone = _data->slots[i].bone;
  }
  SetToSetupPose();
  UpdateWorldTransform();
}

Bone* Skeleton::FindBone(std::string_view name) {
  int i = _data->FindBoneIndex(name);
  return i < 0 ? nullptr : &_bones[i];
}
const Bone* Skeleton::FindBone(std::string_view name) const {
  int i = _data->FindBoneIndex(name);
  return i < 0 ? nullptr : &_bones[i];
}
Slot* Skeleton::FindSlot(std::string_view name) {
  int i = _data->FindSlotIndex(name);
  return i < 0 ? nullptr : &_slots[i];
}
const Slot* Skeleton::FindSlot(std::string_view name) const {
  int i = _data->FindSlotIndex(name);
  return i < 0 ? nullptr : &_slots[i];
}

// A null _skin means the default skin alone. An unknown name returns before changing anything; a
// shown name missing from both skins leaves its slot empty.
bool Skeleton::SetSkin(std::string_view name) {
  if (name.empty() || (_data->defaultSkin && name == _data->defaultSkin->name())) {
    _skin = nullptr;
  } else {
    const Skin* s = _data->FindSkin(name);
    if (!s) return false;
    _skin = s;
  }
  // Slots showing an attachment by name pick up the new skin's version of it.
  for (size_t i = 0; i < _slots.size(); ++i)
    if (_slots[i].attachment) _slots[i].attachment = GetAttachment(static_cast<int>(i), _slots[i].attachment->name);
  return true;
}

const Attachment* Skeleton::GetAttachment(int slot, std::string_view name) const {
  if (name.empty()) return nullptr;
  if (_skin)
    if (const Attachment* a = _skin->GetAttachment(slot, name)) return a;
  return _data->defaultSkin ? _data->defaultSkin->GetAttachment(slot, name) : nullptr;
}

bool Skeleton::SetAttachment(std::string_view slot, std::string_view attachment) {
  int i = _data->FindSlotIndex(slot);
  if (i < 0) return false;
  if (attachment.empty()) {
    _slots[i].attachment = nullptr;
    return true;
  }
  const Attachment* a = GetAttachment(i, attachment);
  if (!a) return false;
  _slots[i].attachment = a;
  return true;
}

void Skeleton::SetToSetupPose() {
  SetBonesToSetupPose();
  SetSlotsToSetupPose();
}

void Skeleton::SetBonesToSetupPose() {
  for (auto& b : _bones) b.SetToSetupPose();
}

// Draw order goes back to data order, and attachments are looked up in the skin now in use, which
// this does not reset.
void Skeleton::SetSlotsToSetupPose() {
  _drawOrder.resize(_slots.size());
  std::iota(_drawOrder.begin(), _drawOrder.end(), 0);
  for (size_t i = 0; i < _slots.size(); ++i) {
    _slots[i].color = _slots[i].data->color;
    _slots[i].attachment = GetAttachment(static_cast<int>(i), _slots[i].data->attachment);
  }
}

void Skeleton::UpdateWorldTransform(const Affine2& root) {
  _root = root;
  for (auto& b : _bones) {
    Affine2 local = Affine2::TRS(b.x, b.y, b.rotation, b.scaleX, b.scaleY);
    // Reads the parent's world from this same pass, so parents must come before their children in
    // _bones. The local transform applies first: x 5 under an unrotated, unscaled parent at 10
    // lands at 15.
    b.world = (b.parent < 0 ? root : _bones[b.parent].world) * local;
  }
}

bool Skeleton::HitTest(std::string_view slot, Vec2 worldPoint) const {
  int i = _data->FindSlotIndex(slot);
  return i >= 0 && HitTest(i, worldPoint);
}

// Checks the geometry alone: colour and alpha play no part, and the stroke counts as well as the
// fill.
bool Skeleton::HitTest(int slot, Vec2 worldPoint) const {
  if (slot < 0 || slot >= static_cast<int>(_slots.size())) return false;
  const Slot& s = _slots[slot];
  if (!s.attachment) return false;
  // Test in bone space: one inverse per query instead of moving every vertex. A bone scaled to
  // nothing shows nothing, so it hits nothing.
  const Affine2& world = _bones[s.bone].world;
  if (std::fabs(world.Determinant()) < 1e-12f) return false;
  Vec2 p = world.Inverse().Apply(worldPoint);
  return InMesh(s.attachment->fillMesh, p) || InMesh(s.attachment->strokeMesh, p);
}

const Slot* Skeleton::SlotAt(Vec2 worldPoint) const {
  for (auto it = _drawOrder.rbegin(); it != _drawOrder.rend(); ++it) {
    const Slot& s = _slots[*it];
    // A slot with zero alpha lets the point through to those behind it; the skeleton's own tint is
    // not looked at.
    if (s.attachment && s.color.a > 0 && HitTest(*it, worldPoint)) return &s;
  }
  return nullptr;
}

// Adds to out without clearing it. When meshes is false, shape and image commands keep firstIndex
// and indexCount at 0.
void Skeleton::BuildDrawList(SkeletonDrawList* out, bool meshes) const {
  auto add = [&](const AttachmentMesh& mesh, const Affine2& world, const SkeletonDrawCommand& cmd) {
    if (meshes) AppendMesh(mesh, world, out, cmd);
    else out->commands.push_back(cmd);
  };
  for (int index : _drawOrder) {
    const Slot& slot = _slots[index];
    const Attachment* att = slot.attachment;
    if (!att || !att->visible()) continue;
    Color base = _color * slot.color;
    if (base.a <= 0) continue;
    const Affine2& world = _bones[slot.bone].world;
    SkeletonDrawCommand cmd;
    cmd.slot = index;
    cmd.attachment = att;
    // Includes the placement, for drawing from parameters. The meshes were placed when built, so
    // they take world alone; using this would place them twice.
    cmd.transform = world * att->local;
    switch (att->type) {
      case AttachmentType::Text:
        if (att->text.empty()) break;
        cmd.kind = SkeletonDrawCommand::Kind::Text;
        cmd.color = base * att->textColor;
        cmd.firstIndex = static_cast<uint32_t>(out->indices.size());
        if (cmd.color.a > 0) out->commands.push_back(cmd);
        break;
      case AttachmentType::Image:
        cmd.kind = SkeletonDrawCommand::Kind::Image;
        cmd.color = base * att->tint;
        // Points into the attachment, so the list must not outlive the skeleton data.
        cmd.texture = &att->texture;
        if (cmd.color.a > 0) add(att->fillMesh, world, cmd);
        break;
      default:
        if (att->filled && !att->fillMesh.empty()) {
          cmd.kind = SkeletonDrawCommand::Kind::Fill;
          cmd.color = base * att->fill;
          if (cmd.color.a > 0) add(att->fillMesh, world, cmd);
        }
        // Added after the fill, so the outline is drawn over it. cmd is reused, hence kind and
        // colour are set again.
        if (att->stroked && !att->strokeMesh.empty()) {
          cmd.kind = SkeletonDrawCommand::Kind::Stroke;
          cmd.color = base * att->stroke;
          if (cmd.color.a > 0) add(att->strokeMesh, world, cmd);
        }
        break;
    }
  }
}

}  // namespace tt
