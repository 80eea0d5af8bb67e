// A pool of droplets. Its first child carries the pool's camera, its fourth child holds the droplets.
// `Liquid` switches the camera on while any droplet moves and off once all rest; droplets slower than
// 0.1 a second on both axes are stopped dead, so a pool settles, and a settled pool sleeps. `LiquidFill` (on
// the fourth child) pours the droplets when the pool is created, so a level author sets a pool by its size
// and count.
#pragma once

#include <vector>

#include "platform/data/prefab.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Collider2D;
class PoolCamera;
class Rigidbody2D;
}  // namespace engine

namespace zorbelin {

class PoolWake;

class Liquid : public engine::Behaviour {
 public:
  engine::Ref<engine::PoolCamera> cam;
  std::vector<engine::Ref<engine::Rigidbody2D>> rig_water;
  bool isMoveWater = false;
  float t = 0;

  void on_created() override;
  void on_start() override;
  void on_frame() override;
  void on_physics_step() override;

  // Brings a dormant pool's droplets back into the world.
  void Wake();
  bool dormant() const { return dormant_; }

  // A droplet of this pool was thrown by `blast`; the report gets one `splash` per blast and pool.
  void Splashed(const engine::GameObject& blast, const engine::GameObject& droplet);
  bool camera_on() const;

  // Faster than this on either axis, a droplet counts as moving.
  static constexpr float kMoving = 0.1f;

 private:
  void SwitchCamera(bool on);
  void GoDormant();
  // Even asleep, a pile of droplets costs Box2D every one of its thousands of contacts each step: a
  // pool at rest takes its droplets out of the world until something reaches it.
  bool dormant_ = false;
  float awake_for_ = 0;  // seconds the pool stays in the world after a wake
  static constexpr float kWakeSeconds = 1.0f;
  engine::Ref<PoolWake> wake_;
  struct PendingSplash {
    engine::Ref<engine::GameObject> blast;
    int droplets;
    float age;
    // A droplet thrown twice by one blast (it left the blast's reach and fell back in) counts once.
    std::vector<const engine::GameObject*> thrown;
  };
  std::vector<PendingSplash> splashes_;
};

// The reach of a settled pool: a trigger over its basin that wakes the pool when anything comes in
// (a shot, a blast, a falling body), or when something already in its reach starts to move.
class PoolWake : public engine::Behaviour {
 public:
  engine::Ref<Liquid> pool;

  void on_trigger_begin(const engine::Contact& c) override;
  void on_trigger_end(const engine::Contact& c) override;
  bool SomethingMoves() const;

 private:
  bool own_droplet(const engine::Collider2D& c) const;
  std::vector<engine::Ref<engine::Collider2D>> touching_;
};

class LiquidFill : public engine::Behaviour {
 public:
  engine::Prefab droplet;
  int count = 0;            // none: as many as fill `size`
  engine::Vec2 size{4, 1};  // the pool's width and depth in world units, filled from the bottom up
  float spacing = 0.2f;     // between droplet centres

  void on_created() override { Fill(); }
  // Pours the droplets as children of this object, row by row from the bottom-left; once only.
  void Fill();

 private:
  bool filled_ = false;
};

}  // namespace zorbelin
