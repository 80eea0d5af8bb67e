// The shooter: arms with their muzzle points, the head, the throw arrow and its sprites. It counts the
// zombies when it arrives with the level and checks the win every frame.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class SpriteRenderer;
}

namespace zorbelin {

class Player : public engine::Behaviour {
 public:
  static inline engine::Ref<Player> instance;

  engine::Ref<engine::GameObject> arm_right, arm_left, head, arrow;
  engine::Ref<engine::SpriteRenderer> spr_arm_left, spr_arm_right, spr_item;

  void on_created() override;
  void on_frame() override;
};

}  // namespace zorbelin
