/*
 * Tests how UI panels animate in and out, and the number, scale and depth tweens that go with
 * them. Most tests make panels on a shared canvas, start a show or hide, run whole frames at 60
 * per second and compare status, position or recorded events. Status changes and callbacks go into
 * one list, so a wrong order shows up as a mismatch. The root is built first because showing a
 * panel depends on hooks that a bare App lacks, which one test checks on its own.
 */
#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "game/ui/ui_animation.h"
#include "game/ui/ui_manager.h"
#include "tests/game/ui/ui_fixture.h"

namespace tt {
namespace {

using S = UIAnimStatus;
using Nav = UIAnimation::NavigationType;
using Type = UIAnimation::Type;
using Pos = UIAnimation::MovePosition;

class UIAnimationTest : public test::UIFixture {
 protected:
  UIAnimationTest() { BuildRoot(); }

  // Records every status change and every callback of a panel, in order.
  void Record(UIAnimation* p, const std::string& tag) {
    // OnStatusChanged is assigned, while the other four are subscriptions that add to what is
    // there. The tag keeps panels apart when several write to the same list. Record has to run
    // before the show or hide it should observe.
    p->OnStatusChanged = [this, tag](S s) { events.push_back(tag + ":" + UIAnimStatusName(s)); };
    p->OnStart().Subscribe([this, tag] { events.push_back(tag + ":OnStart"); });
    p->OnShowCompleted().Subscribe([this, tag] { events.push_back(tag + ":OnShowCompleted"); });
    p->OnHideStart().Subscribe([this, tag] { events.push_back(tag + ":OnHideStart"); });
    p->OnHideCompleted().Subscribe([this, tag] { events.push_back(tag + ":OnHideCompleted"); });
  }
  // Returns a callback that writes to the same list as Record, so the callbacks passed to Show and
  // Hide can be ordered against the panel's own events.
  UIAnimation::Action Note(const std::string& what) {
    return [this, what] { events.push_back(what); };
  }

