/*
 * Turns a posed skeleton's draw list into shape, texture and text calls on a batch. Both component
 * entry points end in DrawWith, which refreshes the world transform, rebuilds the list and hands
 * it to DrawSkeleton with a callback for textures. DrawSkeleton knows nothing of the component, so
 * any caller with a list and a context can use it. Textures, and keys that failed to load, are
 * remembered per skeleton data, while the list and the count stay readable until the next draw.
 */
#include "engine/skeleton/skeleton_renderer.h"

#include <cmath>
#include <filesystem>

#include "engine/core/log.h"
#include "engine/render/shape_batch.h"
#include "engine/render/text_renderer.h"
#include "engine/skeleton/skeleton_animation.h"

namespace tt {

namespace {

RectF CenteredRect(float w, float h) { return {-w * 0.5f, -h * 0.5f, w, h}; }

TextAnchor AnchorFor(TextAlign align) {
  switch (align) {
    case TextAlign::Left: return TextAnchor::MiddleLeft;
    case TextAlign::Right: return TextAnchor::MiddleRight;
    case TextAlign::Center: break;
  }
  return TextAnchor::MiddleCenter;
}

void DrawShape(const SkeletonDrawCommand& cmd, const Affine2D& t, ShapeBatch& batch) {
  const Attachment& a = *cmd.attachment;
  bool fill = cmd.kind == SkeletonDrawCommand::Kind::Fill;
  float w = a.strokeWidth;
  switch (a.type) {
    case AttachmentType::Rect:
      if (fill) batch.FillRect(CenteredRect(a.width, a.height), cmd.color, t);
      else batch.StrokeRect(CenteredRect(a.width, a.height), w, cmd.color, t);
      break;
    case AttachmentType::RoundedRect:
      if (fill) batch.FillRoundedRect(CenteredRect(a.width, a.height), a.radius, cmd.color, t);
      else batch.StrokeRoundedRect(CenteredRect(a.width, a.height), a.radius, w, cmd.color, t);
      break;
    case AttachmentType::Ellipse:
      if (fill) batch.FillEllipse({0, 0}, {a.width * 0.5f, a.height * 0.5f}, cmd.color, t);
      else batch.StrokeEllipse({0, 0}, {a.width * 0.5f, a.height * 0.5f}, w, cmd.color, t);
      break;
    case AttachmentType::Polygon:
    case AttachmentType::Path:
      for (const Contour& c : a.contours) {
        // A filled open path is closed implicitly, as in SVG.
        if (fill && c.points.size() >= 3) batch.FillPolygon(c.points, cmd.color, t);
        // A polygon's outline is closed whatever its contour says; a path's only when the contour
        // is marked closed.
        if (!fill && c.points.size() >= 2) batch.StrokePolyline(c.points, w, c.closed || a.type == AttachmentType::Polygon, cmd.color, t);
      }
      break;
    default: break;
  }
}

void DrawText(const SkeletonDrawCommand& cmd, const Affine2D& toPixel, TextRenderer& text, ShapeBatch& batch) {
  const Attachment& a = *cmd.attachment;
  // Text lays out in a y-down space at a pixel size: flip, then take the scale out of the
  // transform and into the font size so glyphs stay crisp at any zoom.
  Affine2D t = toPixel * Affine2D::Scale(1, -1);
  // The root of the determinant's size is the mean scale of both axes, and fabs drops the sign the
  // flip brings in. Axis scales of 50 and 50 give 50, so a font size of 0.4 becomes 20 pixels.
  float scale = std::sqrt(std::fabs(t.a * t.d - t.b * t.c));
  // A transform squashed to nothing would divide by zero below.
  if (scale <= 1e-6f) return;
  int px = static_cast<int>(std::lround(a.fontSize * scale));
  if (px < 1) return;
  // The font size and the box now carry the scale, so it must leave the matrix or it would count
  // twice. Rotation, skew and any uneven stretch remain.
  t = t * Affine2D::Scale(1 / scale, 1 / scale);
  TextSettings s;
  s.family = a.font;
  s.fontSize = px;
  s.alignment = AnchorFor(a.align);
  s.richText = false;
  RectF box{0, 0, 0, 0};
  // Without a full box the text hangs on the origin by its anchor and has no width to wrap to.
  if (a.width > 0 && a.height > 0) {
    box = CenteredRect(a.width * scale, a.height * scale);
  } else {
    s.wrap = false;
  }
  text.DrawText(batch, a.text, s, box, t, cmd.color);
}

}  // namespace

int DrawSkeleton(const SkeletonDrawList& list, const SkeletonDrawContext& ctx) {
  if (!ctx.batch) return 0;
  int drawn = 0;
  for (const auto& cmd : list.commands) {
    // The right-hand matrix applies first: the command's own transform, then world to pixels.
    Affine2D t = ctx.worldToPixel * ToAffine2D(cmd.transform);
    switch (cmd.kind) {
      case SkeletonDrawCommand::Kind::Fill:
      case SkeletonDrawCommand::Kind::Stroke:
        DrawShape(cmd, t, *ctx.batch);
        break;
      case SkeletonDrawCommand::Kind::Image: {
        Texture* tex = ctx.texture && cmd.texture ? ctx.texture(*cmd.texture) : nullptr;
        // A skipped image is not counted, and the size test keeps the region division below from
        // dividing by zero.
        if (!tex || tex->width() <= 0 || tex->height() <= 0) continue;
        const Attachment& a = *cmd.attachment;
        float hw = a.width * 0.5f, hh = a.height * 0.5f;
        const Vec2 corners[4] = {{-hw, hh}, {hw, hh}, {hw, -hh}, {-hw, -hh}};
        float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
        // Regions are given in texture pixels: x 64 and width 32 in a texture 128 wide become 0.5
        // and 0.25.
        RectF uv = a.regionSet ? RectF{a.regionX / tw, a.regionY / th, a.regionWidth / tw, a.regionHeight / th}
                               : RectF{0, 0, 1, 1};
        ctx.batch->DrawTextureQuad(*tex, corners, uv, cmd.color, t);
        break;
      }
      case SkeletonDrawCommand::Kind::Text:
        if (!ctx.text) continue;
        DrawText(cmd, t, *ctx.text, *ctx.batch);
        break;
    }
    ++drawn;
  }
  return drawn;
}

// A copy shares only the loader; its caches start empty and fill on its own first draw.
SkeletonRenderer::SkeletonRenderer(const SkeletonRenderer& other) : RendererComponent(other), _loader(other._loader) {}

void SkeletonRenderer::SetTextureLoader(SkeletonTextureLoader loader) {
  _loader = std::move(loader);
  _textures.clear();
  // Keys the old loader failed on get another try with the new one.
  _missing.clear();
}

// The result is owned by _textures, so it is good only until that map is cleared. Failures are
// remembered too, which keeps a missing image from being looked up and logged again on each frame.
Texture* SkeletonRenderer::FindTexture(const std::string& key, TextureCache* cache) {
  if (auto it = _textures.find(key); it != _textures.end()) return it->second.get();
  if (_missing.count(key)) return nullptr;
  std::shared_ptr<Texture> tex;
  std::string why;
  if (_loader) {
    tex = _loader(key);
  } else if (_texturesFor) {
    // Keys stay inside the skeleton's folder, so a content file cannot point anywhere on disk.
    std::filesystem::path rel(key);
    bool inside = !rel.is_absolute() && !rel.has_root_name();
    for (const auto& part : rel)
      if (part == "..") inside = false;
    if (inside) {
      std::string path = (std::filesystem::path(_texturesFor->file).parent_path() / rel).string();
      tex = cache ? cache->Load(path, &why) : Texture::FromFile(path, &why);
    } else {
      why = "the key leaves the skeleton's folder";
    }
  }
  if (!tex) {
    _missing.insert(key);
    Log::Error("[Skeleton] texture \"" + key + "\" not found for " + (_texturesFor ? _texturesFor->file : std::string("?")) +
               (why.empty() ? "" : ": " + why));
    return nullptr;
  }
  return (_textures[key] = std::move(tex)).get();
}

void SkeletonRenderer::Draw(RenderContext& ctx) { DrawWith(ctx.batch, ctx.worldToPixel, &ctx.text, &ctx.textures); }

void SkeletonRenderer::Render(ShapeBatch& batch, const Camera2D& camera, TextRenderer* text) {
  DrawWith(batch, camera.WorldToPixelMatrix(), text, nullptr);
}

void SkeletonRenderer::DrawWith(ShapeBatch& batch, const Affine2D& worldToPixel, TextRenderer* text, TextureCache* cache) {
  // Cleared before the early return, so an object without a skeleton reports an empty list and a
  // count of 0.
  _list.Clear();
  _lastDrawn = 0;
  auto* anim = GetComponent<SkeletonAnimation>();
  if (!anim || !anim->Skeleton()) return;
  // Keys are relative to the skeleton's file, so the same key can mean another image once the data
  // changes. Holding the pointer keeps the old data alive, so new data can't turn up at its
  // address and pass for it.
  if (_texturesFor != anim->skeletonDataPtr()) {
    _texturesFor = anim->skeletonDataPtr();
    _textures.clear();
    _missing.clear();
  }
  // The object may have moved since the skeleton was posed (late updates, the camera rig).
  anim->UpdateWorldTransform();
  anim->Skeleton()->BuildDrawList(&_list, false);
  SkeletonDrawContext dc;
  dc.batch = &batch;
  dc.worldToPixel = worldToPixel;
  dc.text = text;
  dc.texture = [this, cache](const std::string& key) { return FindTexture(key, cache); };
  _lastDrawn = DrawSkeleton(_list, dc);
}

}  // namespace tt
