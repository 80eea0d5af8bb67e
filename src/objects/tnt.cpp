/*
 * Sorts contacts by the other object's tag into two outcomes: GoOff, which replaces the crate with
 * a blast, and MolotovBreaks, which replaces the bottle with fire pieces and leaves the crate
 * standing. The text given to GoOff goes on to Explode as the source of the blast.
 */
#include "objects/tnt.hpp"

#include <array>

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/vocabulary.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "weapons/item_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

ZB_REGISTER(TNT) {}

void TNT::GoOff(const char* source) {
  ZB_SOUND(TNTExplosion);
  // The transform is read after this call, so GoOff relies on a destroyed object staying readable
  // for the rest of the method.
  world().destroy(game_object());
  Explode(transform().position(), transform().rotation(), source);
}

void TNT::on_collision_begin(const engine::Contact& c) {
  GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Bullet)) GoOff("tnt");
  if (other.compare_tag(tags::Fire)) MolotovBreaks(other, c.point());
  if (other.compare_tag(tags::Ex_Fire)) GoOff("molotov-on-tnt");
}

void TNT::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  const GameObject& other = c.other_collider->game_object();
  if (other.compare_tag(tags::Trigger_Tesla) || other.compare_tag(tags::Explosion_Bom))
    GoOff("tnt");
  else if (other.compare_tag(tags::Ex_Fire))
    GoOff("molotov-on-tnt");
}

// The bottle breaks on the crate; the crate itself waits for a fire piece to touch it.
void TNT::MolotovBreaks(GameObject& molotov, Vec2 at) {
  ZB_SOUND(GlassExplosion);
  Vec3 m = molotov.transform().position();
  // From below the pieces fly up and out; from above or level they are pressed down onto the crate.
  const float F = m.y < transform().position().y ? 4.0f : -1.0f;
  // F scales the vertical part only: the second entry is (-120, 120) for a bottle below the
  // crate's centre and (-120, -30) otherwise. The first piece gets no push at all.
  const std::array<Vec2, 10> forces = {Vec2{0, 0},    {-120, 30 * F}, {-80, 40 * F}, {-50, 60 * F},
                                       {-20, 50 * F}, {120, 30 * F},  {20, 50 * F},  {50, 60 * F},
                                       {80, 40 * F},  {80, 30 * F}};
  ItemManager* im = ItemManager::instance.get();
  // Without an ItemManager no piece appears, yet the bottle is still destroyed below.
  for (int i = 0; i < GameStatic::number_explosion_fire && im; ++i) {
    SpawnEffect(im->explosion_fire_2, {m.x, m.y, 0});
    if (!im->explosion_fire) continue;
    GameObject& piece = engine::instantiate(im->explosion_fire, {at.x, at.y + 0.4f, 0}, engine::Quat{});
    piece.transform().set_rotation(UpTilt());
    // number_explosion_fire may exceed the table; pieces after the tenth spawn without a push, and
    // the index stays inside the array.
    if (static_cast<std::size_t>(i) < forces.size())
      if (auto* body = piece.get_component<engine::Rigidbody2D>())
        body->add_force(forces[static_cast<std::size_t>(i)]);
  }
  world().destroy(molotov);
}

}  // namespace zorbelin
