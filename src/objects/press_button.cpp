/*
 * Scales and fades a button while it is held and, in the level scene, keeps
 * GameController::isPressButton true from the press until the frame after the release. An up
 * handler takes back exactly what its down handler added, so the two must be called in pairs. The
 * scene check uses the name stored by on_start.
 */
#include "objects/press_button.hpp"

#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/ui_actions.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Vec3;

ZB_REGISTER(PressButton) {}

ZB_UI_ACTIONS(PressButton) {
  a.add("MoveDownButton", &PressButton::MoveDownButton);
  a.add("MoveUpButton", &PressButton::MoveUpButton);
  a.add("MoveDownButton2", &PressButton::MoveDownButton2);
  a.add("MoveUpButton2", &PressButton::MoveUpButton2);
}

namespace {

constexpr float kGrow = 0.2f;
constexpr float kFadeSeconds = 0.1f;

// Adds to the scale instead of setting it, so a button of 1.5 goes to 1.7 and back to 1.5 without
// its starting size being stored. z is forced to 1, and an object without an Image still changes
// size.
void feedback(GameObject& gob, float grow, float alpha) {
  Vec3 s = gob.transform().local_scale();
  gob.transform().set_local_scale({s.x + grow, s.y + grow, 1});
  if (auto* image = gob.get_component<engine::Image>())
    engine::tween_alpha(gob.world(), *image, alpha, kFadeSeconds).unscaled();
}

bool interactable(const GameObject& gob) {
  // An object with no Button component counts as not interactable.
  auto* button = gob.get_component<engine::Button>();
  return button && button->interactable;
}

// The level reads this frame's release after the buttons have had theirs, so the flag is cleared only
// once the frame is over: a tap on a button must not reach the level as a shot.
engine::Routine ClearPressAfterThisFrame() {
  co_await engine::next_frame();
  GameController::isPressButton = false;
}

}  // namespace

void PressButton::on_start() {
  sc = world().scene_name();
}

void PressButton::MoveDownButton(GameObject* gob) {
  if (!gob) return;
  feedback(*gob, kGrow, 0.5f);
  if (sc == scenes::Game) GameController::isPressButton = true;
}

void PressButton::MoveUpButton(GameObject* gob) {
  if (!gob) return;
  feedback(*gob, -kGrow, 1.0f);
  if (sc != scenes::Game) return;
  // The coroutine needs a host; with no controller to run it, the flag drops at once instead of
  // staying set.
  if (GameController* gc = GameController::instance.get())
    gc->start_routine(ClearPressAfterThisFrame());
  else
    GameController::isPressButton = false;
}

void PressButton::MoveDownButton2(GameObject* gob) {
  if (gob && interactable(*gob)) feedback(*gob, kGrow, 0.5f);
}

void PressButton::MoveUpButton2(GameObject* gob) {
  if (gob && interactable(*gob)) feedback(*gob, -kGrow, 1.0f);
}

}  // namespace zorbelin
