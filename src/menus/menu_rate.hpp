// The rate prompt: the win sequence opens it after certain wins; rate (the store page), later, never.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class MenuRate : public engine::Behaviour {
 public:
  static inline engine::Ref<MenuRate> instance;
  int showRate = 1;
  engine::Ref<engine::GameObject> panelRate;

  void on_created() override;
  void on_start() override;

  void Rate();
  void Later();
  void Never();
};

}  // namespace zorbelin
