/*
 * Runs the Box2D world behind the engine's bodies, colliders and hinges, and answers ray and
 * overlap queries. A step has a fixed order: sync() brings Box2D up to date with the components,
 * queued forces are applied, Box2D steps, poses are written back, and contact hooks run last.
 * Queries and the debug overlay call sync() as well, so they see what scripts changed since the
 * last step. Components sit in registries where a removal leaves a null, so loops test each entry
 * until compact() closes the gaps at the next step.
 */
#include "platform/physics/physics_world.hpp"

#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>
#include <iostream>

#include "platform/data/tree_builder.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact_recorder.hpp"
#include "platform/physics/hinge_joint_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace engine {

namespace {

b2Vec2 to_box2d(Vec2 v) {
  return {v.x, v.y};
}
Vec2 from_box2d(b2Vec2 v) {
  return {v.x, v.y};
}
bool finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

Collider2D* collider_of(b2Fixture* f) {
  return reinterpret_cast<Collider2D*>(f->GetUserData().pointer);
}

// The layer is that of the collider's own object, which may differ from the layer of the body's
// object.
bool wanted(b2Fixture* f, const LayerMask& mask, bool include_triggers) {
  if (f->IsSensor() && !include_triggers) return false;
  Collider2D* c = collider_of(f);
  return c && mask.contains(c->game_object().layer());
}

// The variable exists for its initialiser, which registers the scene setting during static
// initialisation.
[[maybe_unused]] const bool kGravitySetting = [] {
  TreeBuilder::register_scene_setting("gravity", [](World& w, const nlohmann::json& j, FieldContext& ctx) {
    Vec2 g;
    FieldTraits<Vec2>::load(j, g, ctx);
    if (!finite(g)) ctx.fail("expected two finite numbers");
    w.system<PhysicsWorld>().set_gravity(g);
  });
  return true;
}();

}  // namespace

// Empties our handles to what Box2D destroys along with a body.
class PhysicsWorld::Goodbyes final : public b2DestructionListener {
 public:
  void SayGoodbye(b2Joint* joint) override {
    // Box2D is already destroying this joint, so the handle gives it up without freeing it; a
    // reset would destroy it a second time.
    if (auto* slot = reinterpret_cast<JointSlot*>(joint->GetUserData().pointer)) (void)slot->joint.release();
  }
  void SayGoodbye(b2Fixture* fixture) override {
    if (Collider2D* c = collider_of(fixture)) c->fixture_lost(fixture);
  }
};

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world),
      b2world_(std::make_unique<b2World>(to_box2d(kDefaultGravity))),
      contacts_(std::make_unique<ContactRecorder>()),
      goodbyes_(std::make_unique<Goodbyes>()) {
  // Box2D keeps plain pointers to both listeners, so they must exist as long as it may call them.
  b2world_->SetContactListener(contacts_.get());
  b2world_->SetDestructionListener(goodbyes_.get());
  // A default definition makes a static body at the origin; hinges without a connected body are
  // joined to it.
  b2BodyDef def;
  ground_.reset(b2world_->CreateBody(&def));
}

PhysicsWorld::~PhysicsWorld() {
  // The world destroys its objects before its systems; anything still here lets go of Box2D first.
  for (HingeJoint2D* j : joints_)
    if (j) {
      // Joints go first, then fixtures, then bodies, because destroying a body in Box2D takes its
      // joints and fixtures with it. With physics_ cleared, a hinge destroyed later does not call
      // back into this world.
      j->slot_.joint.reset();
      j->physics_ = nullptr;
    }
  for (Collider2D* c : colliders_)
    if (c) {
      c->release_fixtures();
      c->static_body_.reset();
      c->body_ = nullptr;
      c->physics_ = nullptr;
    }
  for (Rigidbody2D* b : bodies_)
    if (b) {
      b->constraint_joint_.joint.reset();
      b->colliders_.clear();
      b->body_.reset();
      b->physics_ = nullptr;
    }
  ground_.reset();
}

void PhysicsWorld::warn(const Behaviour& who, std::string_view what) {
  const std::string& type = who.type_name();
  std::cerr << "zorbelin: " << (type.empty() ? std::string("physics") : type) << " on "
            << who.game_object().path() << ": " << what << '\n';
}

// --- registry

