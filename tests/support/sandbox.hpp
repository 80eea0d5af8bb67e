// A corner of the level scene far from the level itself, where a test builds the few objects it needs
// from the game's real templates: floors, crates, planks, zombies, and shots fired at them.
#pragma once

#include <string>
#include <vector>

#include "level/bullet.hpp"
#include "platform/data/resources.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "support/level_fixture.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace testing_support {

class Sandbox : public LevelFixture {
 protected:
  static constexpr engine::Vec2 kAt{100, 100};

  engine::GameObject& spawn(const std::string& tmpl, engine::Vec2 at, engine::Vec3 scale = {1, 1, 1}) {
    auto& o = engine::instantiate(engine::Prefab(engine::Resources::get().template_named(tmpl)),
                                  {at.x, at.y, 0}, engine::Quat{});
    o.transform().set_local_scale(scale);
    return o;
  }
  engine::GameObject& spawn(const engine::Prefab& p, engine::Vec2 at) {
    return engine::instantiate(p, {at.x, at.y, 0}, engine::Quat{});
  }
  // A stone floor whose top is at `top`, centred on x.
  engine::GameObject& floor(float x, float top, float width = 12) {
    return spawn("level/wall", {x, top - 0.25f}, {width, 0.5f, 1});
  }
  // A plain object with a box collider and a tag, as a level would make one.
  engine::GameObject& tagged_box(const std::string& tag, engine::Vec2 at, engine::Vec2 size, bool trigger) {
    auto& o = world->create(tag);
    o.set_tag(tag);
    o.transform().set_position({at.x, at.y, 0});
    auto& box = o.add_component<engine::BoxCollider2D>();
    box.set_size(size);
    box.set_trigger(trigger);
    return o;
  }
  // A bullet fired from `from` along `dir`, with the path the aim guide would have given it.
  engine::Ref<engine::GameObject> fire_bullet(engine::Vec2 from, engine::Vec2 dir) {
    zorbelin::ItemManager::mode_cartridge = zorbelin::BULLET;
    zorbelin::LaserGun::instance->lst_point_bullet =
        std::make_shared<std::vector<engine::Vec2>>(std::vector<engine::Vec2>{from});
    auto& b = spawn(zorbelin::ItemManager::instance->it_bullet, from);
    b.get_component<zorbelin::Bullet>()->_direction = dir;
    return engine::Ref<engine::GameObject>(b);
  }
  // A thrown grenade or molotov: once launched (its first frame), its velocity is set to `v`.
  engine::Ref<engine::GameObject> throw_item(const engine::Prefab& p, engine::Vec2 from, engine::Vec2 v) {
    auto& o = spawn(p, from);
    engine::Ref<engine::GameObject> ref(o);
    frames(1);
    if (ref) ref->get_component<engine::Rigidbody2D>()->set_velocity(v);
    return ref;
  }
  std::vector<engine::GameObject*> named(const std::string& name) {
    std::vector<engine::GameObject*> out;
    world->visit([&](engine::GameObject& o) {
      if (o.name() == name && !o.destroy_pending()) out.push_back(&o);
      return true;
    });
    return out;
  }
  std::vector<std::string> event_values(const std::string& type, const std::string& key) {
    std::vector<std::string> out;
    for (auto& e : world->events().events())
      if (e["type"] == type && e.contains(key)) out.push_back(e[key].get<std::string>());
    return out;
  }
  int log_lines(const std::string& line) {
    int n = 0;
    for (auto& l : world->log().lines()) n += l == line;
    return n;
  }
};

}  // namespace testing_support
