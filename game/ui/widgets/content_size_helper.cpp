/*
 * Compares a key of the text's content and font settings on each LateUpdate and starts a refresh
 * when it differs from the last one. Start stores the first key, so the initial text triggers
 * nothing.
 */
#include "game/ui/widgets/content_size_helper.h"

#include "engine/ui/layout_group.h"
#include "engine/ui/text.h"

namespace tt {

void ContentSizeHelper::Start() {
  // Without a text at Start, LateUpdate stays idle even if contentText is set later.
  _watching = static_cast<bool>(contentText);
  _lastLayout = LayoutKey();
}

std::string ContentSizeHelper::LayoutKey() const {
  Text* t = contentText.get();
  if (!t) return {};
  // The separator keeps fields apart, so characters moving between neighbours cannot give the same
  // key.
  return t->text + '\x1f' + std::to_string(t->fontSize) + '\x1f' + t->font + '\x1f' +
         std::to_string(static_cast<int>(t->fontStyle)) + '\x1f' + std::to_string(t->lineSpacing);
}

void ContentSizeHelper::LateUpdate() {
  if (!_watching) return;
  std::string now = LayoutKey();
  if (now == _lastLayout) return;
  _lastLayout = std::move(now);
  UpdateLayout();
}

void ContentSizeHelper::UpdateLayout() {
  if (isActiveAndEnabled()) StartSequence(Refresh(this));
}

Sequence ContentSizeHelper::Refresh(WeakRef<ContentSizeHelper> self) {
  if (!self || !self->contentSizeFitter) co_return;
  co_await WaitEndOfFrame{};
  if (auto* f = self->contentSizeFitter.get()) f->SetEnabled(false);
  co_await WaitEndOfFrame{};
  if (auto* f = self->contentSizeFitter.get()) {
    f->SetEnabled(true);
    f->Fit();
  }
}

}  // namespace tt