template <class T>
void PhysicsWorld::add_to(std::vector<T*>& list, T& item) {
  // The item remembers its index, so removal needs no search.
  item.registry_slot_ = static_cast<int>(list.size());
  list.push_back(&item);
}

template <class T>
void PhysicsWorld::remove_from(std::vector<T*>& list, T& item) {
  if (item.registry_slot_ < 0) return;
  // Nulling the entry instead of erasing it keeps the other items' indices right and does not
  // disturb a loop that is walking the list.
  list[static_cast<std::size_t>(item.registry_slot_)] = nullptr;
  item.registry_slot_ = -1;
  holes_ = true;
}

template <class T>
void PhysicsWorld::close_holes(std::vector<T*>& list) {
  // Indices are renumbered after the erase: [A, null, C] becomes [A, C] and C's slot goes from 2
  // to 1.
  std::erase(list, nullptr);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->registry_slot_ = static_cast<int>(i);
}

void PhysicsWorld::add(Rigidbody2D& b) {
  add_to(bodies_, b);
}
void PhysicsWorld::remove(Rigidbody2D& b) {
  remove_from(bodies_, b);
}
void PhysicsWorld::add(Collider2D& c) {
  add_to(colliders_, c);
}
void PhysicsWorld::remove(Collider2D& c) {
  remove_from(colliders_, c);
}
void PhysicsWorld::add(HingeJoint2D& j) {
  add_to(joints_, j);
}
void PhysicsWorld::remove(HingeJoint2D& j) {
  remove_from(joints_, j);
}
void PhysicsWorld::queue_forces(Rigidbody2D& b) {
  forced_.emplace_back(b);
}

void PhysicsWorld::compact() {
  if (!holes_) return;
  close_holes(bodies_);
  close_holes(colliders_);
  close_holes(joints_);
  holes_ = false;
}

// --- gravity

Vec2 PhysicsWorld::gravity() const {
  return from_box2d(b2world_->GetGravity());
}

void PhysicsWorld::set_gravity(Vec2 gravity) {
  // A gravity that is not finite would spread into every moving body's velocity, so the old value
  // stays.
  if (!finite(gravity)) return;
  b2world_->SetGravity(to_box2d(gravity));
  // Box2D leaves sleeping bodies asleep; under new gravity they should fall.
  for (b2Body* b = b2world_->GetBodyList(); b; b = b->GetNext())
    if (b->GetType() == b2_dynamicBody) b->SetAwake(true);
}

void PhysicsWorld::scene_unloading() {
  // A following scene that sets no gravity of its own then starts from the default.
  set_gravity(kDefaultGravity);
}

// --- the step

void PhysicsWorld::sync() {
  // Bodies first: the colliders build their pieces against where their bodies are.
  for (Rigidbody2D* b : bodies_)
    if (b && b->body_) b->sync_pose();
  for (Collider2D* c : colliders_)
    if (c && c->live_) c->sync();
  // Mass comes after the colliders, whose sync may have changed the fixtures it depends on.
  for (Rigidbody2D* b : bodies_)
    if (b && b->body_ && b->mass_dirty_) b->apply_mass();
  // Hinges come last: they read the poses of both bodies and take the current angles as their
  // reference.
  for (HingeJoint2D* j : joints_)
    if (j) j->sync();
}

void PhysicsWorld::physics_step(float dt) {
  // Done before any list is walked, as erasing entries inside a loop over them would break it.
  compact();
  sync();
  // A queued body may have been destroyed since; its handle then gives null and is skipped.
  for (auto& r : forced_)
    if (Rigidbody2D* b = r.get()) b->apply_pending_forces();
  forced_.clear();
  b2world_->Step(dt, kVelocityIterations, kPositionIterations);
  // Only after the step is it known which held pairs began again.
  contacts_->release_held();
  write_back();
  record_versions();
  // Hooks run after the versions are recorded, so a transform changed by a hook counts as a
  // script's change and reaches Box2D at the next sync().
  contacts_->dispatch();
}

