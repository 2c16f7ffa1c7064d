#pragma once
// A label that shows the text of its key in the current language and refreshes when the language
// changes. The text control is the one on the same object.
#include <string>

#include "engine/core/component.h"

namespace tt {

class Text;

// How a label's text is cased when written: as in the language file, upper or lower case.
enum class TextStyle { None = 0, UpperCase = 1, LowerCase = 2 };

class UILocalizedText : public Component {
 public:
  TextStyle textStyle = TextStyle::None;

  Text* text() const;
  const std::string& Key() const { return _key; }
  // A different key refreshes the label at once.
  void SetKey(const std::string& key);
  // Writes value (cased by textStyle) when it differs from what is shown.
  void SetText(const std::string& value);
  // Shows the text of the key (nothing for an empty key).
  void Refresh();

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void Start() override;

 private:
  Text* FindText();
  std::string _key;
  WeakRef<Text> _text;
};

}  // namespace tt
