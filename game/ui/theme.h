#pragma once
// The look of every screen: one palette, the type scale, corner radii and spacing, in canvas units
// of the 1080 × 1920 portrait reference. Screens take their values from here (through UIBuilder)
// so the whole game changes together.
#include <string>

#include "engine/core/math.h"
#include "engine/render/paint.h"

namespace tt {

class FontLibrary;

// A coloured surface with the darker edge drawn under it (buttons, badges).
struct Swatch {
  Color face;
  Color light;  // top of the face's gradient
  Color edge;   // the darker bottom edge
};

struct Theme {
  // ---- palette: a bright sky over a soft lilac, candy-coloured buttons, deep-purple ink
  static constexpr Color SkyTop = Color::FromRGBA8(0x7F, 0xD3, 0xFF);
  static constexpr Color SkyBottom = Color::FromRGBA8(0xC9, 0xA7, 0xFF);
  static constexpr Color Card = Color::FromRGBA8(0xFF, 0xFF, 0xFF);
  static constexpr Color CardTint = Color::FromRGBA8(0xF4, 0xEE, 0xFF);  // the bottom of a card's gradient
  static constexpr Color Well = Color::FromRGBA8(0xEC, 0xE6, 0xF7);      // sunk areas: tracks, inputs
  static constexpr Color Ink = Color::FromRGBA8(0x3A, 0x2E, 0x5C);
  static constexpr Color InkSoft = Color::FromRGBA8(0x7A, 0x6F, 0x99);
  static constexpr Color OnColor = Color::White();
  static constexpr Color TextShadow = Color(0.16f, 0.09f, 0.30f, 0.35f);
  static constexpr Color Shadow = Color(0.16f, 0.09f, 0.30f, 1.f);  // drawn in soft layers
  static constexpr Color Overlay = Color(0.10f, 0.06f, 0.20f, 0.55f);
  static constexpr Color Coin = Color::FromRGBA8(0xFF, 0xD2, 0x3F);

  static constexpr Swatch Green{Color::FromRGBA8(0x4C, 0xC9, 0x5E), Color::FromRGBA8(0x7D, 0xE3, 0x8A), Color::FromRGBA8(0x2B, 0x8F, 0x3C)};
  static constexpr Swatch Blue{Color::FromRGBA8(0x3D, 0xA9, 0xFC), Color::FromRGBA8(0x78, 0xC6, 0xFF), Color::FromRGBA8(0x1F, 0x73, 0xC2)};
  static constexpr Swatch Orange{Color::FromRGBA8(0xFF, 0x9F, 0x1C), Color::FromRGBA8(0xFF, 0xC2, 0x5C), Color::FromRGBA8(0xCC, 0x6F, 0x00)};
  static constexpr Swatch Red{Color::FromRGBA8(0xFF, 0x5C, 0x7A), Color::FromRGBA8(0xFF, 0x8F, 0xA5), Color::FromRGBA8(0xC4, 0x2E, 0x51)};
  static constexpr Swatch Purple{Color::FromRGBA8(0x8E, 0x63, 0xFF), Color::FromRGBA8(0xB2, 0x94, 0xFF), Color::FromRGBA8(0x5E, 0x3B, 0xC9)};
  static constexpr Swatch Grey{Color::FromRGBA8(0xB8, 0xB0, 0xCC), Color::FromRGBA8(0xD3, 0xCD, 0xE2), Color::FromRGBA8(0x85, 0x7C, 0x9E)};
  static constexpr Swatch Yellow{Color::FromRGBA8(0xFF, 0xC9, 0x2E), Color::FromRGBA8(0xFF, 0xE0, 0x7A), Color::FromRGBA8(0xD6, 0x93, 0x00)};

  // ---- type: a rounded display face for titles, a rounded text face for everything else
  static constexpr const char* DisplayFont = "ThemeDisplay";
  static constexpr const char* TextFont = "ThemeText";
  static constexpr int FontHero = 96;
  static constexpr int FontTitle = 68;
  static constexpr int FontHeading = 54;
  static constexpr int FontButton = 50;
  static constexpr int FontBody = 42;
  static constexpr int FontCaption = 34;
  static constexpr int FontSmall = 28;

  // ---- shapes
  static constexpr float RadiusCard = 56;
  static constexpr float RadiusPanel = 40;
  static constexpr float RadiusChip = 24;
  static constexpr float ButtonEdge = 12;  // depth of a button's darker bottom edge
  static constexpr float ButtonHeightLarge = 150;
  static constexpr float ButtonHeight = 124;
  static constexpr float ButtonHeightSmall = 96;

  // ---- spacing
  static constexpr float SpaceXS = 8;
  static constexpr float SpaceS = 16;
  static constexpr float SpaceM = 24;
  static constexpr float SpaceL = 40;
  static constexpr float SpaceXL = 64;
  static constexpr float ScreenMargin = 60;

  // A top-to-bottom gradient in an image's normalised space.
  static Gradient Vertical(Color top, Color bottom);
  // Registers the theme's font families with a library (once); falls back to the default sans
  // when the rounded faces are not installed.
  static void RegisterFonts(FontLibrary& fonts);
  // The same for the fonts the UI draws with now.
  static void EnsureFonts();
};

}  // namespace tt
