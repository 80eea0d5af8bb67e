// The weapon bar shows which weapon is in hand: that button wears its glow and stands a little larger
// than the others. It follows ItemManager::mode_cartridge each frame, whatever changed it.
#pragma once

#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/object/behaviour.hpp"

namespace zorbelin {

class WeaponBar : public engine::Behaviour {
 public:
  static constexpr float kScale = 1.12f;    // the button in hand, against 1 for the others
  static constexpr float kSeconds = 0.12f;  // to grow or shrink into place

  // The weapon buttons in MODE_CARTRIDGE order (they may change places on the bar: the tutorial lifts
  // one onto the dark overlay and puts it back last). Each one's child "glow" is shown while it is in hand.
  std::vector<engine::Ref<engine::GameObject>> buttons;

  void on_start() override;
  void on_frame() override;

  // The button of the weapon in hand; null for a value without a button.
  engine::GameObject* highlighted() const;
  // How much larger a button stands now (1 when not in hand): the bar adds grown - 1 to its scale.
  float grown(std::size_t i) const { return i < grown_.size() ? grown_[i] : 1; }

 private:
  void update(float dt);
  // What this bar has added to each button's scale, plus 1. It adds, as the press feedback does, so
  // that the two never disturb each other.
  std::vector<float> grown_;
};

}  // namespace zorbelin
