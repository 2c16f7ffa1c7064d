// Every label of every screen fits its box in every language (best fit may shrink it; nothing
// may be cut off or run out of its box).
#include "engine/render/text_layout.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/localization/ui_localized_text.h"
#include "game/ui/theme.h"
#include "tests/game/screens/screens_fixture.h"

namespace tt {
namespace {

using ScreensTextTest = test::ScreensTest;

TEST_F(ScreensTextTest, EveryLabelFitsInEveryLanguage) {
  Theme::EnsureFonts();
  auto& f = ScreenFeatures::Current();
  f.shop = f.luckyWheel = f.randomGift = f.dopMode = true;
  f.openPremiumSelection = [] {};
  f.openDopSelection = [] {};
  LocalizedManager* languages = LocalizedManager::instance();
  ASSERT_NE(languages, nullptr);
  int checked = 0;
  for (const LocalizationCode& lang : languages->languages) {
    languages->LoadLocalized(lang.code);
    for (auto* label : canvas->GetComponentsInChildren<UILocalizedText>(true)) label->Refresh();
    for (int level : {3, 98}) {
      user().level = level;
      mainScreen->Refresh();
      for (Text* t : canvas->GetComponentsInChildren<Text>(true)) {
        auto* rt = dynamic_cast<RectTransform*>(t->transform());
        if (!rt || t->text.empty()) continue;
        const Vec2 box = rt->size();
        if (box.x <= 0 || box.y <= 0) continue;
        const TextLayout layout = LayoutText(UIFonts(), t->text, t->settings(), box);
        ++checked;
        EXPECT_TRUE(layout.fits) << lang.code << ": \"" << t->text << "\" at " << t->transform()->GetPath() << " ("
                                 << layout.width << " x " << layout.height << " in " << box.x << " x " << box.y
                                 << ")";
      }
    }
  }
  // Every screen's labels were looked at, in each language.
  EXPECT_GT(checked, 40 * int(languages->languages.size()));
}

}  // namespace
}  // namespace tt
