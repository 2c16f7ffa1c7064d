/*
 * Lays out the card that the level lists share and paints their numbered cells. BuildGridCard
 * returns the parts a list goes on to fill, Templates gives the pool's originals a hidden home,
 * and PaintLevelCell sets a cell's look from its place relative to the frontier.
 */
#include "game/screens/level_grid.h"

#include <string>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/screens/screen_kit.h"
#include "game/ui/ui_builder.h"

namespace tt::level_grid {

GridCard BuildGridCard(Transform* root, const std::string& titleKey, const char* gridName, const GridLook& look) {
  GridCard out;
  // Created before the card so that it lies behind it; the zero size gives way to the stretch over
  // root.
  Image* dim = UIBuilder::RoundedImage("Dim", root, {0, 0}, Theme::Overlay, 0);
  static_cast<RectTransform*>(dim->transform())->Stretch();
  out.card = UIBuilder::Card("Card", root, {960, 1640});
  UIBuilder::Place(out.card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0});
  RectTransform* titleRt = UIBuilder::CreateRect("Title", out.card, {860, 110});
  UIBuilder::Place(titleRt, {0.5f, 1}, {0.5f, 1}, {0, -40});
  out.title = UIBuilder::Label("Text", titleRt, "", Theme::FontTitle, Theme::Ink, TextAnchor::MiddleCenter, true,
                               Theme::DisplayFont);
  // With an empty key the title stays blank, and the caller can write it through out.title.
  if (!titleKey.empty()) screen_kit::Localize(out.title, titleKey);

  out.grid = UIBuilder::CreateRect(gridName, out.card, look.size);
  // The title ends 40 + 110 = 150 below the card's top, so the grid starts 20 under it.
  UIBuilder::Place(out.grid, {0.5f, 1}, {0.5f, 1}, {0, -170});
  auto* grid = out.grid->gameObject()->AddComponent<GridLayoutGroup>();
  grid->cellSize = look.cell;
  grid->spacing = look.spacing;
  grid->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  grid->constraintCount = look.columns;
  grid->childAlignment = TextAnchor::UpperCenter;

  out.back = screen_kit::Pill("BtnBack", out.card, "base_Back", Theme::Orange, {500, Theme::ButtonHeight});
  UIBuilder::Place(out.back->rectTransform(), {0.5f, 0}, {0.5f, 0}, {0, 50});
  return out;
}

Transform* Templates(Transform* root) {
  RectTransform* templates = UIBuilder::CreateRect("Templates", root, {0, 0});
  templates->gameObject()->SetActive(false);
  return templates;
}

void PaintLevelCell(Transform* cell, Text* text, Image* face, int index, int frontier) {
  // Index counts from 0 and the label from 1. With frontier 4, index 3 shows "4" as played, index
  // 4 shows "5" as current, and index 5 is blank, grey and locked. Each part is set either way, so
  // a reused cell keeps nothing old.
  if (text) text->text = index <= frontier ? std::to_string(index + 1) : std::string();
  if (face)
    face->color = index < frontier ? kUnlockedLook : index == frontier ? kCurrentLook : kLockedLook;
  if (Transform* lock = cell->Find("Lock")) lock->gameObject()->SetActive(index > frontier);
}

}  // namespace tt::level_grid
