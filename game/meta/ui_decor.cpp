/*
 * Shows the player's room as flat UI images inside a popup card. Create builds the images in
 * drawing order but stores them by kind; Apply then fills one image, sizes it and asks Spot for
 * its position. Catalog changes are followed only while the panel is enabled, and OnEnable applies
 * the current items again to catch up on what it missed. The subscription to the data load is
 * different: it is made once and lasts until OnDestroy.
 */
#include "game/meta/ui_decor.h"

#include "engine/core/game_object.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_mask_2d.h"
#include "engine/ui/rect_transform.h"
#include "game/meta/meta_kit.h"
#include "game/meta/room_decor_manager.h"
#include "game/ui/ui_builder.h"

namespace tt {

namespace {

constexpr Vec2 kRoomSize{540, 830};
// Where the configured wall and floor meet: 415 - 560 and -415 + 270 both give -145.
constexpr float kFloorTop = -145;

struct Slot {
  const char* name;
  Vec2 size;  // the configured size (kept by the wall and the floor)
};
// Looked up by DecorKind value, so the rows follow the enum and not the drawing order. Wall and
// floor heights add up to the room's 830; changing one alone opens a gap or an overlap.
constexpr std::array<Slot, 8> kSlots{{{"Wall", {540, 560}},
                                      {"Window", {200, 230}},
                                      {"Floor", {540, 270}},
                                      {"Ceilling", {540, 130}},
                                      {"Carpet", {360, 120}},
                                      {"Chair", {160, 190}},
                                      {"Table", {210, 160}},
                                      {"Lamp", {110, 260}}}};
// Drawn back to front in this order.
constexpr std::array<DecorKind, 8> kDrawOrder{DecorKind::Wall,  DecorKind::Floor, DecorKind::Ceilling,
                                              DecorKind::Window, DecorKind::Carpet, DecorKind::Lamp,
                                              DecorKind::Table, DecorKind::Chair};

// Where a picture of kind sits in the room rect (its centre from the rect's centre), by its size.
Vec2 Spot(DecorKind kind, Vec2 size, bool hangs) {
  // The rect's centre is the origin, so the edges lie at 415 and -415.
  const float top = kRoomSize.y / 2, bottom = -kRoomSize.y / 2;
  switch (kind) {
    case DecorKind::Wall: return {0, top - size.y / 2};
    case DecorKind::Floor: return {0, bottom + size.y / 2};
    case DecorKind::Ceilling: return {0, top - size.y / 2};
    case DecorKind::Window: return {-120, 140};
    case DecorKind::Carpet: return {0, -300};
    // Table and chair are placed by their feet, at -250 and -230, so pictures of different heights
    // stand on the same line.
    case DecorKind::Table: return {-130, -250 + size.y / 2};
    case DecorKind::Chair: return {150, -230 + size.y / 2};
    // A hanging lamp has its top 130 below the room's top, at 285; a standing one has its foot at
    // -195, a little below the floor's upper edge.
    case DecorKind::Lamp: return hangs ? Vec2{70, top - 130 - size.y / 2} : Vec2{225, kFloorTop - 50 + size.y / 2};
  }
  return {};
}

}  // namespace

UIDecor* UIDecor::Create(Transform& canvas) {
  UIAnimation* anim = meta_kit::PopupPanel("Decor", canvas);
  Transform* root = anim->transform();
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();
  RectTransform* card = UIBuilder::Card("Card", root, {kRoomSize.x + 60, kRoomSize.y + 220});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", card, {500, 90});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -30});
  meta_kit::Localize(UIBuilder::Label("Text", titleRt, "", Theme::FontHeading, Theme::Ink, TextAnchor::MiddleCenter,
                                      true, Theme::DisplayFont),
                     "base_MyRoom");
  Button* close = UIBuilder::RoundButton("BtnClose", card, "✕", Theme::Red, Theme::ButtonHeightSmall);
  UIBuilder::Place(close->rectTransform(), {1, 1}, {0.5f, 0.5f}, {-30, -30});
  RectTransform* room = UIBuilder::CreateRect("Room", card, kRoomSize);
  UIBuilder::Place(room, {0.5f, 0}, {0.5f, 0}, {0, 30});
  // Clips pictures that reach past the room's rect, since most take their size from their texture.
  room->gameObject()->AddComponent<RectMask2D>();

  auto* decor = anim->gameObject()->AddComponent<UIDecor>();
  decor->anim = anim;
  // Later siblings draw on top, so the creation order is the depth order; the array slot still
  // comes from the kind.
  for (DecorKind kind : kDrawOrder) {
    const Slot& slot = kSlots[static_cast<int>(kind)];
    Image* img = UIBuilder::RoundedImage(slot.name, room, slot.size, Color::White(), 0);
    img->raycastTarget = false;
    decor->images[static_cast<int>(kind)] = img;
  }
  close->onClick.AddListener(decor, [decor] { decor->Hide(); });
  return decor;
}

void UIDecor::Show() {
  if (anim) anim->Show();
}

void UIDecor::Hide() {
  if (anim) anim->Hide();
}

void UIDecor::OnEnable() {
  // OnEnable runs at each opening, and without this flag every one would add another load handler.
  if (!_loadedSubscribed) {
    // The data is loaded once per run; this stays for the panel's life.
    DataManager::OnLoaded().Subscribe(this, [this](GameData*) { ApplyAll(); });
    _loadedSubscribed = true;
  }
  for (DecorKind kind : kDecorKinds)
    VisitItemType(kind, [this, kind](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      BaseAsset<T>::OnChanged().Subscribe(this, [this, kind](T* item, std::vector<T*>) { Apply(kind, item); });
    });
  // Shown after the data has loaded, the panel starts from the current items.
  if (DataManager::UserData()) ApplyAll();
}

void UIDecor::OnDisable() {
  for (DecorKind kind : kDecorKinds)
    VisitItemType(kind, [this](auto* typeTag) {
      using T = std::remove_pointer_t<decltype(typeTag)>;
      BaseAsset<T>::OnChanged().UnsubscribeAll(this);
    });
}

// The load handler captures this panel, so it must not outlive it. The catalog handlers are
// already dropped in OnDisable.
void UIDecor::OnDestroy() { DataManager::OnLoaded().UnsubscribeAll(this); }

void UIDecor::ApplyAll() {
  for (DecorKind kind : kDecorKinds) Apply(kind, decor::Current(kind));
}

void UIDecor::Apply(DecorKind kind, ItemData* item) {
  Image* img = image(kind);
  if (!img) return;
  std::shared_ptr<Sprite> sprite = item ? RoomDecorManager::RoomSprite(*item) : nullptr;
  img->sprite = sprite;
  // An image without a sprite could still draw its plain shape, so an empty slot is made fully
  // transparent.
  img->color = sprite ? Color::White() : Color::Clear();
  auto* rt = static_cast<RectTransform*>(img->transform());
  // Stays in force for wall and floor, and for a slot that has no picture.
  Vec2 size = kSlots[static_cast<int>(kind)].size;
  // Wall and floor fill their configured places; the rest show at half their pixel size.
  if (sprite && kind != DecorKind::Wall && kind != DecorKind::Floor && sprite->texture())
    size = {sprite->texture()->width() * 0.5f, sprite->texture()->height() * 0.5f};
  rt->SetSizeDelta(size);
  // Comes after the size is settled, because Spot works from it: a 300 by 400 pixel table shows at
  // 150 by 200 and its centre goes to -250 + 100 = -150.
  rt->SetAnchoredPosition(Spot(kind, size, kind == DecorKind::Lamp && sprite && RoomDecorManager::LampHangs(*sprite)));
}

}  // namespace tt
