// Tags, names, layers, scenes and resource paths by which the level's objects recognise each other.
// Tags and names compare whole and case-sensitive.
#pragma once

#include <string>
#include <string_view>

namespace zorbelin {

namespace tags {
inline constexpr std::string_view Zombie_1 = "Zombie_1";
inline constexpr std::string_view Untagged = "Untagged";
inline constexpr std::string_view Head_Zombie = "Head_Zombie";
inline constexpr std::string_view Body_Zombie = "Body_Zombie";
inline constexpr std::string_view Bullet = "Bullet";
inline constexpr std::string_view Tesla = "Tesla";
inline constexpr std::string_view Trigger_Tesla = "Trigger_Tesla";
inline constexpr std::string_view Electricity = "Electricity";
inline constexpr std::string_view Boom = "Boom";
inline constexpr std::string_view Fire = "Fire";
inline constexpr std::string_view Ex_Fire = "Ex_Fire";
inline constexpr std::string_view Explosion_Bom = "Explosion_Bom";
inline constexpr std::string_view TNT = "TNT";
inline constexpr std::string_view Water = "Water";
inline constexpr std::string_view Wood = "Wood";
inline constexpr std::string_view Wall = "Wall";
inline constexpr std::string_view Glass = "Glass";
inline constexpr std::string_view IronBox = "IronBox";
inline constexpr std::string_view Gear = "Gear";
inline constexpr std::string_view banchong = "banchong";
inline constexpr std::string_view Bom2 = "Bom2";
inline constexpr std::string_view DestroyTrigger = "DestroyTrigger";
inline constexpr std::string_view trai_boom = "trai_boom";
inline constexpr std::string_view Gun = "Gun";
inline constexpr std::string_view PowerPoles = "PowerPoles";
}  // namespace tags

namespace names {
inline constexpr std::string_view Gun = "Gun";
inline constexpr std::string_view ShieldPrefix = "Shi";
inline constexpr std::string_view LegPrefix = "Leg";
inline constexpr std::string_view Head_1 = "Head 1";
inline constexpr std::string_view Head_2 = "Head 2";
inline constexpr std::string_view switch1 = "switch1";
inline constexpr std::string_view PanelMissionComplete = "Panel Mission Complete";
// An object name that starts with the three-character prefix.
inline bool has_prefix(std::string_view name, std::string_view prefix) {
  return name.substr(0, 3) == prefix;
}
}  // namespace names

namespace layers {
// Ray casts skip it by default; a dead zombie's parts move there.
inline constexpr int IgnoreRaycast = 2;
}  // namespace layers

namespace scenes {
inline constexpr std::string_view Menu = "Level";
inline constexpr std::string_view Game = "Game";
}  // namespace scenes

// "Level/Level 7"
inline std::string level_resource(int level) {
  return "Level/Level " + std::to_string(level);
}

}  // namespace zorbelin
