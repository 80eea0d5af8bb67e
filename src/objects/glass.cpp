#include "objects/glass.hpp"

#include <cmath>

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(Glass) {}

namespace {
// The angle comes back from a quaternion, so a pane laid at 90 in the scene can read 89.99999; a pane
// tilted on purpose is tilted by whole degrees, far beyond this.
constexpr float kSameAngle = 0.001f;
bool IsAngle(float degrees, float want) {
  return std::fabs(degrees - want) < kSameAngle;
}
}  // namespace

void Glass::on_collision_begin(const engine::Contact& c) {
  const engine::GameObject& other = c.other_body_object();
  if (other.compare_tag(tags::Bullet) || other.compare_tag(tags::Trigger_Tesla) ||
      (c.other_object && c.other_object->compare_tag(tags::Trigger_Tesla)))
    Shatter();
}

void Glass::on_trigger_begin(const engine::Contact& c) {
  if (c.other_collider && c.other_collider->game_object().compare_tag(tags::Trigger_Tesla)) Shatter();
}

void Glass::Shatter() {
  engine::GameObject& pane = game_object();
  // A bullet and its tesla trigger can reach a pane in the same step.
  if (shattered_) return;
  shattered_ = true;
  ZB_SOUND(GlassExplosion);
  world().emit("shatter", engine::Json{{"name", pane.name()}});
  float z = transform().euler().z;
  GameController* gc = GameController::instance.get();
  const engine::Prefab* effect = nullptr;
  if (gc && IsAngle(z, 90))
    effect = &gc->eff_destroy_glass;
  else if (gc && (IsAngle(z, 0) || IsAngle(z, 360)))
    effect = &gc->eff_destroy_glass_hor;
  if (effect && *effect) {
    engine::Vec3 at = transform().position();
    engine::instantiate(*effect, {at.x, at.y, -5}, engine::Quat{}, pane.parent());
  }
}

// Gone only after the physics step: a pane marked for destruction drops out of the step's remaining
// contact reports, and the bullet that broke it would then miss its ricochet off it.
void Glass::on_frame() {
  if (shattered_) world().destroy(game_object());
}

}  // namespace zorbelin
