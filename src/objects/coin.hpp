// The coin label a kill leaves: it pops up over the body, flies to the coin counter, shrinks, and adds
// the number it shows to the saved coins as it lands.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {
class Label;
}

namespace zorbelin {

class Coin : public engine::Behaviour {
 public:
  engine::Ref<engine::Label> txt_coin;

  void on_created() override;
  void on_start() override;
  engine::Routine waitCoin();

 private:
  engine::Vec3 full_scale_{1, 1, 1};  // the size it pops up to
};

}  // namespace zorbelin
