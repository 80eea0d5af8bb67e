/*
 * Starts a level from its button in the level select, passing the number to the game scene through
 * a static of LevelController.
 */
#include "menus/button_level_element.hpp"

#include <string>

#include "audio/sound_manager.hpp"
#include "core/vocabulary.hpp"
#include "menus/level_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_actions.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(ButtonLevelElement) {
  f.field("level", &ButtonLevelElement::level);
  f.field("starOn", &ButtonLevelElement::starOn);
  f.field("txt_level", &ButtonLevelElement::txt_level);
  f.field("img_button_level", &ButtonLevelElement::img_button_level);
}

ZB_UI_ACTIONS(ButtonLevelElement) {
  a.add("ButtonLevel", &ButtonLevelElement::ButtonLevel);
}

void ButtonLevelElement::ButtonLevel() {
  ZB_SOUND(Button);
  // Set before the load, because the new scene's objects read it as they start, as
  // ShowMe::on_start does.
  LevelController::levelCurrent = level;
  world().load_scene(std::string(scenes::Game));
}

}  // namespace zorbelin
