#pragma once
// The first thing the player sees: the title art over the sky, with a turning ring below it while
// the game starts. Shown as soon as it is built and hidden once the main screen is up.
//
// Object path (under the canvas given to Create): Splash
namespace tt {

class Transform;
class UIAnimation;

struct SplashScreen {
  static UIAnimation* Create(Transform& canvas);
};

}  // namespace tt