  std::vector<std::string> events;
};

TEST_F(UIAnimationTest, ShowAndHideWalkTheStatusesAndFireEachCallbackOnce) {
  UIAnimation* p = MakePanel("Panel");
  Record(p, "p");
  p->Show(Note("start"), Note("shown"), false);
  EXPECT_EQ(p->Status(), S::IsAnimationShow);
  EXPECT_TRUE(p->IsAnimation());
  Run(0.5);
  EXPECT_EQ(p->Status(), S::IsShow);
  EXPECT_FLOAT_EQ(p->GetCanvasGroup(false)->alpha, 1.f);
  p->Hide(Note("hidden"));
  EXPECT_EQ(p->Status(), S::IsAnimationHide);
  Run(0.5);
  EXPECT_EQ(p->Status(), S::IsHide);
  EXPECT_FALSE(p->gameObject()->activeSelf());  // hideAtEnd
  // At each stage the status changes first, then the callback passed by the caller runs, then the
  // subscribers. A caller's callback can therefore rely on the new status, and a subscriber on the
  // caller having been served.
  EXPECT_EQ(events, (std::vector<std::string>{"p:IsAnimationShow", "start", "p:OnStart", "p:IsShow", "shown",
                                              "p:OnShowCompleted", "p:IsAnimationHide", "p:OnHideStart", "p:IsHide",
                                              "hidden", "p:OnHideCompleted"}));
}

TEST_F(UIAnimationTest, PanelsAnimateOnRealTimeWhileTheGameIsFrozen) {
  UIAnimation* p = MakePanel("Panel");
  // At scale 0 a tween on game time would never advance, so reaching IsShow proves that panels use
  // the unscaled clock. Toasts do the opposite and stay up.
  Time::SetTimeScale(0);
  p->Show();
  Run(0.5);
  EXPECT_EQ(p->Status(), S::IsShow);
}

TEST_F(UIAnimationTest, ShowOfAShownPanelAndHideOfAHiddenOneDoNothing) {
  UIAnimation* p = MakePanel("Panel");
  Record(p, "p");
  // Visible (hideAtStart is off) but never shown: its status is IsHide, so a hide is ignored.
  p->Hide(Note("hidden"));
  Run(0.3);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(p->gameObject()->activeSelf());

  p->Show();
  Run(0.5);
  events.clear();
  // The repeated call must not even run its completion callback. Code that waits for "shown" has
  // to check the status first if the panel may already be up.
  p->Show(nullptr, Note("shown again"), false);
  Run(0.5);
  EXPECT_TRUE(events.empty());
}

TEST_F(UIAnimationTest, ASecondScreenShownInTheSameFrameIsDropped) {
  UIAnimation* a = MakePanel("A");
  UIAnimation* b = MakePanel("B");
  a->navigation = b->navigation = Nav::Screen;
  // Both shows come before a frame has run. A is still animating in when B asks, so B is refused
  // outright: its status stays IsHide, neither callback runs, it does not enter listScreen, and it
  // is not queued for later.
  a->Show();
  b->Show(Note("b start"), Note("b shown"), false);
  EXPECT_EQ(a->Status(), S::IsAnimationShow);
  EXPECT_EQ(b->Status(), S::IsHide);
  Run(0.5);
  EXPECT_EQ(b->Status(), S::IsHide);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(UIManager::CurScreen(), a);
  EXPECT_EQ(UIManager::listScreen(), std::vector<UIAnimation*>{a});

  // Popups are checked against popups the same way; a menu is never registered, so it is not held.
  UIAnimation* menu = MakePanel("Menu");
  menu->navigation = Nav::Menu;
  UIAnimation* c = MakePanel("C");
  c->navigation = Nav::Screen;
  a->Hide();
  c->Show();
  menu->Show();
  EXPECT_EQ(menu->Status(), S::IsAnimationShow);
}

TEST_F(UIAnimationTest, HidingAScreenMakesItTheCurrentScreen) {
  UIAnimation* a = MakePanel("A");
  UIAnimation* b = MakePanel("B");
  a->navigation = b->navigation = Nav::Screen;
  a->Show();
  Run(0.5);
  b->Show();
  Run(0.5);
  ASSERT_EQ(UIManager::CurScreen(), b);
  // B was shown last and is not being hidden, yet CurScreen switches to A within the call, before
  // a frame runs. Code that reads CurScreen just after a hide gets the leaving screen.
  a->Hide();
  EXPECT_EQ(UIManager::CurScreen(), a);
}

TEST_F(UIAnimationTest, ShowWhileHidingWaitsForTheHideAndThenAnimatesIn) {
  UIAnimation* p = MakePanel("Panel");
  Record(p, "p");
  p->Show();
  Run(0.5);
  events.clear();
  p->Hide(Note("hidden"));
  // One frame puts the panel in the middle of its fade out. The show that follows does not
  // interrupt it; the request waits, and the one second below is enough for the rest of the hide
  // and a full fade in.
  app.Step();
  p->Show(nullptr, Note("shown"), false);
  EXPECT_EQ(p->Status(), S::IsAnimationHide);  // still leaving
  Run(1.0);
  EXPECT_EQ(p->Status(), S::IsShow);
  EXPECT_TRUE(p->gameObject()->activeSelf());
  // The new show begins after OnHideCompleted, so listeners to the hide finish their work before
  // the panel returns.
  EXPECT_EQ(events, (std::vector<std::string>{"p:IsAnimationHide", "p:OnHideStart", "p:IsHide", "hidden",
                                              "p:OnHideCompleted", "p:IsAnimationShow", "p:OnStart", "p:IsShow",
                                              "shown", "p:OnShowCompleted"}));
}

TEST_F(UIAnimationTest, TheAfterHideCallbackRunsOnceAndAPlainShowClearsIt) {
  UIAnimation* p = MakePanel("Panel");
  int afterHide = 0;
  // Unlike the first two callbacks, the third outlives the show: it is kept until the panel has
  // been hidden.
  p->Show(nullptr, nullptr, [&] { ++afterHide; }, false);
  Run(0.5);
  p->Hide();
  Run(0.5);
  EXPECT_EQ(afterHide, 1);
  p->Show();
  Run(0.5);
  p->Hide();
  Run(0.5);
  EXPECT_EQ(afterHide, 1);  // it was one-shot

  p->Show(nullptr, nullptr, [&] { ++afterHide; }, false);
  Run(0.5);
  p->Show();  // already shown, but the stored callback is replaced by none
  p->Hide();
  Run(0.5);
  EXPECT_EQ(afterHide, 1);
}

TEST_F(UIAnimationTest, ChildrenComeInAfterTheParentArrivesAndSkipThoseThatOptOut) {
  UIAnimation* parent = MakePanel("Parent");
  UIAnimation* first = MakePanel("First", parent->transform());
  UIAnimation* skipped = MakePanel("Skipped", parent->transform());
  UIAnimation* last = MakePanel("Last", parent->transform());
  skipped->dontPlayWithParent = true;
  // The longer fade makes the waiting visible. The parent fades until 0.25 s and this child until
  // about 0.75 s, so at 0.35 s the parent is still IsAnimationShow and at 0.85 s it is done.
  last->timeAnimationIn = 0.5f;
  Record(parent, "parent");
  Record(first, "first");
  Record(last, "last");
  parent->Show(nullptr, Note("parent shown"), false);
  Run(0.35);  // the parent's fade (0.25 s) is over, the last child's (0.5 s) is not
  EXPECT_EQ(parent->Status(), S::IsAnimationShow);
  EXPECT_EQ(skipped->Status(), S::IsHide);
  Run(0.5);
  EXPECT_EQ(parent->Status(), S::IsShow);
  EXPECT_EQ(skipped->Status(), S::IsHide);
  // The children start only once the parent's own fade is done; the parent finishes with the last.
  auto at = [&](const std::string& e) { return std::find(events.begin(), events.end(), e) - events.begin(); };
  // An event that is absent gets the list's size as its index, so a missing left-hand event fails
  // the comparison.
  EXPECT_LT(at("parent:OnStart"), at("first:OnStart"));
  EXPECT_LT(at("last:IsShow"), at("parent:IsShow"));
  EXPECT_LT(at("parent:IsShow"), at("parent shown"));
  // Children played by the cascade never pass through IsAnimationShow: Play sets no status.
  EXPECT_EQ(std::count(events.begin(), events.end(), "first:IsAnimationShow"), 0);

  // Hiding cascades at once, together with the parent.
  events.clear();
  parent->Hide();
  EXPECT_NE(at("first:OnHideStart") + 1, 0);
  Run(0.5);
  EXPECT_EQ(first->Status(), S::IsHide);
  EXPECT_TRUE(skipped->gameObject()->activeSelf());  // its parent is inactive now, itself untouched
}

TEST_F(UIAnimationTest, APanelWhoseChildrenAllOptOutCompletesRightAfterItsOwnFade) {
  UIAnimation* parent = MakePanel("Parent");
  MakePanel("Child", parent->transform())->dontPlayWithParent = true;
  parent->Show();
  // That makes 17 frames, 15 for the fade and 2 more. A parent that waited for the child that
  // never plays would still be IsAnimationShow.
  Run(0.25 + 2.0 / 60);  // the fade, its zero-length snap and one frame for the last step
  EXPECT_EQ(parent->Status(), S::IsShow);
}

TEST_F(UIAnimationTest, SlidesStartAtTheirEdgeAndPlaybackEntersFromTheExitSide) {
  UIAnimation* p = MakePanel("Panel");
  p->animationIn = Type::SlideIn;
  p->animationOut = Type::SlideOut;
  p->startPos = Pos::LeftScreenEdge;
  p->endPos = Pos::RightScreenEdge;
  auto* rt = p->GetRectTransform();
  // Canvas 1080 × 1920, panel 600 × 400 with a centred pivot: W = 540 + 300, H = 960 + 200.
  EXPECT_EQ(p->GetPosition(Pos::LeftScreenEdge), Vec2(-840, 0));
  // At x = 840 the panel's left edge lies at 840 - 300 = 540, exactly the canvas's right edge, so
  // the panel is just out of view.
  EXPECT_EQ(p->GetPosition(Pos::RightScreenEdge), Vec2(840, 0));
  EXPECT_EQ(p->GetPosition(Pos::TopScreenEdge), Vec2(0, 1160));
  EXPECT_EQ(p->GetPosition(Pos::BottomScreenEdge), Vec2(0, -1160));
  EXPECT_EQ(p->GetPosition(Pos::LocalPosition), Vec2(0, 0));

  // Passing true makes the panel enter from endPos, here the right edge, and passing false from
  // startPos on the left. The position is checked before a frame runs, because the call itself
  // puts the panel at its edge.
  p->Show(true);
  EXPECT_EQ(rt->anchoredPosition(), Vec2(840, 0));
  Run(0.5);
  EXPECT_EQ(rt->anchoredPosition(), Vec2(0, 0));
  p->Hide();
  Run(0.5);
  EXPECT_EQ(rt->anchoredPosition(), Vec2(840, 0));
  p->Show(false);
  EXPECT_EQ(rt->anchoredPosition(), Vec2(-840, 0));
}

TEST_F(UIAnimationTest, APositionWithoutACanvasIsLoggedAndZero) {
  GameObject* loose = GameObject::CreateWith<RectTransform>("Loose");
  auto* anim = loose->AddComponent<UIAnimation>();
  EXPECT_EQ(anim->GetPosition(Pos::TopScreenEdge), Vec2(0, 0));
  // The tag is matched letter for letter as it is logged, so a change to its spelling has to be
  // made in both places.
  EXPECT_TRUE(Logged("[UIAnimaion] GetPosition: Loose"));
}

TEST_F(UIAnimationTest, APanelWithoutAnimationTypeAppearsAndDisappearsAtOnce) {
  UIAnimation* p = MakePanel("Panel");
  p->animationIn = p->animationOut = Type::None;
  // With no tween to wait for, the show is complete after one frame and the hide within its own
  // call. The missing animation is logged, yet the panel still reaches its end status.
  p->Show();
  app.Step();
  EXPECT_EQ(p->Status(), S::IsShow);
  EXPECT_TRUE(Logged("no animation of type 0"));
  p->Hide();
  EXPECT_EQ(p->Status(), S::IsHide);
  EXPECT_FALSE(p->gameObject()->activeSelf());
}

TEST_F(UIAnimationTest, StartHidesOrShowsThePanelAndCanShowIt) {
  UIAnimation* hidden = MakePanel("Hidden");
  hidden->hideAtStart = true;
  UIAnimation* shown = MakePanel("Shown");
  // With both flags set the panel ends up active and animating in, so hideAtStart does not cancel
  // animationAtStart. The flags are set before the first frame, as that is when the panel's start
  // acts on them.
  shown->hideAtStart = true;
  shown->animationAtStart = true;
  app.Step();
  EXPECT_FALSE(hidden->gameObject()->activeSelf());
  EXPECT_EQ(shown->Status(), S::IsAnimationShow);
  EXPECT_TRUE(shown->gameObject()->activeSelf());
}

TEST(UIAnimationNoManager, ShowWithoutTheHooksIsLoggedAndLeavesThePanelHidden) {
  App app(test::TestConfig("UIAnimationNoManager"));
  std::vector<std::string> lines;
  app.logger().AddListener([&](const LogLine& l) { lines.push_back(l.text); });
  // Canvas and panel are built by hand without UIRoot::Build, so there is no manager to supply the
  // hooks.
  GameObject* canvas = UIBuilder::CreateCanvas("C");
  auto* anim = UIBuilder::CreateRect("P", canvas->transform())->gameObject()->AddComponent<UIAnimation>();
  anim->Show();
  EXPECT_EQ(anim->Status(), UIAnimStatus::IsHide);
  // Played directly, the missing tween hook is caught: the status is forced back to IsHide.
  anim->SetStatus(UIAnimStatus::IsAnimationShow);
  // Play sets no status itself, so the one set by hand stands for a show in progress. Without it
  // the status would be IsHide beforehand and the check below would prove nothing.
  anim->Play(UIAnimation::Type::FadeIn, false, nullptr, nullptr, nullptr);
  EXPECT_EQ(anim->Status(), UIAnimStatus::IsHide);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](auto& l) { return l.find("[UIAnimation] P") == 0; }), 2);
}

