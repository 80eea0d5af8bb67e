/*
 * Lights and enlarges one button of a list, picked by a global mode value used as index. Start and
 * frame share one update, which moves each button's extra scale a bounded step towards its target
 * and adds just the change to the transform, so scale from elsewhere survives.
 */
#include "weapons/weapon_bar.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "weapons/item_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;

ZB_REGISTER(WeaponBar) {
  f.field("buttons", &WeaponBar::buttons);
}

GameObject* WeaponBar::highlighted() const {
  int m = ItemManager::mode_cartridge;
  if (m < 0 || static_cast<std::size_t>(m) >= buttons.size()) return nullptr;
  return buttons[static_cast<std::size_t>(m)].get();
}

// The bar opens on the weapon in hand already standing out.
void WeaponBar::on_start() {
  update(kSeconds);
}

void WeaponBar::on_frame() {
  update(world().clock().unscaled_delta_time());
}

void WeaponBar::update(float dt) {
  grown_.resize(buttons.size(), 1.0f);
  const GameObject* lit = highlighted();
  // The clamp keeps a step between 0 and the full 0.12: a frame of 0.03 s moves a button by 0.03,
  // while on_start passes kSeconds and arrives in one call.
  const float step = (kScale - 1) * std::clamp(dt / kSeconds, 0.0f, 1.0f);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    GameObject* b = buttons[i].get();
    if (!b) continue;
    const bool on = b == lit;
    if (GameObject* glow = b->find("glow"); glow && glow->active_self() != on) glow->set_active(on);
    float want = on ? kScale : 1.0f;
    float now = grown_[i] < want ? std::min(want, grown_[i] + step) : std::max(want, grown_[i] - step);
    if (now == grown_[i]) continue;
    engine::Vec3 s = b->transform().local_scale();
    float d = now - grown_[i];
    b->transform().set_local_scale({s.x + d, s.y + d, s.z});
    grown_[i] = now;
  }
}

}  // namespace zorbelin
