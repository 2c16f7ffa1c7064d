/*
 * Draws a mesh with its material through the batch, as a texture quad when the uvs are the
 * standard ones and as triangles otherwise. The material is shared until material() is called,
 * which gives this renderer its own copy; SetSharedMaterial and Clone return to the shared state.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/render/shape_batch.h"

namespace tt {

Mesh Mesh::Quad(float w, float h) {
  Mesh m;
  m.vertices = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
  m.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  m.triangles = {0, 1, 2, 0, 2, 3};
  return m;
}

bool Mesh::IsStandardQuad() const {
  return vertices.size() == 4 && uv.size() == 4 && uv[0] == Vec2{0, 0} && uv[1] == Vec2{1, 0} &&
         uv[2] == Vec2{1, 1} && uv[3] == Vec2{0, 1};
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  _material = std::move(m);
  _ownsMaterial = false;
}

Material* MeshRenderer::material() {
  if (!_ownsMaterial) {
    // Changes made through the returned pointer must not show on other renderers using the shared
    // material, hence the copy.
    _material = _material ? std::make_shared<Material>(*_material) : std::make_shared<Material>("Default-Material");
    _ownsMaterial = true;
  }
  return _material.get();
}

std::unique_ptr<Component> MeshRenderer::Clone() const {
  auto c = std::make_unique<MeshRenderer>(*this);
  // The clone still points at the same material, so its own material() call has to copy before
  // anything is changed.
  c->_ownsMaterial = false;
  return c;
}

void MeshRenderer::Draw(RenderContext& ctx) {
  if (!_material || _mesh.vertices.empty()) return;
  Color tint = _material->color();
  if (tint.a <= 0) return;
  Affine2D t = ctx.worldToPixel * WorldAffine();
  Texture* tex = _material->mainTexture().get();
  if (!tex) {
    ctx.batch.DrawTriangles(nullptr, _mesh.vertices, {}, _mesh.triangles, tint, t);
    return;
  }
  Vec2 off = _material->mainTextureOffset(), sc = _material->mainTextureScale();
  if (_mesh.IsStandardQuad()) {
    // Texture coordinates here start at the bottom; the batch's start at the top.
    const Vec2 corners[4] = {_mesh.vertices[3], _mesh.vertices[2], _mesh.vertices[1], _mesh.vertices[0]};
    // With offset 0.1 and scale 0.5 the quad covers 0.1 to 0.6 from the bottom, which starts at 1
    // - 0.1 - 0.5 = 0.4 from the top.
    ctx.batch.DrawTextureQuad(*tex, corners, {off.x, 1.f - off.y - sc.y, sc.x, sc.y}, tint, t);
    return;
  }
  std::vector<Vec2> uv(_mesh.uv.size());
  for (size_t i = 0; i < uv.size(); ++i) {
    Vec2 u = _material->TransformUv(_mesh.uv[i]);
    // The flip comes after the material's transform, because offset and scale are given with y up.
    uv[i] = {u.x, 1.f - u.y};
  }
  ctx.batch.DrawTriangles(tex, _mesh.vertices, uv, _mesh.triangles, tint, t);
}

}  // namespace tt
