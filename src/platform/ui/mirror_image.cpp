/*
 * Copies the source's sprite when enabled and on each frame, but assigns it just when the two
 * paths differ.
 */
#include "platform/ui/mirror_image.hpp"

#include "platform/data/type_registry.hpp"
#include "platform/ui/image.hpp"

namespace engine {

ZB_REGISTER(MirrorImage) {
  f.field("source", &MirrorImage::source);
}

void MirrorImage::follow() {
  Image* own = game_object().get_component<Image>();
  if (own && source && own->sprite.path() != source->sprite.path()) own->sprite = source->sprite;
}

}  // namespace engine
