// Collects Box2D's contact begins and ends and hands them to the behaviours later, outside the step.
//
// Box2D reports per fixture pair; a collider may have several fixtures (a capsule has three), so the
// recorder counts touching fixture pairs per collider pair and records a begin when the count leaves 0
// and an end when it returns to 0. Ends also arrive outside the step, when a fixture or body is
// destroyed or a body changes type; they are delivered with the next step's contacts.
//
// A collider that rebuilds its fixtures because it moved to another body or took a new shape keeps
// its contacts: the ends the rebuild causes are held back, and a held pair that begins again in the
// next step, of the same kind (solid or trigger), is not reported at all. A pair that does not come
// back, or comes back of the other kind, gets its end after all, before its begin. (A trigger flipped
// by code is a new contact and is not held.)
#pragma once

#include <box2d/box2d.h>
#include <array>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class Collider2D;
class GameObject;
struct Contact;

class ContactRecorder final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override;
  void EndContact(b2Contact* contact) override;

  // Calls the hooks for everything recorded up to now, in recording order: for each contact first the
  // side of Box2D's fixture A, then that of fixture B; on each side the behaviours of the collider's
  // object, then those of the body's object if it is another object.
  void dispatch();
  bool empty() const { return pending_.empty() && held_.empty(); }

  // While set, ends of `collider`'s pairs are held back as described above.
  void hold_ends_of(const Collider2D* collider) { holding_ = collider; }
  // After a step: held pairs that did not begin again end now.
  void release_held();

 private:
  struct Pending {
    bool begin = false;
    bool trigger = false;
    Collider2D* a = nullptr;
    Collider2D* b = nullptr;
    Ref<Collider2D> alive_a, alive_b;
    int point_count = 0;
    std::array<Vec2, 2> points{};
    Vec2 normal;  // from a towards b
  };
  struct PairKey {
    const Collider2D* first;
    const Collider2D* second;
    bool operator==(const PairKey&) const = default;
  };
  struct PairHash {
    std::size_t operator()(const PairKey& k) const {
      return std::hash<const void*>()(k.first) * 31u ^ std::hash<const void*>()(k.second);
    }
  };

  void record(b2Contact* contact, bool begin);
  void deliver(const Pending& p, bool side_a);

  std::unordered_map<PairKey, int, PairHash> touching_;
  std::vector<Pending> pending_;
  const Collider2D* holding_ = nullptr;
  std::vector<std::pair<PairKey, Pending>> held_;
};

}  // namespace engine
