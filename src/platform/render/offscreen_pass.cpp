#include "platform/render/offscreen_pass.hpp"

#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/object/world.hpp"

namespace engine {

void run_offscreen_passes(World& world, SDL_Renderer* renderer, const Viewport& view) {
  std::vector<OffscreenPass*> passes;
  world.visit([&](GameObject& o) {
    if (!o.active_in_hierarchy()) return false;
    for (auto& b : o.behaviours())
      if (auto* p = dynamic_cast<OffscreenPass*>(b.get()); p && b->enabled() && !o.destroy_pending())
        passes.push_back(p);
    return true;
  });
  if (passes.empty()) return;
  SDL_Texture* frame_target = SDL_GetRenderTarget(renderer);
  for (OffscreenPass* p : passes) p->render_offscreen(renderer, view);
  SDL_SetRenderTarget(renderer, frame_target);
}

}  // namespace engine
