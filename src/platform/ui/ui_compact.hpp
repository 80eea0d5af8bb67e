// A user-interface element's second place for narrow screens: while its parent's rectangle is
// narrower than `below` (a portrait or squarish window), the element sits `offset` away from where
// its anchor puts it and is drawn at `scale`. It gives both back when the parent widens again, so it
// composes with the anchor's moves and with code that moves the element meanwhile.
#pragma once

#include "platform/object/behaviour.hpp"

namespace engine {

class UiCompact : public Behaviour {
 public:
  float below = 0;    // parent width, in the parent's units, under which the element goes compact
  Vec2 offset{0, 0};  // in the parent's units
  float scale = 1;

  bool compact() const { return compact_; }
  // Called by the element's UiRect whenever it lays itself out in a parent of `parent_size`.
  void apply(Vec2 parent_size);
  // Whether apply(parent_size) would change anything.
  bool pending(Vec2 parent_size) const {
    return (enabled() && parent_size.x < below) != compact_ && scale > 0;
  }

  // A UiCompact that comes or goes is news to the layout.
  void on_enabled() override;
  void on_disabled() override;

 private:
  bool compact_ = false;
};

}  // namespace engine
