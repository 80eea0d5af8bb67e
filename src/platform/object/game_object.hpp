// Scene objects: a name, a tag, a layer, an active flag, a transform, ordered children and behaviours.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class Behaviour;
class GameObject;
class World;

// Position, rotation and scale of an object relative to its parent, and the world values derived from them.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(owner) {}

  Vec3 local_position() const { return local_position_; }
  Vec3 local_euler() const { return local_rotation_.to_euler(); }
  Quat local_rotation() const { return local_rotation_; }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_euler(Vec3 degrees) { set_local_rotation(Quat::from_euler(degrees)); }
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);

  Vec3 position() const { return world().t; }
  void set_position(Vec3 p);
  Quat rotation() const;
  Vec3 euler() const { return rotation().to_euler(); }
  void set_rotation(Quat q);
  void set_euler(Vec3 degrees) { set_rotation(Quat::from_euler(degrees)); }
  // Product of the local scales up the parent chain (exact while rotations are multiples of 90 degrees).
  Vec3 lossy_scale() const;

  // Object space -> world space, and back.
  const Affine& world() const;
  Vec3 transform_point(Vec3 p) const { return world().apply(p); }
  Vec3 inverse_transform_point(Vec3 p) const { return world().inverse().apply(p); }
  Vec3 right() const;  // world direction of the local x axis, unit length
  Vec3 up() const;

  // Counts every change made to this transform or a parent; the physics layer uses it to tell a script's
  // teleport from its own write-back.
  std::uint64_t version() const { return version_; }

  GameObject& game_object() const { return owner_; }

 private:
  friend class GameObject;
  void invalidate();

  GameObject& owner_;
  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_{1, 1, 1};
  mutable Affine world_;
  mutable bool world_dirty_ = true;
  std::uint64_t version_ = 0;
};

class GameObject : public Tracked {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool compare_tag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void set_layer(int layer) { layer_ = layer; }

  bool active_self() const { return active_self_; }
  bool active_in_hierarchy() const { return active_in_hierarchy_; }
  // Hiding stops the object's hooks, rendering and physics and ends its timed routines.
  void set_active(bool active);

  // Survives scene loads (set on service objects).
  bool persistent() const { return persistent_; }
  void set_persistent(bool p);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  GameObject* parent() const { return parent_; }
  GameObject* root();
  std::size_t child_count() const { return children_.size(); }
  GameObject* child(std::size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  // Moves this object under `parent` (null: to the scene root). With keep_world the world position,
  // rotation and scale stay and the local values are adjusted; otherwise the local values stay.
  void set_parent(GameObject* parent, bool keep_world = true);
  int sibling_index() const;
  void set_sibling_index(int index);
  bool is_descendant_of(const GameObject& ancestor) const;

  // Finds a descendant by a relative path: names separated by '/', "#k" for the k-th child, ".." for the
  // parent.
  GameObject* find(std::string_view path);
  // Full path from the scene root, "/Canvas/item/grenade".
  std::string path() const;

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto b = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *b;
    attach(std::move(b));
    return ref;
  }
  // Adds a behaviour that was built elsewhere (the data loader does this).
  Behaviour& attach(std::unique_ptr<Behaviour> b);

  template <class T>
  T* get_component() const {
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !is_removed(*b)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& b : behaviours_)
      if (auto* t = dynamic_cast<T*>(b.get()); t && !is_removed(*b)) out.push_back(t);
    return out;
  }
  // This object first, then its descendants depth-first.
  template <class T>
  T* get_component_in_children(bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& c : children_)
      if (auto* t = c->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  void get_components_in_children(std::vector<T*>& out, bool include_inactive = false) {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto* t : get_components<T>()) out.push_back(t);
    for (auto& c : children_) c->get_components_in_children<T>(out, include_inactive);
  }
  template <class T>
  T* get_component_in_parent() {
    for (GameObject* o = this; o; o = o->parent_)
      if (auto* t = o->get_component<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class World;
  friend class Transform;
  static bool is_removed(const Behaviour& b);
  void update_active_in_hierarchy(bool parent_active);
  void on_parent_changed();

  World& world_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool persistent_ = false;
  bool destroy_pending_ = false;
  Transform transform_{*this};
  GameObject* parent_ = nullptr;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

}  // namespace engine
