/*
 * Raises a message on a persistent root object that is built on first use and reused afterwards.
 * Showing one sets the text, wakes the object and stamps its start and end on the unscaled clock;
 * each frame then derives the opacity from those two times. When the end is reached the object is
 * switched off, not destroyed, so the next message finds it again.
 */
#include "platform/ui/notice.hpp"

#include <algorithm>

#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"

namespace engine {

ZB_REGISTER(Notice) {}

namespace {

constexpr const char* kObjectName = "notice";
constexpr double kFadeIn = 0.2;
constexpr double kFadeOut = 0.35;
const Color kCardColor{1, 1, 1, 0.96f};

// Also returns a notice that is switched off, which show() reuses; one waiting to be destroyed is
// passed over so that a new one gets built.
Notice* find_notice(const World& world) {
  for (auto& root : world.roots())
    if (root->persistent() && root->name() == kObjectName)
      if (auto* n = root->get_component<Notice>(); n && !root->destroy_pending()) return n;
  return nullptr;
}

}  // namespace

void Notice::show(World& world, const std::string& text, float seconds) {
  Notice* n = find_notice(world);
  if (!n) {
    GameObject& root = world.create(kObjectName);
    root.set_persistent(true);
    root.add_component<Canvas>();
    GameObject& card = world.create("card", &root);
    card.transform().set_local_position({0, 230, 0});
    auto& rect = card.add_component<UiRect>();
    rect.size = {860, 110};
    auto& image = card.add_component<Image>();
    image.sprite = Sprite("ui/panel.svg");
    image.color = kCardColor;
    image.sorting_order = kSortingOrder;
    GameObject& line = world.create("text", &card);
    line.add_component<UiRect>().size = {800, 90};
    auto& label = line.add_component<Label>();
    label.font_size = 38;
    label.outline = 3;
    label.color = Color{1.0f, 0.89f, 0.48f, 1};
    // One step above the card, so that the text is not hidden behind it.
    label.sorting_order = kSortingOrder + 1;
    n = &root.add_component<Notice>();
    n->card_ = Ref<GameObject>(card);
    n->image_ = Ref<Image>(image);
    n->label_ = Ref<Label>(label);
  }
  n->present(text, seconds);
  world.emit("notice", Json{{"text", text}});
}

const Notice* Notice::current(const World& world) {
  const Notice* n = find_notice(world);
  return n && n->game_object().active_self() ? n : nullptr;
}

// Returns a reference, so the empty fallback is static and outlives the call.
const std::string& Notice::text() const {
  static const std::string none;
  return label_ ? label_->text : none;
}

void Notice::present(const std::string& text, float seconds) {
  if (label_) label_->text = text;
  game_object().set_active(true);
  shown_at_ = world().clock().unscaled_time();
  // A negative duration counts as zero, which hides the notice on its next frame.
  ends_at_ = shown_at_ + std::max(0.0f, seconds);
}

// Can just bring the end forward: a tap 1 s into a 4 s message ends it at 1.35 s, and further taps
// do not prolong the fade.
void Notice::dismiss() {
  const double now = world().clock().unscaled_time();
  ends_at_ = std::min(ends_at_, now + kFadeOut);
}

void Notice::on_frame() {
  const double now = world().clock().unscaled_time();
  // The tap that dismisses it still goes on to whatever it landed on.
  if (Input::of(world()).pressed() && now > shown_at_) dismiss();
  if (now >= ends_at_) {
    game_object().set_active(false);
    return;
  }
  // The smallest term wins: opacity is 0.5 at 0.1 s, full in the middle, and 0.5 again 0.175 s
  // before the end.
  const double fade = std::min({1.0, (now - shown_at_) / kFadeIn, (ends_at_ - now) / kFadeOut});
  const float a = static_cast<float>(std::clamp(fade, 0.0, 1.0));
  if (image_) image_->color.a = kCardColor.a * a;
  if (label_) label_->color.a = a;
}

}  // namespace engine
