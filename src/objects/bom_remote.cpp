/*
 * Finds its target by tag at the start, then waits for a trigger contact that sets it off. The
 * first accepted hit latches the flag and switches the lamp, then shows the effect, reports and
 * destroys the target.
 */
#include "objects/bom_remote.hpp"

#include "audio/sound_manager.hpp"
#include "core/scale_fix.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "objects/blast.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/contact.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(BomRemote) {
  f.field("bom2", &BomRemote::bom2);
  f.field("isExploze", &BomRemote::isExploze);
}

void BomRemote::on_start() {
  // Replaces whatever the level data bound to this field; the search is not repeated later.
  bom2 = engine::Ref<engine::GameObject>(world().find_with_tag(tags::Bom2));
  KeepSizeUnderParent(game_object(), 0);
}

void BomRemote::on_trigger_begin(const engine::Contact& c) {
  if (isExploze || !c.other_collider) return;
  const engine::GameObject& other = c.other_collider->game_object();
  if (!other.compare_tag(tags::Bullet) && !other.compare_tag(tags::Trigger_Tesla)) return;
  ZB_SOUND(BoomExplosion);
  // Latched before the target is checked, so a charge without a target is spent too.
  isExploze = true;
  // The charge stays where it is; its lamp goes out.
  for (std::size_t i = 0; i < game_object().child_count(); ++i) {
    engine::GameObject* c = game_object().child(i);
    if (c->name() == "lamp" || c->name() == "spent") c->set_active(c->name() == "spent");
  }
  if (!bom2) return;
  engine::Vec3 at = bom2->transform().position();
  if (GameController* gc = GameController::instance.get())
    SpawnEffect(gc->eff_destroy_brick, {at.x, at.y, -5});
  // The position and name are read before the target is destroyed.
  world().emit("remote", engine::Json{{"name", bom2->name()}});
  world().destroy(*bom2);
}

}  // namespace zorbelin
