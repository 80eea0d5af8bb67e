// Shows the sprite of another image: a second copy of a switch's icon (the pause panel's sound
// button) follows the first one whatever sets it.
#pragma once

#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class Image;

class MirrorImage : public Behaviour {
 public:
  Ref<Image> source;

  void on_enabled() override { follow(); }
  void on_frame() override { follow(); }

 private:
  void follow();
};

}  // namespace engine
