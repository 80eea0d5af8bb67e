// A tutorial hand's caption: a short line beside the pointing hand that says what to do. The line and
// where it sits depend on what the hand points at, which the tutorial decides by moving the hand under
// that button; the caption stays still while the hand taps.
#pragma once

#include <string>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {
class Label;
}

namespace zorbelin {

// The caption for a hand that sits anywhere under the object named `under`.
struct HandPlace {
  std::string under;
  std::string text;
  engine::Vec2 offset;  // the caption's centre from the finger tip, in the hand's units
};

class TutorialHand : public engine::Behaviour {
 public:
  engine::Ref<engine::Label> txt_hint;
  std::string text;  // where no place below applies
  engine::Vec2 offset;
  std::vector<HandPlace> places;  // the first that applies wins
  // Panels the line would be written over: while one of them shows, the hand points without words.
  std::vector<engine::Ref<engine::GameObject>> covered_by;

  void on_enabled() override { refresh(); }
  void on_start() override { refresh(); }
  void on_frame() override { refresh(); }

  // The place that applies where the hand is now; null for the default.
  const HandPlace* place() const;

 private:
  void refresh();
};

}  // namespace zorbelin

namespace engine {
template <>
struct FieldTraits<zorbelin::HandPlace> : PlainCopy<zorbelin::HandPlace> {
  static void load(const nlohmann::json& j, zorbelin::HandPlace& v, FieldContext& ctx) {
    if (!j.is_object() || !j.contains("under") || !j["under"].is_string())
      ctx.fail("expected { \"under\": NAME, \"text\": TEXT, \"offset\": [x, y] }");
    v = {};
    v.under = j["under"].get<std::string>();
    if (j.contains("text")) FieldTraits<std::string>::load(j["text"], v.text, ctx);
    if (j.contains("offset")) FieldTraits<Vec2>::load(j["offset"], v.offset, ctx);
  }
};
}  // namespace engine
