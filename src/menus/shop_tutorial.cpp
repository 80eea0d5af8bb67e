#include "menus/shop_tutorial.hpp"

#include <array>
#include <optional>
#include <string>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/upgrade.hpp"
#include "platform/ui/button.hpp"

namespace zorbelin {

using engine::GameObject;

namespace {

constexpr int kLevel = 5;
constexpr std::size_t kItemListChild = 3;
// Where the hand sits on a buy button, in the button's own units: the hand's fingertip (the centre of
// its art, pointing up) on the lower half of the button, the glove hanging below it.
constexpr engine::Vec3 kHandOnBuyButton{22, -14, 0};

// The four steps in order: the item bought and the key value it needs. Step k puts its item back at
// position k of the item list and lifts the one after it; Length ends the tutorial.
struct Step {
  const std::string& item;
  int key_needed;
};
const std::array<Step, 4>& steps() {
  static const std::array<Step, 4> s = {Step{GameStatic::str_damage, 1}, Step{GameStatic::str_ricochetes, 2},
                                        Step{GameStatic::str_tracer, 3}, Step{GameStatic::str_length, 4}};
  return s;
}

GameObject* item_list(const GameController& gc) {
  return gc.pn_shop ? gc.pn_shop->child(kItemListChild) : nullptr;
}

void set_buyable(GameObject* item, bool on) {
  if (!item) return;
  if (engine::Button* b = Upgrade::BuyButtonOf(*item)) b->interactable = on;
}

// Puts the hand on the item's buy button. Hidden while it moves, it starts its tap afresh there.
void point_hand_at(GameController& gc, GameObject* item) {
  if (!gc.handItem || !item) return;
  GameObject* buy = item->child(3);
  if (!buy) return;
  const bool was_shown = gc.handItem->active_self();
  gc.handItem->set_active(false);
  gc.handItem->set_parent(buy, true);
  gc.handItem->transform().set_local_position(kHandOnBuyButton);
  gc.handItem->set_active(was_shown);
}

// Back on the screen, below the panels: left on the dark overlay it would vanish with it, and put on
// top of the screen it would show through the shop.
void put_back_on_screen(GameObject& button, GameObject& overlay) {
  GameObject* screen = overlay.parent();
  button.set_parent(screen, true);
  if (!screen) return;
  for (std::size_t i = 0; i < screen->child_count(); ++i)
    if (screen->child(i)->name().rfind("pn_", 0) == 0) {
      button.set_sibling_index(static_cast<int>(i));
      return;
    }
}

}  // namespace

void StartShopTutorial(GameController& gc) {
  const int N = LevelController::levelCurrent;
  if (shown(gc.pn_pause) || Prefs::get(keys::tutorial(N), 0) != 0 || GameController::level_current != kLevel)
    return;
  // 1.
  Prefs::set(keys::tutorial(N), 1);
  // 2. The shop button that the level start lifted onto the overlay.
  if (gc.pn_black)
    if (GameObject* lifted = gc.pn_black->child(0)) {
      lifted->set_active(true);
      put_back_on_screen(*lifted, *gc.pn_black);
    }
  set_shown(gc.handMission, false);
  // 3. The pause panel's shop button leaves the screen for the level's root. Out of the screen's UI it
  // has no place to show or be tapped, so it goes hidden.
  if (gc.btn_shop_2 && gc.canvas) {
    gc.btn_shop_2->set_parent(gc.canvas.get(), true);
    gc.btn_shop_2->set_sibling_index(0);
    gc.btn_shop_2->set_active(false);
  }
  // 4.
  set_shown(gc.pn_black, false);
  set_shown(gc.pn_black_shop, true);
  set_shown(gc.handItem, true);
  GameObject* list = item_list(gc);
  if (!list) return;
  GameObject* first = list->child(0);
  // 5.
  point_hand_at(gc, first);
  // 6.
  set_buyable(first, true);
  for (std::size_t i = 1; i < 8; ++i) set_buyable(list->child(i), false);
  // 7.
  if (first && gc.pn_black_shop) first->set_parent(gc.pn_black_shop.get(), true);
}

void ShopTutorialStep(GameController& gc, GameObject& bought) {
  const std::string& item = bought.name();
  if (GameController::level_current != kLevel || shown(gc.pn_pause)) return;
  // Only while the tutorial runs in this attempt: one broken off in an earlier visit is not taken up
  // again (its overlay is down), so nothing is lifted out of the shop or locked.
  if (!shown(gc.pn_black_shop)) return;
  const int key = Prefs::get(keys::tutorial(kLevel), 0);
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < steps().size(); ++i)
    if (steps()[i].item == item && steps()[i].key_needed == key) at = i;
  if (!at) return;
  GameObject* list = gc.pn_black_shop->parent();
  // 1.
  Prefs::set(keys::tutorial(kLevel), key + 1);
  // 2.
  if (list) {
    bought.set_parent(list, true);
    bought.set_sibling_index(static_cast<int>(*at));
  }
  if (*at + 1 < steps().size()) {
    GameObject* next = list ? list->child(*at + 1) : nullptr;
    // 3.
    point_hand_at(gc, next);
    // 4.
    set_buyable(&bought, false);
    set_buyable(next, true);
    // 5.
    if (next) next->set_parent(gc.pn_black_shop.get(), true);
    return;
  }
  // Length, the last: every item can be bought from now on.
  set_shown(gc.pn_black_shop, false);
  set_shown(gc.handItem, false);
  set_shown(gc.btn_shop_1, true);
  if (!list) return;
  for (std::size_t i = 0; i < list->child_count(); ++i) {
    GameObject* o = list->child(i);
    Upgrade* u = o->get_component<Upgrade>();
    if (!u) continue;
    set_buyable(o, true);
    // An item already at the top stays as its own display has it.
    u->LoadUI();
  }
}

}  // namespace zorbelin
