// Small mechanisms scene data attaches: the switch that powers the level's poles, the spike trap, the
// scale fix, and leaving through a kill zone.
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"

namespace engine {
class SpriteRenderer;
}

namespace zorbelin {

// Off while its sprite is the one named "switch1"; a bullet or tesla charge through it turns it on for
// good and shows the first child of every power pole (a live arc).
class Switch : public engine::Behaviour {
 public:
  engine::Ref<engine::SpriteRenderer> spr_switch;
  engine::Sprite sp_switch2;

  void on_start() override;
  void on_trigger_begin(const engine::Contact& c) override;
};

// A spike trap: every zombie that falls into it is impaled. It pays the kill's label but counts in no
// mission statistic.
class Chong : public engine::Behaviour {
 public:
  void on_trigger_begin(const engine::Contact& c) override;
  engine::Routine WaitChong(engine::Ref<engine::GameObject> collision);
};

// Keeps its shape relative to the parent's y scale under a parent with unequal x and y scales.
class ParentBox : public engine::Behaviour {
 public:
  void on_start() override;
};

// Gone as soon as it enters a kill zone.
class DestroyStrigger : public engine::Behaviour {
 public:
  void on_trigger_begin(const engine::Contact& c) override;
};

}  // namespace zorbelin