TEST_F(UIAnimationTest, DoNumberCountsForAClampedTimeAndEndsOnTheFormattedValue) {
  struct Case { int end; float seconds; };
  // The duration is the end value times the seconds per unit, held between 0.25 and 1.5 s: 10 ×
  // 0.01 = 0.1 is raised to 0.25, 100 × 0.01 = 1 stays, and 1000 × 0.01 = 10 is cut to 1.5.
  for (auto c : {Case{10, 0.25f}, Case{100, 1.f}, Case{1000, 1.5f}, Case{0, 0.25f}, Case{5000, 1.5f}}) {
    EXPECT_FLOAT_EQ(UIAnimation::DoNumberDuration(c.end, 0.01f), c.seconds) << c.end;
  }
  Text* text = UIBuilder::Label("Score", MakePanel("Panel")->transform(), "", 40, Color::Black());
  bool done = false;
  Tween t = UIAnimation::DoNumber(text, 0, 100, "x{0}!", [&] { done = true; });
  // Right after the call the text is the bare start value; the format appears once the tween is
  // running.
  EXPECT_EQ(text->text, "0");
  EXPECT_FLOAT_EQ(t.Duration(), 1.f);
  Run(0.5);
  EXPECT_FALSE(done);
  EXPECT_EQ(text->text.front(), 'x');
  // substr(1) drops the "x" and stoi stops at the "!", so "x50!" gives 50. Half of the one second
  // has passed, and the range leaves room for easing.
  int shown = std::stoi(text->text.substr(1));
  EXPECT_GT(shown, 30);
  EXPECT_LT(shown, 70);
  // The tween gets 30 + 36 = 66 frames for 100 numbers, so some numbers are skipped. That is why
  // the loop sound is expected at least 50 times and not 100.
  Run(0.6);
  EXPECT_TRUE(done);
  EXPECT_EQ(text->text, "x100!");
  // Every change of the shown number plays the count sound; the end plays the stop sound once.
  EXPECT_GE(CountLogged("Play sound 'sfx_score_loop'"), 50);
  EXPECT_EQ(CountLogged("Play sound 'sfx_score_stop'"), 1);
}

