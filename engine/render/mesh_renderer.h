#pragma once
// A textured mesh on an object, drawn with a material (colour, main texture, offset and scale).
// The default mesh is a 1 × 1 quad centred on the object, which is what scrolling backgrounds use.
#include <memory>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/renderer_component.h"

namespace tt {

struct Mesh {
  std::vector<Vec2> vertices;  // local units, y up
  std::vector<Vec2> uv;        // one per vertex, (0, 0) at the texture's bottom-left
  std::vector<int> triangles;
  static Mesh Quad(float width = 1, float height = 1);
  // Vertices 0-3 are a quad's bottom-left, bottom-right, top-right and top-left with the
  // standard uvs: drawn with repeat, so texture offsets scroll seamlessly.
  bool IsStandardQuad() const;
};

class MeshRenderer : public RendererComponent {
 public:
  MeshRenderer() : _mesh(Mesh::Quad()) {}

  const Mesh& mesh() const { return _mesh; }
  void SetMesh(Mesh m) { _mesh = std::move(m); }
  const std::shared_ptr<Material>& sharedMaterial() const { return _material; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  // This renderer's own copy of the material, made on first use.
  Material* material();

  void Draw(RenderContext& ctx) override;
  std::unique_ptr<Component> Clone() const override;

 private:
  Mesh _mesh;
  std::shared_ptr<Material> _material;
  bool _ownsMaterial = false;
};

}  // namespace tt
