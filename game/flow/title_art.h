#pragma once
// The game's title art, shared by the splash and the loading screen: the name in the display face
// on a ribbon, with a few of the story props floating around it.
namespace tt {

class RectTransform;

struct TitleArt {
  // Builds the title centred `centreY` canvas units above the bottom of parent (a full screen).
  static RectTransform* Build(RectTransform& parent, float centreY);
};

}  // namespace tt
