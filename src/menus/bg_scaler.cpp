#include "menus/bg_scaler.hpp"

#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(BGScaler) {}

namespace {
// The main camera's view as the platform reports it: its effective half height and the screen in pixels.
engine::Viewport current_view(engine::World& w) {
  if (engine::Camera* cam = engine::Camera::main(w)) return cam->viewport();
  return engine::Input::of(w).viewport();
}
}  // namespace

void BGScaler::on_created() {
  auto* sr = game_object().get_component<engine::SpriteRenderer>();
  if (!sr) return;
  // The bounds include the present scale; the fit is worked out from the sprite's own size, so that
  // a refit after a window change gives the same result as the first.
  engine::Bounds2 b = sr->bounds();
  engine::Vec3 s = transform().local_scale();
  natural_ = {std::fabs(s.x) > 0 ? b.size().x / std::fabs(s.x) : 0,
              std::fabs(s.y) > 0 ? b.size().y / std::fabs(s.y) : 0};
  Fit();
}

void BGScaler::on_frame() {
  engine::Viewport v = current_view(world());
  if (v.width != fitted_width_ || v.height != fitted_height_ || v.half_height() != fitted_size_) Fit();
}

void BGScaler::Fit() {
  engine::Viewport v = current_view(world());
  fitted_width_ = v.width;
  fitted_height_ = v.height;
  fitted_size_ = v.half_height();
  if (natural_.x <= 0 || natural_.y <= 0 || v.height <= 0) return;
  // What the window really shows: a window narrower than the playfield zooms out past the reference size.
  const float visible = 2 * v.half_height();
  engine::Vec3 s = transform().local_scale();
  transform().set_local_scale(
      {visible * static_cast<float>(v.width) / static_cast<float>(v.height) / natural_.x,
       visible / natural_.y, s.z});
}

}  // namespace zorbelin
