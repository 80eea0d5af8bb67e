// The game's global tuning values and the names of its saved keys. Every member is static; three of
// the values are recomputed from the saved upgrades each time a level starts.
#pragma once

#include <string>

namespace zorbelin {

struct GameStatic {
  static inline std::string str_coin = "coin";
  static inline int damage = 0;
  static inline float laserDistance = 15;
  static inline int numberReflectMax = 6;
  static inline int number_explosion_fire = 6;
  static inline float speed = 15;
  static inline float speed_boom = 15;
  static inline std::string str_level_unlock = "level_unlock";
  static inline int total_level = 90;
  static inline int total_level_open_max = 50;
  static inline std::string str_number_bullet = "Patrons";
  static inline std::string str_number_grenades = "Grenades";
  static inline std::string str_number_molotov = "Molotov";
  static inline std::string str_number_tesla = "Tesla";
  static inline std::string str_damage = "Damage";
  static inline std::string str_ricochetes = "Ricochetes";
  static inline std::string str_tracer = "Tracer";
  static inline std::string str_length = "Length";
  static inline std::string str_prefab_mission_1 = "mission_1_";
  static inline std::string str_prefab_mission_2 = "mission_2_";
  static inline std::string str_sound = "sound";
  static inline std::string str_music = "music";
  static inline std::string str_star = "star";
  static inline int reward_win = 300;
  static inline std::string str_tutorial = "tutorial";
  static inline int reward_headshot = 30;
  static inline int reward_die = 10;
  // The game's own package identifier, as the stores know it.
  static constexpr const char* package_id = "com.zorbelin.game";

  // The game's page in the app store, as the rate prompt opens it.
  static std::string store_link() { return std::string("market://details?id=") + package_id; }

  // Level start: the values the upgrades bought so far give, in this order.
  static void ApplyUpgrades();
  // Back to the values the class starts with (tests start each case from a fresh run).
  static void Reset();
};

}  // namespace zorbelin
