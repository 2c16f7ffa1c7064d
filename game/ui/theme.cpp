#include "game/ui/theme.h"

#include "engine/core/app.h"
#include "engine/render/display.h"
#include "engine/render/font_library.h"
#include "engine/ui/graphic.h"

namespace tt {

Gradient Theme::Vertical(Color top, Color bottom) { return Gradient::Linear({0, 0}, {0, 1}, top, bottom); }

void Theme::RegisterFonts(FontLibrary& fonts) {
  if (!fonts.HasFamily(DisplayFont)) {
    // Comfortaa's bold is round and friendly for titles; Quicksand is the readable body face.
    if (fonts.FindFile("Comfortaa-Bold.ttf").empty() ||
        !fonts.RegisterFamily(DisplayFont, "Comfortaa-Bold.ttf", "Comfortaa-Bold.ttf"))
      fonts.RegisterFamily(DisplayFont, "DejaVuSans-Bold.ttf", "DejaVuSans-Bold.ttf");
  }
  if (!fonts.HasFamily(TextFont)) {
    if (fonts.FindFile("Quicksand-Bold.ttf").empty() ||
        !fonts.RegisterFamily(TextFont, "Quicksand-Medium.ttf", "Quicksand-Bold.ttf"))
      fonts.RegisterFamily(TextFont, "DejaVuSans.ttf", "DejaVuSans-Bold.ttf");
  }
}

void Theme::EnsureFonts() {
  // Texts measure with one library and draw with the display's: both must know the families.
  RegisterFonts(UIFonts());
  if (App* app = App::TryCurrent())
    if (Display* d = Display::Find(*app); d && d->ok()) RegisterFonts(d->fonts());
}

}  // namespace tt
