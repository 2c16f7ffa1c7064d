#pragma once
// Tweens of world-space texts (floating "+10" labels).
#include <functional>
#include <string>

#include "engine/core/tween.h"

namespace tt {

class TextMesh;

struct TextMeshExtend {
  // Writes text and moves the object's world y to yOffset in timeAnimation, then actionOnDone.
  static Tween DoMoveY(TextMesh* textMesh, const std::string& text, float yOffset, float timeAnimation,
                       std::function<void()> actionOnDone);
};

}  // namespace tt
