// The rate prompt. The win sequence shows its panel; the prompt's buttons come with the prompt's own work.
#pragma once

#include "platform/object/behaviour.hpp"

namespace zorbelin {

class MenuRate : public engine::Behaviour {
 public:
  static inline engine::Ref<MenuRate> instance;
  engine::Ref<engine::GameObject> panelRate;
  void on_created() override;
};

}  // namespace zorbelin
