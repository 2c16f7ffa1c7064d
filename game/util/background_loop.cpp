/*
 * Scrolls a mesh's texture by moving its material offset with time, and puts the starting offset
 * back on disable.
 */
#include "game/util/background_loop.h"

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"

namespace tt {

void BackgroundLoop::Awake() {
  _meshRenderer = GetComponent<MeshRenderer>();
  if (_meshRenderer) _organicOffset = _meshRenderer->material()->mainTextureOffset();
}

void BackgroundLoop::Update() {
  // One positive speed is enough to scroll both axes: speeds 0.1 and -0.2 give the offset (1, -2)
  // at 10 s.
  if (!_meshRenderer || (scrollXSpeed <= 0 && scrollYSpeed <= 0)) return;
  float t = static_cast<float>(Time::time());
  // Computed from the total time rather than added up per frame, so the frame rate does not affect
  // it.
  Vec2 next{t * scrollXSpeed, t * scrollYSpeed};
  if (NearlyEqual(next, _offset)) return;  // leave the material alone when nothing moved
  _offset = next;
  _meshRenderer->material()->SetMainTextureOffset(_offset);
}

void BackgroundLoop::OnDisable() {
  if (_meshRenderer) _meshRenderer->material()->SetMainTextureOffset(_organicOffset);
}

}  // namespace tt
