/*
 * Keeps each object's transform and its place in the object tree. A setter stores a local value
 * and marks the object and its descendants stale; the next read of the world matrix rebuilds it
 * from the parent's. Objects own their children and behaviours, while the World owns the roots, so
 * moves between parents go through World::reparent. Changes of the active state spread down the
 * tree and are reported to the World, which runs the hooks.
 */
#include "platform/object/game_object.hpp"

#include <algorithm>
#include <charconv>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

namespace engine {

// --- Transform

void Transform::invalidate() {
  world_dirty_ = true;
  ++version_;
  // Descend even when this transform is already stale: each change must also raise the version of
  // every descendant.
  for (auto& c : owner_.children_) c->transform_.invalidate();
}

void Transform::set_local_position(Vec3 p) {
  local_position_ = p;
  invalidate();
}

void Transform::set_local_rotation(Quat q) {
  local_rotation_ = q;
  invalidate();
}

void Transform::set_local_scale(Vec3 s) {
  local_scale_ = s;
  invalidate();
}

const Affine& Transform::world() const {
  if (world_dirty_) {
    Affine local = Affine::compose(local_position_, local_rotation_, local_scale_);
    // Asking the parent for its matrix refreshes stale ancestors first, so a clean transform never
    // sits under a stale one.
    world_ = owner_.parent_ ? owner_.parent_->transform_.world() * local : local;
    world_dirty_ = false;
  }
  return world_;
}

void Transform::set_position(Vec3 p) {
  local_position_ = owner_.parent_ ? owner_.parent_->transform_.world().inverse().apply(p) : p;
  invalidate();
}

Quat Transform::rotation() const {
  return owner_.parent_ ? owner_.parent_->transform_.rotation() * local_rotation_ : local_rotation_;
}

void Transform::set_rotation(Quat q) {
  local_rotation_ = owner_.parent_ ? owner_.parent_->transform_.rotation().inverse() * q : q;
  invalidate();
}

Vec3 Transform::lossy_scale() const {
  Vec3 s = local_scale_;
  for (GameObject* p = owner_.parent_; p; p = p->parent_) s = engine::scale(s, p->transform_.local_scale_);
  return s;
}

Vec3 Transform::right() const {
  return rotation().rotate({1, 0, 0});
}
Vec3 Transform::up() const {
  return rotation().rotate({0, 1, 0});
}

// --- GameObject

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)) {}

GameObject::~GameObject() {
  // Children and behaviours go with their owner; their life tokens clear as they are freed.
  mark_dead();
  // The object is already marked dead here, so a Ref to it reads as null while its children and
  // behaviours are being freed.
  children_.clear();
  behaviours_.clear();
}

bool GameObject::is_removed(const Behaviour& b) {
  return b.removed_;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  update_active_in_hierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
  world_.notify_set_active(*this);
}

void GameObject::update_active_in_hierarchy(bool parent_active) {
  bool now = parent_active && active_self_;
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  world_.object_activation_changed(*this);
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->update_active_in_hierarchy(now);
}

void GameObject::set_persistent(bool p) {
  persistent_ = p;
  world_.object_persistence_changed(*this);
}

GameObject* GameObject::root() {
  GameObject* o = this;
  while (o->parent_) o = o->parent_;
  return o;
}

bool GameObject::is_descendant_of(const GameObject& ancestor) const {
  for (const GameObject* o = parent_; o; o = o->parent_)
    if (o == &ancestor) return true;
  return false;
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_) return;
  if (parent && (parent == this || parent->is_descendant_of(*this))) return;  // would make a cycle
  // Read the world values before reparent, since all three are computed through the current parent
  // chain.
  Vec3 wp = transform_.position();
  Quat wr = transform_.rotation();
  Vec3 ws = transform_.lossy_scale();
  world_.reparent(*this, parent);
  if (keep_world) {
    if (parent) {
      transform_.local_position_ = parent->transform_.world().inverse().apply(wp);
      transform_.local_rotation_ = parent->transform_.rotation().inverse() * wr;
      Vec3 ps = parent->transform_.lossy_scale();
      // A zero parent scale cannot be divided out, so the world value is kept; otherwise world 6
      // under parent 3 gives local 2.
      auto div = [](float a, float b) { return b == 0 ? a : a / b; };
      transform_.local_scale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    } else {
      transform_.local_position_ = wp;
      transform_.local_rotation_ = wr;
      transform_.local_scale_ = ws;
    }
  }
  transform_.invalidate();
  update_active_in_hierarchy(parent ? parent->active_in_hierarchy_ : true);
}

int GameObject::sibling_index() const {
  auto& list = world_.siblings_of(const_cast<GameObject&>(*this));
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return static_cast<int>(i);
  return -1;
}

void GameObject::set_sibling_index(int index) {
  // The index counts the list after this object has been taken out: in A, B, C, moving A to 1
  // gives B, A, C. A negative or too large index means the end.
  world_.reparent(*this, parent_, index);
}

static GameObject* step(GameObject* from, std::string_view segment) {
  if (segment == "..") return from->parent();
  // "#2" is the third child; a lone "#" is treated as a name, and "#2x" yields null because the
  // whole rest must be a number.
  if (segment.size() > 1 && segment[0] == '#') {
    std::size_t k = 0;
    auto [p, ec] = std::from_chars(segment.data() + 1, segment.data() + segment.size(), k);
    if (ec != std::errc() || p != segment.data() + segment.size()) return nullptr;
    return from->child(k);
  }
  for (std::size_t i = 0; i < from->child_count(); ++i)
    if (from->child(i)->name() == segment) return from->child(i);
  return nullptr;
}

GameObject* GameObject::find(std::string_view path) {
  GameObject* o = this;
  while (o && !path.empty()) {
    auto slash = path.find('/');
    std::string_view seg = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty segments are skipped, so an empty path returns this object and a leading slash does
    // not restart at the scene root.
    if (seg.empty() || seg == ".") continue;
    o = step(o, seg);
  }
  return o;
}

std::string GameObject::path() const {
  std::string p = "/" + name_;
  for (const GameObject* o = parent_; o; o = o->parent_) p = "/" + o->name_ + p;
  return p;
}

Behaviour& GameObject::attach(std::unique_ptr<Behaviour> b) {
  // Set the owner and store the behaviour before telling the World, which reads object_ and may
  // run on_created at once.
  b->object_ = this;
  Behaviour& ref = *b;
  behaviours_.push_back(std::move(b));
  world_.behaviour_attached(ref);
  return ref;
}

}  // namespace engine
