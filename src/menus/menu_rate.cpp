/*
 * Records the player's answer to the rate prompt under one saved key, mirrored in showRate. The
 * value starts at 1 and becomes -1 after Rate or Never, while Later only hides the panel.
 */
#include "menus/menu_rate.hpp"

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/ui_actions.hpp"

namespace zorbelin {

using engine::FieldBinder;

ZB_REGISTER(MenuRate) {
  f.field("panelRate", &MenuRate::panelRate);
}

ZB_UI_ACTIONS(MenuRate) {
  a.add("Rate", &MenuRate::Rate);
  a.add("Later", &MenuRate::Later);
  a.add("Never", &MenuRate::Never);
}

namespace {
constexpr const char* kShowRate = "showRate";
}

void MenuRate::on_created() {
  instance = engine::Ref<MenuRate>(*this);
}

void MenuRate::on_start() {
  showRate = Prefs::get(kShowRate, 1);
  Prefs::set(kShowRate, showRate);
}

void MenuRate::Rate() {
  ZB_SOUND(Button);
  engine::Services::link().open_url(GameStatic::store_link());
  showRate = -1;
  Prefs::set(kShowRate, -1);
  set_shown(panelRate, false);
}

void MenuRate::Later() {
  ZB_SOUND(Button);
  set_shown(panelRate, false);
}

void MenuRate::Never() {
  ZB_SOUND(Button);
  set_shown(panelRate, false);
  // The member and the saved key change together, so code reading either one sees the same answer;
  // on_start reloads the member from the key.
  showRate = -1;
  Prefs::set(kShowRate, -1);
}

}  // namespace zorbelin
