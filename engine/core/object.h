#pragma once
// Base of everything that lives in the scene tree. Each object owns a small life token; weak
// references hold the token, so they read null from the moment the object is destroyed.
#include <cstdint>
#include <memory>
#include <string>

namespace tt {

struct Life {
  bool alive = true;
  uint64_t id = 0;
};

class Object {
 public:
  Object();
  // A copy is a new object with its own life; it never shares the original's identity.
  Object(const Object& other);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  // False from the moment Destroy() is called on the object (or an ancestor).
  bool IsAlive() const { return _life->alive; }
  uint64_t GetInstanceID() const { return _life->id; }
  const std::shared_ptr<Life>& life() const { return _life; }

 protected:
  void MarkGone() { _life->alive = false; }

 private:
  friend class Lifecycle;

  std::shared_ptr<Life> _life;
};

// A non-owning reference that turns null when its object is destroyed.
template <class T>
class WeakRef {
 public:
  WeakRef() = default;
  WeakRef(std::nullptr_t) {}  // NOLINT: reads naturally at call sites
  WeakRef(T* obj) : _ptr(obj) {  // NOLINT
    if (obj) _life = obj->life();
  }
  template <class U>
  WeakRef(const WeakRef<U>& other) : _life(other.lifeToken()), _ptr(other.raw()) {}  // NOLINT

  T* get() const { return _life && _life->alive ? _ptr : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const WeakRef& o) const { return _ptr == o._ptr && _life == o._life; }
  // True when this refers to obj (alive or not); used to match registrations.
  bool Is(const void* obj) const { return _ptr == obj; }

  const std::shared_ptr<Life>& lifeToken() const { return _life; }
  T* raw() const { return _ptr; }

 private:
  std::shared_ptr<Life> _life;
  T* _ptr = nullptr;
};

}  // namespace tt