void PhysicsWorld::write_back() {
  // Parents first: moving a parent moves its children, which then get their own pose on top.
  write_order_.clear();
  for (Rigidbody2D* b : bodies_) {
    // The step does not move static or disabled bodies, so their transforms are left alone.
    if (!b || !b->body_ || b->body_->GetType() == b2_staticBody || !b->body_->IsEnabled()) continue;
    // The number of ancestors: 0 for a root object, 1 for its child.
    int depth = 0;
    for (const GameObject* p = b->game_object().parent(); p; p = p->parent()) ++depth;
    write_order_.push_back({depth, b});
  }
  auto shallower = [](const Ordered& x, const Ordered& y) { return x.depth < y.depth; };
  // The check saves the sort when the order already fits, as with root objects only. The stable
  // sort keeps registration order among bodies of equal depth.
  if (!std::is_sorted(write_order_.begin(), write_order_.end(), shallower))
    std::stable_sort(write_order_.begin(), write_order_.end(), shallower);
  for (const Ordered& o : write_order_) o.body->write_back();
}

void PhysicsWorld::record_versions() {
  // Every transform change since the sync was a write-back; what changes after this is a script's.
  for (Rigidbody2D* b : bodies_)
    if (b && b->body_) b->synced_version_ = b->transform().version();
  for (Collider2D* c : colliders_)
    if (c && c->live_) c->synced_version_ = c->transform().version();
}

// --- queries

RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, LayerMask mask) {
  RaycastHit hit;
  // Written as !(distance > 0) so that NaN is refused too; an infinite distance passes and is cut
  // to kMaxRayDistance below.
  if (!finite(origin) || !finite(direction) || !(distance > 0)) return hit;
  // With a unit direction the distance is in world units: (0, 5) and a distance of 2 end 2 units
  // above the origin, not 10.
  Vec2 dir = direction.normalized();
  if (dir == Vec2{}) return hit;
  distance = std::min(distance, kMaxRayDistance);
  b2Vec2 from = to_box2d(origin), to = to_box2d(origin + dir * distance);
  // Far from the origin a short ray can round to a single point, and Box2D asserts on a ray
  // without length.
  if ((to - from).LengthSquared() <= 0) return hit;
  sync();

  struct Closest final : b2RayCastCallback {
    LayerMask mask;
    b2Fixture* fixture = nullptr;
    b2Vec2 point, normal;
    float fraction = 1;
    float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
      // Returning -1 makes Box2D ignore this fixture and carry on with the ray at its present
      // length.
      if (!wanted(f, mask, false)) return -1;
      // Equal fractions keep the first reported, so that ties do not depend on later fixtures.
      if (!fixture || fr < fraction) {
        fixture = f;
        point = p;
        normal = n;
        fraction = fr;
      }
      // Cuts the ray at this hit, so that Box2D can skip whatever lies farther away. Fixtures are
      // not reported in order of distance, hence the comparison above.
      return fr;
    }
  } closest;
  closest.mask = mask;
  b2world_->RayCast(&closest, from, to);
  if (!closest.fixture) return hit;
  hit.collider = collider_of(closest.fixture);
  hit.object = &hit.collider->game_object();
  hit.body = hit.collider->attached_rigidbody();
  hit.point = from_box2d(closest.point);
  hit.normal = from_box2d(closest.normal);
  // The fraction is a share of the ray's length: 0.25 of a ray of 20 is a distance of 5.
  hit.distance = closest.fraction * distance;
  return hit;
}

Collider2D* PhysicsWorld::overlap_point(Vec2 point, LayerMask mask, bool include_triggers) {
  if (!finite(point)) return nullptr;
  sync();
  struct First final : b2QueryCallback {
    b2Vec2 p;
    LayerMask mask;
    bool triggers = false;
    Collider2D* found = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      // The query only finds fixtures by bounding box, so TestPoint decides. True continues the
      // search and false ends it, which makes the result the first match reported, not the nearest
      // or topmost.
      if (!wanted(f, mask, triggers) || !f->TestPoint(p)) return true;
      found = collider_of(f);
      return false;
    }
  } first;
  first.p = to_box2d(point);
  first.mask = mask;
  first.triggers = include_triggers;
  b2AABB box;
  // The query wants a box, so the point gets a tiny margin on each side.
  box.lowerBound = first.p - b2Vec2(1e-4f, 1e-4f);
  box.upperBound = first.p + b2Vec2(1e-4f, 1e-4f);
  b2world_->QueryAABB(&first, box);
  return first.found;
}