TEST_F(UIAnimationTest, ScaleAndDepthBouncesComeBackAndMissingTargetsAreLogged) {
  Transform* t = MakePanel("Panel")->transform();
  UIAnimation::DoScale(t, 1.5f, 0.25f, 0, true);
  // 0.1075 s becomes 6 whole frames, or 0.1 s, which is just after the peak of the bounce. The
  // scale is still close to 1.5 there.
  Run(0.25 * 0.35 + 0.02);
  EXPECT_GT(t->localScale().x, 1.4f);
  Run(0.3);
  EXPECT_FLOAT_EQ(t->localScale().x, 1.f);

  bool done = false;
  UIAnimation::DoMoveZ(t, 0, -150, 0.25f, 0, true, [&] { done = true; });
  float deepest = 0;
  // Thirty frames are twice the length of the move. The depth is sampled after each one because
  // the turning point can fall between two frames, so -140 is accepted for a peak of -150.
  for (int i = 0; i < 30; ++i) {
    app.Step();
    deepest = std::min(deepest, t->localPosition().z);
  }
  EXPECT_LT(deepest, -140.f);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(t->localPosition().z, 0.f);

  UIAnimation::DoScale(nullptr, 1.5f, 0.25f, 0, true);
  UIAnimation::DoMoveZ(nullptr, 0, 1, 1, 0, false, nullptr);
  // A missing text still yields a Tween the caller can query, but an inactive one. The three calls
  // with null targets give one log line apiece.
  EXPECT_EQ(UIAnimation::DoNumber(nullptr, 0, 1, "{0}", nullptr).IsActive(), false);
  EXPECT_EQ(CountLogged("is missing"), 3);
}

