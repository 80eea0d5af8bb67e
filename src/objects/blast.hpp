// What the explosives and fire pieces have in common: the blast template spawned where something goes
// off, the fan of fire pieces a breaking molotov throws, and the plain effect spawns around them.
#pragma once

#include <span>

#include "platform/data/prefab.hpp"
#include "platform/math/vec.hpp"

namespace engine {
class GameObject;
}

namespace zorbelin {

// Fire pieces and effects spawned with this tilt throw their flames and particles upwards.
engine::Quat UpTilt();

// Sends a thrown grenade or molotov along the aim guide's arc, `factor` times the grenade's speed.
void Launch(engine::GameObject& thrown, float factor);

// Spawns `prefab` (if the scene set it) as a free copy; returns the copy or null.
engine::GameObject* SpawnEffect(const engine::Prefab& prefab, engine::Vec3 at, engine::Quat rotation = {});

// The blast (ItemManager.explosion_bom) at `at`; `source` names what went off in the report.
void Explode(engine::Vec3 at, engine::Quat rotation, const char* source);

// The burst tables: the one-time force pushed into fire piece i. Pieces past a table's end get none.
inline constexpr engine::Vec2 kMolotovBurst[] = {{0, 0},   {-150, 120}, {-80, 160},
                                                 {0, 240}, {80, 200},   {150, 120}};
inline constexpr engine::Vec2 kFireOnFireBurst[] = {{0, 0},   {-120, 120}, {-80, 160},
                                                    {0, 240}, {80, 200},   {120, 120}};
// A molotov breaking on a zombie's torso.
inline constexpr engine::Vec2 kTorsoBurst[] = {{0, 0},   {-120, 120}, {-80, 160},
                                               {0, 240}, {80, 200},   {120, 120}};

// GameStatic.number_explosion_fire fire pieces at `at`, each tilted up and pushed once by its row of
// `forces`.
void FireBurst(engine::Vec3 at, std::span<const engine::Vec2> forces);

}  // namespace zorbelin