std::vector<Collider2D*> PhysicsWorld::overlap_circle(Vec2 center, float radius, LayerMask mask,
                                                      bool include_triggers) {
  std::vector<Collider2D*> out;
  if (!finite(center) || !std::isfinite(radius) || radius <= 0) return out;
  sync();
  struct All final : b2QueryCallback {
    b2CircleShape circle;
    b2Transform at;
    LayerMask mask;
    bool triggers = false;
    std::vector<Collider2D*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      if (!wanted(f, mask, triggers)) return true;
      Collider2D* c = collider_of(f);
      // A collider with several fixtures is listed once; looking it up first also spares the shape
      // test for its remaining fixtures.
      if (std::find(out->begin(), out->end(), c) != out->end()) return true;
      // The bounding box reaches past the circle at its corners, so the shapes themselves are
      // compared. Child index 0 is enough because circles, polygons and single edges have one
      // child each.
      if (b2TestOverlap(&circle, 0, f->GetShape(), 0, at, f->GetBody()->GetTransform())) out->push_back(c);
      return true;
    }
  } all;
  all.circle.m_radius = radius;
  all.at.Set(to_box2d(center), 0);
  all.mask = mask;
  all.triggers = include_triggers;
  all.out = &out;
  b2AABB box;
  box.lowerBound = to_box2d(center) - b2Vec2(radius, radius);
  box.upperBound = to_box2d(center) + b2Vec2(radius, radius);
  b2world_->QueryAABB(&all, box);
  return out;
}

// --- debug overlay

void PhysicsWorld::debug_outlines(const std::function<void(const DebugOutline&)>& draw) {
  // May rebuild fixtures, so it has to come before the loops over Box2D's lists.
  sync();
  constexpr int kCircleSegments = 16;
  std::vector<Vec2> points;
  for (b2Body* b = b2world_->GetBodyList(); b; b = b->GetNext()) {
    if (!b->IsEnabled()) continue;
    const b2Transform& xf = b->GetTransform();
    DebugOutline::Kind body_kind = b->GetType() == b2_staticBody      ? DebugOutline::Kind::Static
                                   : b->GetType() == b2_kinematicBody ? DebugOutline::Kind::Kinematic
                                   : b->IsAwake()                     ? DebugOutline::Kind::Dynamic
                                                                      : DebugOutline::Kind::Sleeping;
    for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
      points.clear();
      DebugOutline o;
      // A trigger is shown as such whatever the type or sleep state of its body.
      o.kind = f->IsSensor() ? DebugOutline::Kind::Trigger : body_kind;
      const b2Shape* s = f->GetShape();
      if (s->GetType() == b2Shape::e_circle) {
        auto* c = static_cast<const b2CircleShape*>(s);
        b2Vec2 center = b2Mul(xf, c->m_p);
        for (int i = 0; i < kCircleSegments; ++i) {
          // Steps of 22.5 degrees: i = 4 gives 90 degrees, the point straight above the center.
          float a = 2 * kPi * static_cast<float>(i) / kCircleSegments;
          points.push_back({center.x + c->m_radius * std::cos(a), center.y + c->m_radius * std::sin(a)});
        }
      } else if (s->GetType() == b2Shape::e_polygon) {
        auto* p = static_cast<const b2PolygonShape*>(s);
        // Corners are stored in the body's space; b2Mul turns and moves them into the world.
        for (int i = 0; i < p->m_count; ++i) points.push_back(from_box2d(b2Mul(xf, p->m_vertices[i])));
      } else if (s->GetType() == b2Shape::e_edge) {
        auto* e = static_cast<const b2EdgeShape*>(s);
        points.push_back(from_box2d(b2Mul(xf, e->m_vertex1)));
        points.push_back(from_box2d(b2Mul(xf, e->m_vertex2)));
        o.closed = false;
      }
      // Set once the points are complete, because a growing vector may move its storage. The next
      // outline reuses the buffer, so draw must copy what it wants to keep.
      o.points = points;
      draw(o);
    }
  }
  for (b2Joint* j = b2world_->GetJointList(); j; j = j->GetNext()) {
    // From body A through the anchor to body B; a joint to the world starts at the anchor.
    points.clear();
    if (j->GetBodyA() != ground_.get()) points.push_back(from_box2d(j->GetBodyA()->GetPosition()));
    points.push_back(from_box2d(j->GetAnchorB()));
    points.push_back(from_box2d(j->GetBodyB()->GetPosition()));
    DebugOutline o;
    o.kind = DebugOutline::Kind::Joint;
    o.closed = false;
    o.points = points;
    draw(o);
  }
}

}  // namespace engine
