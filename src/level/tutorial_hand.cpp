/*
 * Keeps the caption beside a tutorial hand in step with where the hand sits. Being created,
 * started or drawn all lead to refresh, which hides or shows the line, takes its text and offset
 * from place or the defaults, and then positions it.
 */
#include "level/tutorial_hand.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/ui/bob.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;

ZB_REGISTER(TutorialHand) {
  f.field("txt_hint", &TutorialHand::txt_hint);
  f.field("text", &TutorialHand::text);
  f.field("offset", &TutorialHand::offset);
  f.field("places", &TutorialHand::places);
  f.field("covered_by", &TutorialHand::covered_by);
}

const HandPlace* TutorialHand::place() const {
  // List order decides, not nearness: an earlier entry naming a distant ancestor beats a later one
  // naming the direct parent.
  for (const HandPlace& p : places)
    for (const GameObject* o = game_object().parent(); o; o = o->parent())
      if (o->name() == p.under) return &p;
  return nullptr;
}

void TutorialHand::refresh() {
  if (!txt_hint) return;
  bool covered = false;
  for (const auto& panel : covered_by) covered = covered || (panel && panel->active_in_hierarchy());
  GameObject& line = txt_hint->game_object();
  if (line.active_self() == covered) line.set_active(!covered);
  const HandPlace* p = place();
  const std::string& want = p ? p->text : text;
  if (txt_hint->text != want) txt_hint->text = want;
  // Against the hand's tapping, so that the line reads steadily.
  engine::Vec2 at = p ? p->offset : offset;
  // With an offset of (10, 5) and a bob of (0, 3) the line is put at (10, 2), which cancels the
  // hand's movement.
  if (auto* bob = game_object().get_component<engine::Bob>()) at -= bob->offset();
  engine::Transform& t = line.transform();
  float z = t.local_position().z;
  t.set_local_position({at.x, at.y, z});
}

}  // namespace zorbelin
