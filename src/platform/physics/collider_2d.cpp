/*
 * Keeps a collider's Box2D fixtures in step with its scene object. Setters either write to the
 * live fixtures or set a flag; sync() then finds the nearest body, builds the outline in that
 * body's space and replaces the fixtures only when something relevant changed. The fixtures hang
 * on the Rigidbody2D's body, or on a static body owned by the collider when there is none. Each
 * fixture's user data points back to its collider, which is how contacts are matched to colliders.
 */
#include "platform/physics/collider_2d.hpp"

#include <box2d/box2d.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/physics/contact_recorder.hpp"
#include "platform/physics/physics_limits.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace engine {

namespace {

b2Vec2 to_box2d(Vec2 v) {
  return {v.x, v.y};
}

// NaN, infinities and negative values become 0.
float non_negative(float v) {
  return std::isfinite(v) && v > 0 ? v : 0;
}

}  // namespace

Collider2D::Collider2D() = default;

Collider2D::~Collider2D() {
  // Fixtures go first, because Box2D frees a body's remaining fixtures along with it.
  release_fixtures();
  static_body_.reset();
}

// --- lifecycle

void Collider2D::on_created() {
  physics_ = &world().system<PhysicsWorld>();
  physics_->add(*this);
  // Applied once: a copy of this collider takes its enabled flag from the original instead.
  if (!enabled_in_data_) {
    enabled_in_data_ = true;
    set_enabled(false);
  }
}

// Makes nothing in Box2D yet; the flag lets the next sync() past its early return.
void Collider2D::on_enabled() {
  live_ = true;
  needs_attach_ = true;
}

void Collider2D::on_disabled() {
  live_ = false;
  detach();
}

void Collider2D::on_destroyed() {
  live_ = false;
  detach();
  if (physics_) physics_->remove(*this);
}

// Undoes the attachment and can be called again harmlessly, as on_destroyed() may do after
// on_disabled(). The body's mass is marked dirty because it has lost pieces.
void Collider2D::detach() {
  release_fixtures();
  static_body_.reset();
  if (body_) {
    auto& list = body_->colliders_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    body_->mass_dirty_ = true;
    body_ = nullptr;
  }
  needs_attach_ = true;
}

void Collider2D::release_fixtures() {
  // Each destroy resets the body's mass from the densities; the body re-applies its own afterwards.
  fixtures_.clear();
}

void Collider2D::fixture_lost(b2Fixture* fixture) {
  // Box2D is already freeing this fixture, so release() drops the pointer without running the
  // deleter. The emptied handle is then erased, and the flag makes the next sync() build the
  // pieces again.
  for (auto& f : fixtures_)
    if (f.get() == fixture) (void)f.release();
  std::erase_if(fixtures_, [](const FixtureHandle& f) { return !f; });
  needs_reshape_ = true;
}

// --- settings

void Collider2D::set_trigger(bool trigger) {
  // Setting the same value must not rebuild, since destroying the fixtures also destroys their
  // contacts.
  if (is_trigger_ == trigger) return;
  is_trigger_ = trigger;
  rebuild_fixtures_now();
}

void Collider2D::set_offset(Vec2 offset) {
  offset_ = offset;
  geometry_changed();
}

void Collider2D::set_friction(float friction) {
  friction_ = non_negative(friction);
  for (auto& f : fixtures_) f->SetFriction(friction_);
  // Touching contacts mixed the old value when they began.
  if (b2Body* b = fixtures_.empty() ? nullptr : fixtures_.front()->GetBody())
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->contact->ResetFriction();
}

void Collider2D::set_bounciness(float bounciness) {
  bounciness_ = non_negative(bounciness);
  for (auto& f : fixtures_) f->SetRestitution(bounciness_);
  // As with friction, contacts keep the mixed value until reset. The list covers the whole body,
  // and each contact is mixed again from its own two fixtures.
  if (b2Body* b = fixtures_.empty() ? nullptr : fixtures_.front()->GetBody())
    for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) e->contact->ResetRestitution();
}

void Collider2D::set_collision_group(int group) {
  collision_group_ = group;
  for (auto& f : fixtures_) {
    // Copied and set back so that the other filter bits survive; SetFilterData also makes Box2D
    // filter existing contacts again.
    b2Filter filter = f->GetFilterData();
    filter.groupIndex = group_index();
    f->SetFilterData(filter);
  }
}

int16_t Collider2D::group_index() {
  // A plain cast would wrap: 40000 would become -25536, a negative group whose members never
  // touch. Setting warned_ here also silences the outline warnings in sync().
  if (collision_group_ < INT16_MIN || collision_group_ > INT16_MAX) {
    if (!warned_)
      PhysicsWorld::warn(*this, "collision group " + std::to_string(collision_group_) +
                                    " is out of range (-32768 to 32767); using no group");
    warned_ = true;
    collision_group_ = 0;
  }
  return static_cast<int16_t>(collision_group_);
}

