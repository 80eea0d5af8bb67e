/*
 * Turns Box2D's fixture-level begins and ends into one event per collider pair and delivers it
 * later. Both listener callbacks feed record(), which keeps the count in touching_ and appends to
 * pending_, or parks an end in held_ while its collider is held. release_held() moves what is left
 * there into pending_, so it has to run before dispatch() for those ends to go out in the same
 * round.
 */
#include "platform/physics/contact_recorder.hpp"

#include <algorithm>
#include <functional>

#include "platform/object/game_object.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace engine {

namespace {

Collider2D* collider_of(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

}  // namespace

void ContactRecorder::BeginContact(b2Contact* contact) {
  record(contact, true);
}

void ContactRecorder::EndContact(b2Contact* contact) {
  record(contact, false);
}

void ContactRecorder::record(b2Contact* contact, bool begin) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  Collider2D* a = collider_of(fa);
  Collider2D* b = collider_of(fb);
  if (!a || !b) return;
  // Sorting the pointers gives (a, b) and (b, a) one key; std::less orders even unrelated objects,
  // which a plain < does not promise.
  PairKey key = std::less<const Collider2D*>()(a, b) ? PairKey{a, b} : PairKey{b, a};
  if (begin) {
    // Three fixtures landing one after another count 1, 2, 3 and only the first gets past here; on
    // the way out only the drop from 1 to 0 does.
    if (touching_[key]++ > 0) return;
  } else {
    auto it = touching_.find(key);
    if (it == touching_.end()) return;
    if (--it->second > 0) return;
    touching_.erase(it);
  }
  const bool trigger = fa->IsSensor() || fb->IsSensor();
  if (begin) {
    auto held = std::find_if(held_.begin(), held_.end(), [&](const auto& h) { return h.first == key; });
    if (held != held_.end()) {
      bool same_kind = held->second.trigger == trigger;
      // The old end goes into the queue ahead of the begin recorded below.
      if (!same_kind) pending_.push_back(std::move(held->second));
      held_.erase(held);
      if (same_kind) return;
    }
  }
  Pending p;
  p.begin = begin;
  p.trigger = trigger;
  p.a = a;
  p.b = b;
  p.alive_a = Ref<Collider2D>(a);
  p.alive_b = Ref<Collider2D>(b);
  const b2Manifold* m = contact->GetManifold();
  if (!p.trigger && m->pointCount > 0) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    p.point_count = m->pointCount;
    for (int i = 0; i < m->pointCount; ++i)
      p.points[static_cast<std::size_t>(i)] = {wm.points[i].x, wm.points[i].y};
    p.normal = {wm.normal.x, wm.normal.y};
  }
  if (!begin && holding_ && (a == holding_ || b == holding_)) {
    held_.emplace_back(key, std::move(p));
    return;
  }
  pending_.push_back(std::move(p));
}

void ContactRecorder::release_held() {
  for (auto& [key, p] : held_) pending_.push_back(std::move(p));
  held_.clear();
}

void ContactRecorder::dispatch() {
  // Hooks may cause more ends (a destroyed fixture, a changed body type); those go to the next dispatch.
  std::vector<Pending> batch;
  batch.swap(pending_);
  for (const Pending& p : batch) {
    deliver(p, true);
    deliver(p, false);
  }
}

void ContactRecorder::deliver(const Pending& p, bool side_a) {
  Collider2D* self = side_a ? p.a : p.b;
  Collider2D* other = side_a ? p.b : p.a;
  const Ref<Collider2D>& self_alive = side_a ? p.alive_a : p.alive_b;
  const Ref<Collider2D>& other_alive = side_a ? p.alive_b : p.alive_a;
  // Asked again before each hook, since any hook may destroy either side; the Refs are tested
  // before the raw pointers are followed.
  auto reportable = [&] {
    return self_alive && other_alive && !self->game_object().destroy_pending() &&
           !other->game_object().destroy_pending();
  };
  if (!reportable()) return;

  Contact c;
  c.collider = self;
  c.body = self->attached_rigidbody();
  c.other_collider = other;
  c.other_object = &other->game_object();
  c.other_body = other->attached_rigidbody();
  c.trigger = p.trigger;
  c.point_count = p.point_count;
  c.points = p.points;
  // Stored from a to b: with a floor as a and a box as b it is (0, 1), which the box gets as is
  // and the floor as (0, -1).
  c.normal = side_a ? -p.normal : p.normal;

  auto call_hooks = [&](GameObject& receiver) {
    Ref<GameObject> alive(receiver);
    // Behaviours that a hook adds are not told of this contact.
    const std::size_t n = receiver.behaviours().size();
    for (std::size_t i = 0; i < n; ++i) {
      if (!alive || !reportable() || i >= receiver.behaviours().size()) return;
      Behaviour& b = *receiver.behaviours()[i];
      if (!b.active_and_enabled()) continue;
      if (p.trigger)
        p.begin ? b.on_trigger_begin(c) : b.on_trigger_end(c);
      else
        p.begin ? b.on_collision_begin(c) : b.on_collision_end(c);
    }
  };
  GameObject& own = self->game_object();
  // Taken before the first hooks run, because they may destroy that object. Null when it is the
  // collider's own object, which would otherwise be called twice.
  Ref<GameObject> body_object(c.body && &c.body->game_object() != &own ? &c.body->game_object() : nullptr);
  call_hooks(own);
  if (GameObject* o = body_object.get()) call_hooks(*o);
}

}  // namespace engine
