#pragma once
// Makes a content-size fitter follow its text: when the text changes, the fitter is switched off
// and on again across two frame ends, so it measures the laid-out text rather than the old one.
#include <string>

#include "engine/core/component.h"
#include "engine/core/sequence.h"

namespace tt {

class ContentSizeFitter;
class Text;

class ContentSizeHelper : public Component {
 public:
  WeakRef<ContentSizeFitter> contentSizeFitter;
  WeakRef<Text> contentText;

  // Runs the refresh when this component is active and enabled.
  void UpdateLayout();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Start() override;
  // Our texts have no layout-dirty callback: a change of what the text lays out counts as one.
  void LateUpdate() override;

 private:
  static Sequence Refresh(WeakRef<ContentSizeHelper> self);
  std::string LayoutKey() const;
  std::string _lastLayout;
  bool _watching = false;
};

}  // namespace tt