void Collider2D::set_density(float density) {
  density_ = std::min(non_negative(density), static_cast<float>(kDensityRange.hi));
  for (auto& f : fixtures_) f->SetDensity(density_);
  // SetDensity alone leaves the body's mass as it was.
  if (body_) body_->apply_mass();
}

// --- queries

Rigidbody2D* Collider2D::nearest_body() const {
  return game_object().get_component_in_parent<Rigidbody2D>();
}

Rigidbody2D* Collider2D::attached_rigidbody() const {
  // Once attached, a null body_ is a real answer: the collider is static. Before that, or while
  // disabled, body_ tells nothing and the parents are searched.
  if (live_ && !needs_attach_) return body_;
  return nearest_body();
}

bool Collider2D::is_touching(const Collider2D& other) const {
  if (physics_) physics_->sync();
  for (const auto& f : fixtures_)
    for (b2ContactEdge* e = f->GetBody()->GetContactList(); e; e = e->next) {
      b2Contact* c = e->contact;
      if (!c->IsTouching()) continue;
      // The body's list holds contacts of all its fixtures, and this one may be on either side, so
      // contacts of other pieces are skipped.
      b2Fixture* mine = c->GetFixtureA() == f.get()   ? c->GetFixtureA()
                        : c->GetFixtureB() == f.get() ? c->GetFixtureB()
                                                      : nullptr;
      if (!mine) continue;
      b2Fixture* theirs = mine == c->GetFixtureA() ? c->GetFixtureB() : c->GetFixtureA();
      if (theirs->GetUserData().pointer == reinterpret_cast<uintptr_t>(&other)) return true;
    }
  return false;
}

bool Collider2D::overlap_point(Vec2 world_point) const {
  if (physics_) physics_->sync();
  // One piece containing the point is enough. Edge pieces have no area and never contain it.
  return std::any_of(fixtures_.begin(), fixtures_.end(),
                     [&](const FixtureHandle& f) { return f->TestPoint(to_box2d(world_point)); });
}

// --- keeping Box2D in step with the object

void Collider2D::sync() {
  std::uint64_t version = transform().version();
  // The version covers changes to the transform, the flags everything else. All three are stored
  // only at the end.
  if (!needs_attach_ && !needs_reshape_ && version == synced_version_) return;
  Rigidbody2D* want = nearest_body();
  // Leaves the flags and version alone, so the next call tries again.
  if (want && !want->body_) return;  // its body is not made yet: wait for it

  // A new body above may not be the nearest one: only a change of body re-makes the fixtures.
  bool attached = body_ || static_body_;
  // body_ is null for a static collider, so this also catches gaining or losing a Rigidbody2D.
  bool reattach = !attached || want != body_;
  // Moving to another body or taking a new shape is not leaving what this collider touches.
  physics_->contacts_->hold_ends_of(this);
  if (reattach) detach();

  // The space the pieces are built in: the body's, or for a static collider its own object's.
  Pose2D at;
  if (want) {
    // Read from Box2D, because fixtures are placed relative to the body's pose there.
    at = {{want->body_->GetPosition().x, want->body_->GetPosition().y}, want->body_->GetAngle()};
  } else {
    at = pose_of(Affine2D::project(transform().world()));
    // Falls back to the origin with no rotation; to_body then carries the object's whole
    // placement.
    if (!within_physics_reach(at.position) || !std::isfinite(at.angle)) at = {};
  }
  Affine2D frame = Affine2D::rigid(at.position, at.angle);
  // With the body at (10, 0) turned 90 degrees and the object at (10, 3), the object's origin
  // lands at (3, 0). Scale, mirror and tilt remain in to_body, as the frame holds only position
  // and angle.
  Affine2D to_body = frame.inverse_rigid() * Affine2D::project(transform().world());
  Vec3 s = transform().lossy_scale();
  ColliderShapes shapes;
  build_shapes(shapes, to_body, {std::fabs(s.x), std::fabs(s.y)});
  if (shapes.malformed() && !warned_) {
    PhysicsWorld::warn(*this, "the outline crosses itself or is not finite; using what can be used of it");
    warned_ = true;
  }
  if (shapes.out_of_reach() && !warned_) {
    PhysicsWorld::warn(*this,
                       "reaches further than " + show_number(kMaxPhysicsCoordinate) +
                           " units from its body (scaled too large?); the pieces that do are left out");
    warned_ = true;
  }

  if (reattach) {
    body_ = want;
    if (want) {
      want->colliders_.push_back(this);
    } else {
      b2BodyDef def;
      def.type = b2_staticBody;
      def.position = to_box2d(at.position);
      def.angle = at.angle;
      static_body_.reset(physics_->b2world_->CreateBody(&def));
    }
  } else if (!want) {
    // Already attached and without a Rigidbody2D, so static_body_ is set. A plain move changes
    // only this pose: the outline is relative to it, and the fixtures can stay.
    b2Body& b = *static_body_;
    if (b.GetPosition().x != at.position.x || b.GetPosition().y != at.position.y ||
        b.GetAngle() != at.angle) {
      b.SetTransform(to_box2d(at.position), at.angle);
      wake_neighbours();
    }
  }
  // An object moving rigidly with its body gets the same outline up to rounding, so its fixtures
  // and contacts are kept. The flag forces a rebuild even for an equal outline, as when a fixture
  // was lost.
  bool rebuild = reattach || needs_reshape_ || !shapes.nearly_equal(shapes_);
  shapes_ = std::move(shapes);
  if (rebuild) {
    release_fixtures();
    create_fixtures();
  }
  // Ends the hold begun before detach(). An early return between the two would leave it in force.
  physics_->contacts_->hold_ends_of(nullptr);
  needs_attach_ = false;
  needs_reshape_ = false;
  synced_version_ = version;
}

