// The rectangle of a user-interface element, in its object's units (canvas units for the canvas's
// children): a size, the pivot (where the object's origin sits on the rectangle, 0..1 from the
// bottom-left) and an anchor.
//
// The anchor is a point of the parent's rectangle, 0..1 from its bottom-left. Positions in data are
// written for the 1280 x 720 reference canvas; when the parent's rectangle has another size (the canvas
// on a 4:3 or 21:9 window), the object moves with its anchor point, so an element anchored at (0, 0)
// keeps its distance to the bottom-left corner. The default, the centre, keeps it centred.
#pragma once

#include "platform/data/field_traits.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/render/sprite_renderer.hpp"

namespace engine {

class Canvas;
class UiCompact;

struct UiAnchor {
  Vec2 point{0.5f, 0.5f};
  // The parent size the object's local position is laid out for; zero until the first layout.
  Vec2 laid_out_for{0, 0};
  // The parent it was laid out in. An object moved to another parent keeping its place on screen is
  // laid out for that parent as it is: the new parent's size is no growth to follow.
  Ref<GameObject> laid_out_in;
};

template <>
struct FieldTraits<UiAnchor> {
  static void load(const nlohmann::json& j, UiAnchor& v, FieldContext& ctx) {
    v = UiAnchor();
    load_vector(j, &v.point.x, 2, 2, ctx);
  }
  // The copy of a laid-out object is already where its layout put it.
  static void copy(const UiAnchor& src, UiAnchor& dst, const RemapTable&) {
    dst = src;
    dst.laid_out_in = {};
  }
};

class UiRect : public Behaviour {
 public:
  Vec2 size{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  UiAnchor anchor;
  // The rectangle takes its parent's size (a full-window screen on a canvas of any shape); its
  // children keep their anchored distances to its edges.
  bool stretch = false;

  Bounds2 local_rect() const {
    return {{-pivot.x * size.x, -pivot.y * size.y}, {(1 - pivot.x) * size.x, (1 - pivot.y) * size.y}};
  }
  Vec3 world_center() const;
  // Whether the world point lies on the rectangle; never for a rectangle squashed to nothing.
  bool contains_world(Vec2 world) const;
  // Moves the object with its anchor when the parent's rectangle changed size. `resolve` looks the
  // parent's canvas or rectangle (and this object's UiCompact) up again, as after a component came or
  // went; otherwise they are looked up only when the object has another parent. Returns whether
  // anything was laid out: false when the parent, its size and this rectangle are as last laid out.
  bool apply_anchor(bool resolve = true);

  void on_enabled() override;
  void on_disabled() override;

 private:
  // The size written in the data, which a stretched rectangle's children were laid out for.
  Vec2 authored_size_{0, 0};
  // What the last look-up found: the parent it was made for, its canvas or rectangle, our UiCompact.
  Ref<GameObject> resolved_in_;
  Ref<Canvas> parent_canvas_;
  Ref<UiRect> parent_rect_;
  Ref<UiCompact> compact_;
};

// The rectangle of `o` in its own units: its UiRect's, or 100 x 100 around the origin.
Bounds2 ui_rect_of(const GameObject& o);
bool ui_contains_world(const GameObject& o, Vec2 world);

}  // namespace engine
