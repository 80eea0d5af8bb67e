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
// A zombie shot down or crushed comes apart where it stands: every part that has colliders becomes a
// body of its own (legs leave their hinges), keeps the zombie's velocity and starts to tip the way
// `push_x` points, so the corpse topples instead of standing on until it vanishes.
void FallApart(ZombieManager& zm, float push_x);
// What every coming-apart shares: the torso's corpse piece turns solid under it, the torso's behaviour
// acts on the torso's own body from then on, and the zombie object (with the health bar) holds still
// instead of dropping through the floor behind its parts.
void Loosen(ZombieManager& zm);

}  // namespace death
}  // namespace zorbelin