void Collider2D::create_fixtures() {
  b2Body* b = body_ ? body_->body_.get() : static_body_.get();
  if (!b) return;
  // Before Box2D sums the new pieces' inertia, which it does as they are added.
  if (body_ && shapes_.inertia_lost_in_rounding()) body_->lock_rotation_for_precision(*this);
  b2FixtureDef def;
  // Limited again here, so that a field filled without its setter still gives a finite,
  // non-negative value.
  def.friction = non_negative(friction_);
  def.restitution = non_negative(bounciness_);
  def.density = std::min(non_negative(density_), static_cast<float>(kDensityRange.hi));
  def.isSensor = is_trigger_;
  def.filter.groupIndex = group_index();
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  for (const ColliderShape& s : shapes_.shapes()) {
    // CreateFixture copies the shape, so these locals need to last only for one pass.
    b2CircleShape circle;
    b2PolygonShape polygon;
    b2EdgeShape edge;
    switch (s.kind) {
      case ColliderShape::Kind::Circle:
        circle.m_p = to_box2d(s.center);
        circle.m_radius = s.radius;
        def.shape = &circle;
        break;
      case ColliderShape::Kind::Polygon: {
        // s.count must not exceed b2_maxPolygonVertices, the size of this array.
        b2Vec2 v[b2_maxPolygonVertices];
        for (int i = 0; i < s.count; ++i) v[i] = to_box2d(s.points[static_cast<std::size_t>(i)]);
        polygon.Set(v, s.count);
        def.shape = &polygon;
        break;
      }
      case ColliderShape::Kind::Edge:
        edge.SetTwoSided(to_box2d(s.points[0]), to_box2d(s.points[1]));
        def.shape = &edge;
        break;
    }
    fixtures_.emplace_back(b->CreateFixture(&def));
  }
  // Adding pieces with density makes Box2D recompute the mass, so the body must apply its own
  // again.
  if (body_) body_->mass_dirty_ = true;
  wake_neighbours();
}

void Collider2D::wake_neighbours() {
  // Box2D only updates contacts that have an awake body, and a new trigger wakes nobody: without this a
  // trigger appearing beside a resting body (a blast beside a crate) would never report it.
  if (fixtures_.empty()) return;
  b2Body* own = fixtures_.front()->GetBody();
  b2AABB box;
  bool first = true;
  for (const auto& f : fixtures_) {
    b2AABB piece;
    // Child 0 is the whole shape for circles, polygons and single edges.
    f->GetShape()->ComputeAABB(&piece, own->GetTransform(), 0);
    // A new b2AABB has no set bounds, so the first piece is assigned rather than combined.
    if (first)
      box = piece;
    else
      box.Combine(piece);
    first = false;
  }
  struct Waker final : b2QueryCallback {
    bool ReportFixture(b2Fixture* f) override {
      if (f->GetBody()->GetType() == b2_dynamicBody) f->GetBody()->SetAwake(true);
      // True continues the query with the next fixture.
      return true;
    }
  } waker;
  physics_->b2world_->QueryAABB(&waker, box);
  if (own->GetType() == b2_dynamicBody) own->SetAwake(true);
}

void Collider2D::rebuild_fixtures_now() {
  if (fixtures_.empty()) return;  // nothing in Box2D yet: the next sync builds it with the new setting
  release_fixtures();
  // Uses shapes_ from the last sync(), so the pieces keep their geometry and take on the current
  // settings.
  create_fixtures();
  if (body_) body_->apply_mass();
}

}  // namespace engine
