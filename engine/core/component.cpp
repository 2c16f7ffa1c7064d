/*
 * Gives a component its on/off switch, activity test and sequences, working through the GameObject
 * it is attached to and the running App. SetEnabled hands changes to Lifecycle or, while
 * activation is deferred, notes the object with App. StartSequence asks isActiveAndEnabled first,
 * so a component whose OnEnable has not been delivered gets an empty handle and a warning.
 */
#include "engine/core/component.h"

#include "engine/core/app.h"
#include "engine/core/lifecycle.h"

namespace tt {

// A copy starts unattached and fresh: it gets its own lifecycle on the new object.
Component::Component(const Component& other) : Object(other), _enabled(other._enabled) {}

Component::~Component() = default;

Transform* Component::transform() const { return _gameObject ? _gameObject->transform() : nullptr; }

const std::string& Component::name() const {
  static const std::string none;
  return _gameObject ? _gameObject->name() : none;
}

void Component::SetEnabled(bool value) {
  if (_enabled == value) return;
  _enabled = value;
  // Before attachment or after destruction only the flag changes and no hook is delivered.
  if (!_gameObject || !IsAlive()) return;
  if (value) {
    // Only switching on can be deferred; switching off goes to Lifecycle at once.
    if (App::Current().deferActivation()) App::Current().NotePendingActivation(_gameObject);
    else Lifecycle::ActivateComponent(this);
  } else {
    Lifecycle::DeactivateComponent(this);
  }
}

bool Component::isActiveAndEnabled() const {
  return _enabled && IsAlive() && _gameObject && _enableDelivered && _gameObject->activeInHierarchy();
}

SequenceHandle Component::StartSequence(Sequence seq) {
  if (!isActiveAndEnabled()) {
    Log::Warning("[Engine] a sequence was started on the inactive object '" + name() + "' and does not run");
    return {};
  }
  return App::Current().sequences().Start(std::move(seq), this);
}

void Component::StopSequence(const SequenceHandle& h) { App::Current().sequences().Stop(h); }

void Component::StopAllSequences() { App::Current().sequences().StopAllFor(this); }

}  // namespace tt
