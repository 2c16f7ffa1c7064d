#pragma once
// The player's screenshot: one PNG in the data folder named after the product, captured from the
// screen at the end of a frame, kept as a texture for the screens that show it, and shared from
// there. Its timed steps run on the UI manager, which forwards its screenshot calls here.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/sequence.h"

namespace tt {

class Sprite;
class Texture;

class UIScreenshot {
 public:
  static std::string FileName();
  static std::string Path();
  static const std::shared_ptr<Texture>& texture();
  static std::shared_ptr<Sprite> SpriteInGame();
  // After delayTime, at the end of a frame: captures the screen and, when save, writes the file
  // and reports through onDone (only a save ever reports).
  static void Take(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone);
  static void Save(std::function<void(bool)> onDone, bool destroyOnDone);
  static void Get(std::function<void(std::shared_ptr<Sprite>)> callback);
  // Removes the file and the texture, on the main thread's next turn.
  static void Delete();
  // Shares the saved file, or takes one first when there is none.
  static void ShareInGame(const std::string& subject, const std::string& shareDescription);
  static void TakeAndShare(const std::string& subject, const std::string& description);

 private:
  static Sequence CaptureSequence(float delayTime, bool save, std::function<void(bool)> onDone, bool destroyOnDone);
  static Sequence SaveSequence(std::function<void(bool)> onDone, bool destroyOnDone);
  static Sequence WaitAndShareSequence(std::string subject, std::string description);
};

}  // namespace tt
