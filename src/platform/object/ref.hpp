// Checked handles to objects and behaviours that can be destroyed.
#pragma once

#include <cassert>
#include <memory>

namespace engine {

// Shared between a target and every handle to it; cleared when the target is destroyed.
struct LifeToken {
  bool alive = true;
};

// Base of everything a Ref can point at.
class Tracked {
 public:
  Tracked() : life_(std::make_shared<LifeToken>()) {}
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  virtual ~Tracked() { life_->alive = false; }
  const std::shared_ptr<LifeToken>& life_token() const { return life_; }

 protected:
  void mark_dead() { life_->alive = false; }

 private:
  std::shared_ptr<LifeToken> life_;
};

// A handle that reads as null once its target is gone. Game code holds these, never raw pointers
// to objects that can die.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : target_(target), life_(target ? target->life_token() : nullptr) {}
  Ref(T& target) : Ref(&target) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other) : Ref(other.get()) {}

  T* get() const { return life_ && life_->alive ? target_ : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* t = get();
    assert(t && "dereferencing a destroyed or empty Ref");
    return t;
  }
  T& operator*() const { return *operator->(); }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { *this = Ref(); }

 private:
  T* target_ = nullptr;
  std::shared_ptr<LifeToken> life_;
};

}  // namespace engine
