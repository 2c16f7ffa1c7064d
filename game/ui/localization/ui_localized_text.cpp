/*
 * Connects a key to the text control on the same object: the text is looked up through
 * LocalizedManager, cased by the label's style and written, on enabling, on a new key and on a
 * language change alike.
 */
#include "game/ui/localization/ui_localized_text.h"

#include "engine/core/game_object.h"
#include "engine/ui/text.h"
#include "game/ui/localization/localized_manager.h"
#include "game/ui/localization/text_case.h"

namespace tt {

Text* UILocalizedText::FindText() {
  if (!_text && gameObject()) _text = GetComponent<Text>();
  return _text.get();
}

Text* UILocalizedText::text() const { return _text.get() ? _text.get() : (gameObject() ? GetComponent<Text>() : nullptr); }

void UILocalizedText::Awake() { FindText(); }

void UILocalizedText::Start() { LocalizedManager::Register(this); }

void UILocalizedText::OnEnable() {
  LocalizedManager::Register(this);
  Refresh();
}

void UILocalizedText::SetKey(const std::string& key) {
  if (key == _key) return;
  _key = key;
  Refresh();
}

void UILocalizedText::SetText(const std::string& value) {
  Text* t = FindText();
  if (!t) return;
  std::string styled = textStyle == TextStyle::UpperCase   ? ToUpperText(value)
                       : textStyle == TextStyle::LowerCase ? ToLowerText(value)
                                                           : value;
  // Compared after casing, so "Play" in upper case is checked against "PLAY" and refreshing an
  // unchanged label does not assign the text again.
  if (t->text != styled) t->text = std::move(styled);
}

void UILocalizedText::Refresh() {
  if (_key.empty()) return;
  SetText(LocalizedManager::Key(_key, gameObject()));
}

}  // namespace tt
