// A zombie's state: its health, its health bar, whether it is marked dead, and its weapon.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class Image;
class Rigidbody2D;
}  // namespace engine

namespace zorbelin {

class ZombieManager : public engine::Behaviour {
 public:
  bool isDie = false;
  float total_blood = 1;
  engine::Ref<engine::Image> img_blood;
  float current_blood = 1;
  engine::Ref<engine::GameObject> gob_Gun;
  engine::Ref<engine::Rigidbody2D> rid_gun;
  bool isHeadshot = false;

  void on_start() override;
  void on_frame() override;

  // Health taken by one bullet hit at a damage upgrade level.
  static float BulletDamage(int damage);
};

}  // namespace zorbelin
