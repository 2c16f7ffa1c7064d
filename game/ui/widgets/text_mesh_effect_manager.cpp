/*
 * Plays short rising labels with copies of a hidden template text. Start makes the pool and hides
 * the template; each DoAnimation takes a copy, places and colours it, and hands it to
 * TextMeshExtend, whose completion puts the copy back.
 */
#include "game/ui/widgets/text_mesh_effect_manager.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/render/text_mesh.h"
#include "game/ui/widgets/text_mesh_extend.h"
#include "game/util/object_pool.h"

namespace tt {

void TextMeshEffectManager::Start() {
  if (!textMesh) return;
  ObjectPool::CreatePool(textMesh->gameObject(), initialPoolSize);
  textMesh->gameObject()->SetActive(false);
}

TextMesh* TextMeshEffectManager::DoAnimation(const std::string& text, Color color, Vec3 startPos) {
  return DoAnimation(text, color, startPos, moveYOffset, timeAnimation);
}

TextMesh* TextMeshEffectManager::DoAnimation(const std::string& text, Color color, Vec3 startPos, float yOffset,
                                             float time) {
  if (!textMesh) return nullptr;
  GameObject* obj = ObjectPool::Spawn(textMesh->gameObject(), transform());
  if (!obj) return nullptr;
  obj->SetActive(true);  // the template is hidden, and copies made from it start hidden too
  obj->transform()->SetPosition(startPos);
  auto* mesh = obj->GetComponent<TextMesh>();
  // A copy without a TextMesh goes straight back, so it is not left active with no tween to end
  // it.
  if (!mesh) {
    ObjectPool::Recycle(obj);
    return nullptr;
  }
  mesh->SetColor(color);
  // Held weakly, as the copy may be destroyed before the tween ends.
  WeakRef<GameObject> spawned(obj);
  // The move takes a target height, not a distance: from y 2 with an offset of 1 it ends at 3.
  TextMeshExtend::DoMoveY(mesh, text, startPos.y + yOffset, time, [spawned] {
    if (auto* o = spawned.get()) ObjectPool::Recycle(o);
  });
  return mesh;
}

}  // namespace tt
