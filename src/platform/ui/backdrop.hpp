// The dim behind a panel: a translucent colour over the whole screen, drawn just before the panel's own
// graphics (put it first among the panel's components), fading in when the panel shows. It catches
// the taps that miss the panel, so nothing behind an open panel can be pressed; the panel and its
// children lie above it and take their taps as before. It adds no child, so the panel's children keep
// their indices.
#pragma once

#include "platform/render/drawable.hpp"

namespace engine {

class Backdrop : public Drawable {
 public:
  Backdrop() { sorting_order = kUiSortingOrder; }

  Color color{0.02f, 0.01f, 0.06f, 0.6f};
  float fade_seconds = 0.15f;  // unscaled, so a paused or frozen game still fades
  bool catch_taps = true;

  void on_enabled() override;
  void draw(RenderContext& ctx) override;

 private:
  double shown_at_ = 0;
};

}  // namespace engine
