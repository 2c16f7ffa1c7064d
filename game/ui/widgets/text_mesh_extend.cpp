/*
 * Sets a world text and starts its vertical move, handing the tween to the caller; a null text
 * gives an empty tween and actionOnDone is not called.
 */
#include "game/ui/widgets/text_mesh_extend.h"

#include "engine/core/transform.h"
#include "engine/render/text_mesh.h"

namespace tt {

Tween TextMeshExtend::DoMoveY(TextMesh* textMesh, const std::string& text, float yOffset, float timeAnimation,
                              std::function<void()> actionOnDone) {
  if (!textMesh) return {};
  textMesh->SetText(text);
  Tween t = DOMoveY(textMesh->transform(), yOffset, timeAnimation);
  if (actionOnDone) t.OnComplete(std::move(actionOnDone));
  return t;
}

}  // namespace tt
