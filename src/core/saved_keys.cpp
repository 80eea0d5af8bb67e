/*
 * Reads and writes integers in the current world's preference store and builds the composed key
 * names.
 */
#include "core/saved_keys.hpp"

#include "core/game_static.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"

namespace zorbelin {

int Prefs::get(std::string_view key, int default_value) {
  return engine::world().prefs().get_int(key, default_value);
}

void Prefs::set(std::string_view key, int value) {
  engine::world().prefs().set_int(key, value);
}

namespace keys {
// The prefix is part of the saved key, so changing it in GameStatic would leave existing progress
// unread under the old name.
std::string tutorial(int level) {
  return GameStatic::str_tutorial + std::to_string(level);
}
std::string mission_1(int level) {
  return GameStatic::str_prefab_mission_1 + std::to_string(level);
}
std::string mission_2(int level) {
  return GameStatic::str_prefab_mission_2 + std::to_string(level);
}
std::string star(int level) {
  return GameStatic::str_star + std::to_string(level);
}
std::string upgrade_level(std::string_view upgrade) {
  // The "Level " prefix keeps this key apart from the upgrade's own: "Damage" and "Level Damage"
  // are two separate entries.
  return "Level " + std::string(upgrade);
}
}  // namespace keys

}  // namespace zorbelin
