// The saved progress: integer keys in the preference store, each read with the default its call site
// names. Composed keys join a prefix and a level number without separator or leading zeros.
#pragma once

#include <string>
#include <string_view>

namespace zorbelin {

struct Prefs {
  static int get(std::string_view key, int default_value);
  static void set(std::string_view key, int value);
};

namespace keys {
// "tutorial5"
std::string tutorial(int level);
// "mission_1_12", "mission_2_12"
std::string mission_1(int level);
std::string mission_2(int level);
// "star7"
std::string star(int level);
// "Level Patrons"
std::string upgrade_level(std::string_view upgrade);
}  // namespace keys

}  // namespace zorbelin
