/*
 * Answers contacts from solid and trigger colliders alike: a bullet only makes a sound here, while
 * a blast area replaces the box's velocity outright.
 */
#include "objects/iron_box.hpp"

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"
#include "platform/physics/rigidbody_2d.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(IronBox) {}

void IronBox::on_collision_begin(const engine::Contact& c) {
  if (c.other_body_object().compare_tag(tags::Bullet)) ZB_SOUND(BulletShield);
}

void IronBox::on_trigger_begin(const engine::Contact& c) {
  if (!c.other_collider) return;
  const engine::GameObject& other = c.other_collider->game_object();
  if (other.compare_tag(tags::Bullet)) ZB_SOUND(BulletShield);
  // The sign of the distance gives the direction: a box at x = 3 and a blast at x = 1 give (3 - 1)
  // * 4 = 8 to the right, and a box at x = 0 gives 4 to the left.
  if (other.compare_tag(tags::Explosion_Bom)) {
    // The vertical speed is dropped too: a box right above the blast stops where it is.
    if (auto* body = game_object().get_component<engine::Rigidbody2D>())
      body->set_velocity({(transform().position().x - other.transform().position().x) * kBlastShove, 0});
  }
}

}  // namespace zorbelin
