// The aim guide: a reflected laser for the bullet and the tesla charge, a throw arc of shrinking dots
// with a power gauge for the grenade and the molotov. The laser's points are the next bullet's route.
#pragma once

#include <memory>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Image;
class LineRenderer;
}  // namespace engine

namespace zorbelin {

class LaserGun : public engine::Behaviour {
 public:
  static inline engine::Ref<LaserGun> instance;

  std::vector<engine::Ref<engine::LineRenderer>> arr_laserRenderer;
  float disLaserCurrent = 0;
  float angle_0 = 0, angle_1 = 0;
  engine::Vec2 hit_2;
  // A new list at every drawing; a fired bullet keeps the one it was handed.
  std::shared_ptr<std::vector<engine::Vec2>> lst_point_bullet = std::make_shared<std::vector<engine::Vec2>>();
  int resolution = 20;
  float radianAngle = 0;
  float maxDis = 0;
  float g = 0;
  engine::Vec2 velocity;

  void on_created() override;
  void on_start() override;
  void on_frame() override;

  void DrawLaser(engine::GameObject& arm, engine::GameObject& bullet_point, float angle);
  void RenderArc(float angle, engine::Vec2 velo);
  std::vector<engine::Vec3> CalcuArcArray(float angle, engine::Vec2 velo);
  engine::Vec2 CalcuArcPoint(float t, float maxDistance);

  void SetLaserRenderersEnabled(bool enabled);

  // The throw arrow's power gauge (second child of the arrow's first child), 0..1.
  static engine::Image* PowerGauge();
  static engine::GameObject* DotContainer();
  // The throw velocity for the weapon in hand at this moment (the same formula the guide shows).
  static engine::Vec2 ThrowVelocity(float factor);

 private:
  void DrawLaserPath(engine::Vec2 start, engine::Vec2 dir, const engine::LayerMask& mask);
  void DrawArc(engine::GameObject& bullet_point, float angle);
};

}  // namespace zorbelin
