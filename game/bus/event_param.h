#pragma once
// The untyped payload of a bus event or a state change: nothing, a boxed int, a boxed float or any
// game record. Receivers read it as the type their event carries:
//
//   void OnLevelReady(const EventParam& p) { int steps = p.As<int>(); }
//   if (const int* index = p.TryGet<int>()) ...     // OnSelectLevel may come without one
//
// Records travel by value (a copy); post a pointer where the receiver must reach the original.
#include <any>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace tt {

class EventParam {
 public:
  EventParam() = default;
  template <class T, class = std::enable_if_t<!std::is_same_v<std::decay_t<T>, EventParam>>>
  EventParam(T&& value) : _value(std::forward<T>(value)) {}  // NOLINT: a payload reads as its value
  // Text is carried as std::string, never as a pointer into someone's buffer.
  EventParam(const char* text) : _value(std::string(text ? text : "")) {}  // NOLINT

  // No payload at all, as distinct from every value (0 included).
  bool IsEmpty() const { return !_value.has_value(); }
  template <class T>
  bool Is() const { return _value.type() == typeid(T); }
  // The payload as T, or null when it is absent or of another type.
  template <class T>
  const T* TryGet() const { return std::any_cast<T>(&_value); }
  template <class T>
  T* TryGet() { return std::any_cast<T>(&_value); }
  // The payload as T; throws std::bad_any_cast when it is absent or of another type.
  template <class T>
  const T& As() const { return std::any_cast<const T&>(_value); }
  // The payload as T, or fallback.
  template <class T>
  T ValueOr(T fallback) const {
    const T* v = TryGet<T>();
    return v ? *v : fallback;
  }
  const std::type_info& type() const { return _value.type(); }
  const std::any& value() const { return _value; }

 private:
  std::any _value;
};

}  // namespace tt
