/*
 * Computes the tuning values that depend on saved upgrades and restores the defaults.
 */
#include "core/game_static.hpp"

#include "core/saved_keys.hpp"

namespace zorbelin {

// With nothing saved this gives 1, 6 and 0, not the class defaults 6, 15 and 0. A saved length of
// 3 gives 3 * 3 + 6 = 15.
void GameStatic::ApplyUpgrades() {
  numberReflectMax = Prefs::get(str_tracer, 0) + 1;
  laserDistance = static_cast<float>(Prefs::get(str_length, 0) * 3 + 6);
  damage = Prefs::get(str_damage, 0);
}

void GameStatic::Reset() {
  damage = 0;
  laserDistance = 15;
  numberReflectMax = 6;
  number_explosion_fire = 6;
  speed = 15;
  speed_boom = 15;
  total_level = 90;
  total_level_open_max = 50;
  reward_win = 300;
  reward_headshot = 30;
  reward_die = 10;
}

}  // namespace zorbelin