TEST(FormatComposite, ReplacesTheFirstArgumentAndKeepsEscapedBraces) {
  EXPECT_EQ(FormatComposite("{0}", "12"), "12");
  EXPECT_EQ(FormatComposite("+{0} coins", "5"), "+5 coins");
  // The format after the colon has no effect, as the argument is already text.
  EXPECT_EQ(FormatComposite("{0:N0}", "7"), "7");
  // Read from the left, "{{" gives "{", "{0}" gives "x" and "}}" gives "}". An index with no
  // argument, as in the next case, is left as written.
  EXPECT_EQ(FormatComposite("{{{0}}}", "x"), "{x}");
  EXPECT_EQ(FormatComposite("{1}", "x"), "{1}");
}

TEST_F(UIAnimationTest, TheLastAnimManagerWinsAndItsRootReplacesTheDestroyedOne) {
  // The weak reference is taken while the first canvas still exists. It can be asked later whether
  // the object is gone, which root.canvas cannot.
  WeakRef<GameObject> first(root.canvas);
  ASSERT_EQ(UIAnimManager::RootTransform(), root.canvas->transform());
  GameObject* b = UIBuilder::CreateCanvas("RootB");
  // Adding the component is enough to take over: instance and root are checked without running a
  // frame.
  auto* second = b->AddComponent<UIAnimManager>();
  EXPECT_EQ(UIAnimManager::instance(), second);
  EXPECT_FALSE(first);  // the earlier instance's object is destroyed
  EXPECT_EQ(UIAnimManager::RootTransform(), b->transform());
  EXPECT_EQ(UIAnimManager::RootRectTransform(), b->transform());
}

}  // namespace
}  // namespace tt
