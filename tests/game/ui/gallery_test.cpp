/*
 * Plays the gallery scene for a little more than one round, frame by frame, and collects in sets
 * every toast type and panel status it sees. The checks afterwards only count distinct values, so
 * the order and length of the phases do not matter.
 */
#include <gtest/gtest.h>

#include <set>

#include "game/devtools/gallery.h"
#include "game/ui/popup_mes.h"
#include "game/ui/ui_manager.h"
#include "game/ui/ui_toast.h"
#include "tests/game/ui/ui_fixture.h"

namespace tt {
namespace {

using GalleryTest = test::UIFixture;

TEST_F(GalleryTest, OneRoundShowsEveryToastThePopupAndTheScreenGoingAndComingBack) {
  app.scenes().AddToBuildList("Gallery", [](Scene&) { BuildGallery(); });
  app.scenes().LoadScene(0);
  std::set<ToastType> toasts;
  std::set<UIAnimStatus> popup, screen;
  bool overlaySeen = false;
  // Takes 60 frames for each unit of kRound and 90 more, because the screen must be back at IsShow
  // when the loop ends.
  for (int f = 0; f < static_cast<int>(GalleryDirector::kRound * 60) + 90; ++f) {
    app.Step();
    if (UIToast::Status() == UIAnimStatus::IsShow) toasts.insert(UIToast::toastType());
    if (UIToast::instance()->deActive->activeSelf()) overlaySeen = true;
    popup.insert(PopupMes::Status());
    if (UIManager::CurScreen()) screen.insert(UIManager::CurScreen()->Status());
  }
  EXPECT_EQ(toasts.size(), 4u);
  EXPECT_TRUE(overlaySeen);
  EXPECT_EQ(popup.size(), 4u);   // every status of the popup's panel
  EXPECT_EQ(screen.size(), 4u);  // the screen slid out and in again
  EXPECT_EQ(UIManager::CurScreen()->Status(), UIAnimStatus::IsShow);
  EXPECT_FALSE(Logged("[UIAnimation]"));  // no panel failed
  EXPECT_EQ(app.logger().errorCount(), 0u);
}

}  // namespace
}  // namespace tt
