#pragma once
// Small pieces the shop and the wheel share: a screen's root panel, localised labels, art
// pictures and pill buttons in the theme.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "game/ui/theme.h"
#include "game/ui/ui_animation.h"

namespace tt {

class Button;
class Image;
class Sprite;
class Text;
class Transform;

namespace meta_kit {

// A full-screen popup panel under canvas, inactive until shown.
UIAnimation* PopupPanel(const std::string& name, Transform& canvas);
Text* Localize(Text* text, const std::string& key);
// A picture of the generated art; null when it is not there.
std::shared_ptr<Sprite> Art(const std::string& key);
// An image of an art picture, sized, under parent; a tinted disc when the art is missing.
Image* Icon(const std::string& name, Transform* parent, const std::string& key, Vec2 size);
Button* Pill(const std::string& name, Transform* parent, const std::string& key, const Swatch& swatch, Vec2 size);
void SetShown(Component* widget, bool shown);

}  // namespace meta_kit
}  // namespace tt
