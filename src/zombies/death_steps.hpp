// The steps every zombie death is built from: the coin label, the health bar, the weapon's release,
// the rag-doll's collapse and leaving the ray casts.
#pragma once

#include <functional>
#include <string>

#include "platform/math/vec.hpp"

namespace engine {
class GameObject;
}

namespace zorbelin {

class ZombieManager;

namespace death {

// Spawns the flying coin label worth `amount` above `at`; `cause` names the death in the report.
void CoinLabel(int amount, engine::Vec3 at, const std::string& cause);
void HideHealthBar(ZombieManager& zm);
// A shield zombie's weapon gets a new body with a trigger collider; any other weapon's body turns
// dynamic. Then the weapon moves under `new_parent`, keeping where it is.
void ReleaseWeaponShieldRule(ZombieManager& zm, engine::GameObject* new_parent);
// A weapon not named exactly "Gun" gets a body (if it has none) and its box collider off; a "Gun"'s
// body turns dynamic.
void ReleaseWeaponNameRule(ZombieManager& zm);
// Every part goes limp and flies off with the velocity `v` gives for its world position, turning at
// the rate `spin` gives (degrees per second; none when it is empty).
void Collapse(ZombieManager& zm, const std::function<engine::Vec2(engine::Vec2 part)>& v,
              const std::function<float(engine::Vec2 part)>& spin = {});
// The tumble of a part thrown by a blast, from where it is against the blast's centre: parts thrown
// right turn clockwise, parts thrown left anticlockwise, faster the closer they were.
float BlastSpin(engine::Vec2 from_blast);
void ExcludeFromRaycasts(ZombieManager& zm);

}  // namespace death
}  // namespace zorbelin
