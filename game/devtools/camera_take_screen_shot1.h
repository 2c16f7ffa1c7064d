#pragma once
// Store images and icons: the frame as the camera shows it (the canvases over it included) drawn
// again off screen at UpScale times its pixel size, so shapes and text are drawn at that size
// rather than blown up, and written as PNG files to the desktop folder ($XDG_DESKTOP_DIR, else the
// data folder; headless, the --screenshot-dir folder). Once per call, on the space key
// ("icon.png"), or once per object of a list with only that object shown.
//
//   auto* shot = go->AddComponent<CameraTakeScreenShot1>();
//   shot->SaveScreenshot("");  // SS-2026.12.25.01.02.03.png
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/sequence.h"
#include "engine/render/pixel_image.h"

namespace tt {

class App;
class Camera;
class GameObject;
struct DateTime;

class CameraTakeScreenShot1 : public Component {
 public:
  int UpScale = 4;
  // Its pixel size is the capture's size before UpScale; null: the screen's.
  WeakRef<Camera> cameraMain;
  // Seconds to wait after switching objects before the capture.
  float waitToTake = 1;
  // Captured one at a time by SaveAllScreenshot.
  std::vector<WeakRef<GameObject>> objects;
  // Where the files go; empty: OutputFolder.
  std::filesystem::path folder;
  // Whether the space key saves "icon.png".
  bool spaceKey = true;
  // Left out of every picture (the developer's own panel), shown again right after.
  std::vector<WeakRef<GameObject>> hideWhileCapturing;

  // Headless with a screenshot folder: that folder; else $XDG_DESKTOP_DIR when it names a folder;
  // else the data folder.
  static std::filesystem::path OutputFolder(App& app);
  // "SS-yyyy.MM.dd.HH.mm.ss.png".
  static std::string DefaultFileName(const DateTime& time);

  // The frame at UpScale times the capture size; empty without a display.
  PixelImage Capture();
  // Writes the capture under fileName (empty: DefaultFileName of now) and returns its path; empty
  // (and an error line) for a name with folder parts or a failed capture or write.
  std::string SaveScreenshot(const std::string& fileName);
  void SaveOneScreenshot() { SaveScreenshot(""); }
  void SaveAllScreenshot();
  Sequence DOTakeAllScreenshot();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Update() override;
};

}  // namespace tt
