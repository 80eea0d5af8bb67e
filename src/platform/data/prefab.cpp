/*
 * Creates live objects from a Prefab, either by building its parsed template with TreeBuilder or
 * by cloning a live object. Cloning takes two passes: clone_tree() creates the objects and
 * behaviours and fills the remap table, then copy_object() copies the field values through that
 * table. Both passes run between begin_build() and end_build(), and the overload that places the
 * root wraps a further pair around the whole.
 */
#include "platform/data/prefab.hpp"

#include "platform/data/tree_builder.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace engine {

std::string Prefab::name() const {
  if (data_) return data_->name;
  if (GameObject* o = original_.get()) return o->path();
  return {};
}

namespace {

struct Pair {
  const Behaviour* src;
  Behaviour* dst;
};

// The recursion hands the same remap and pairs down, so both cover the whole tree when the
// outermost call returns.
GameObject& clone_tree(World& world, GameObject& src, GameObject* parent, RemapTable& remap,
                       std::vector<Pair>& pairs) {
  GameObject& dst = world.create(src.name(), parent);
  dst.set_tag(src.tag());
  dst.set_layer(src.layer());
  dst.set_active(src.active_self());
  dst.transform().set_local_position(src.transform().local_position());
  dst.transform().set_local_rotation(src.transform().local_rotation());
  dst.transform().set_local_scale(src.transform().local_scale());
  remap[&src] = &dst;
  for (auto& b : src.behaviours()) {
    if (!b->type_info()) continue;  // added in code, not from data: nothing to copy it by
    Behaviour& copy = dst.attach(TypeRegistry::get().make(*b->type_info()));
    copy.set_enabled(b->enabled());
    remap[b.get()] = &copy;
    pairs.push_back({b.get(), &copy});
  }
  for (std::size_t i = 0; i < src.child_count(); ++i) clone_tree(world, *src.child(i), &dst, remap, pairs);
  return dst;
}

GameObject& copy_object(GameObject& original, GameObject* parent) {
  World& world = original.world();
  world.begin_build();
  RemapTable remap;
  std::vector<Pair> pairs;
  GameObject& root = clone_tree(world, original, parent, remap, pairs);
  // Fields wait until the whole tree is cloned: a parent's reference to its child, copied earlier,
  // would find no entry in the table and keep pointing at the original child.
  for (auto& p : pairs)
    for (auto& f : p.src->type_info()->fields) f.copy(*p.src, *p.dst, remap);
  world.end_build();
  return root;
}

}  // namespace

GameObject& instantiate(const Prefab& prefab, GameObject* parent) {
  if (GameObject* o = prefab.original()) return copy_object(*o, parent);
  World& w = parent ? parent->world() : world();
  if (!prefab.data()) throw DataError("(none)", "", "instantiating an empty template");
  return TreeBuilder(w).build(*prefab.data(), parent);
}

GameObject& instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent) {
  World& w = parent ? parent->world() : world();
  // Built hidden under the world's build so that the created hooks see the final position.
  w.begin_build();
  GameObject* obj = nullptr;
  try {
    obj = &instantiate(prefab, parent);
  } catch (...) {
    // The outer build is closed on failure as well, so that the begin_build() above does not stay
    // unmatched when the exception moves on.
    w.end_build();
    throw;
  }
  obj->transform().set_position(position);
  obj->transform().set_rotation(rotation);
  w.end_build();
  return *obj;
}

GameObject& instantiate(GameObject& original, Vec3 position, Quat rotation, GameObject* parent) {
  return instantiate(Prefab(original), position, rotation, parent);
}

}  // namespace engine
