#include "menus/upgrade.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/shop_tutorial.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_actions.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;

// The prices and the buy button come from the item's name and layout, not from the scene.
ZB_REGISTER(Upgrade) {}

ZB_UI_ACTIONS(Upgrade) {
  a.add("ButtonUpgrade", &Upgrade::ButtonUpgrade);
}

namespace {

constexpr std::size_t kBarChild = 2;
constexpr std::size_t kBuyButtonChild = 3;
constexpr std::size_t kPriceChild = 2;
constexpr std::size_t kTopMarkerChild = 3;

}  // namespace

const std::vector<std::pair<std::string, Upgrade::Prices>>& Upgrade::PriceTable() {
  static const std::vector<std::pair<std::string, Upgrade::Prices>> table = {
      {GameStatic::str_number_bullet, {1000, 3000, 5000, 9000, 15000, 22000}},
      {GameStatic::str_number_grenades, {1200, 4000, 8000, 13000, 19000, 27000}},
      {GameStatic::str_number_molotov, {1500, 5000, 9000, 16000, 22000, 30000}},
      {GameStatic::str_number_tesla, {1800, 7000, 12000, 18000, 25000, 35000}},
      {GameStatic::str_damage, {200, 1000, 2000, 4000, 8000, 12000}},
      {GameStatic::str_ricochetes, {300, 1500, 3000, 6000, 9000, 15000}},
      {GameStatic::str_tracer, {500, 1800, 3500, 7000, 15000, 20000}},
      {GameStatic::str_length, {750, 2000, 4000, 9000, 18000, 25000}},
  };
  return table;
}

namespace {

// Saved levels are used as they stand; only the price lookup is kept inside the table, so that a
// level outside 0..5 in the store shows the nearest row instead of reading past it.
int price_at(const Upgrade::Prices& prices, int level) {
  return prices[static_cast<std::size_t>(std::clamp(level, 0, Upgrade::kTopLevel))];
}

engine::Label* price_label(const GameObject& buy) {
  GameObject* holder = buy.child(kPriceChild);
  return holder ? holder->get_component_in_children<engine::Label>(true) : nullptr;
}

// One more step of an effect key; returns the new value.
int raise(const std::string& key) {
  const int v = Prefs::get(key, 0) + 1;
  Prefs::set(key, v);
  return v;
}

void show_balance(engine::Label* label, int coins) {
  if (label) label->text = std::to_string(coins);
}

}  // namespace

const Upgrade::Prices* Upgrade::PricesOf(std::string_view name) {
  for (auto& [n, prices] : PriceTable())
    if (n == name) return &prices;
  return nullptr;
}

engine::Button* Upgrade::BuyButtonOf(const GameObject& item) {
  GameObject* buy = item.child(kBuyButtonChild);
  return buy ? buy->get_component<engine::Button>() : nullptr;
}

int Upgrade::Level() const {
  return Prefs::get(keys::upgrade_level(game_object().name()), 0);
}

void Upgrade::on_start() {
  // 1.
  upgrade = engine::Ref<engine::Button>(BuyButtonOf(game_object()));
  // 2. An item named after no upgrade has nothing to sell.
  if (const Prices* row = PricesOf(game_object().name())) {
    arr_price = *row;
  } else {
    world().log().write("no upgrade named '" + game_object().name() + "'");
    if (upgrade) upgrade->interactable = false;
    return;
  }
  // 3.
  LoadUI();
  // 4. Before level 5's shop tutorial has begun nothing can be bought.
  if (Prefs::get(GameStatic::str_level_unlock, 1) == 5 && Prefs::get(keys::tutorial(5), 0) == 0) {
    world().log().write("dang khoa ma");
    if (upgrade) upgrade->interactable = false;
  }
}

void Upgrade::LoadUI() {
  const std::string key = keys::upgrade_level(game_object().name());
  const int n = Prefs::get(key, 0);
  Prefs::set(key, n);
  GameObject* buy = game_object().child(kBuyButtonChild);
  if (n >= kTopLevel) {
    if (upgrade) upgrade->interactable = false;
    if (buy) {
      for (std::size_t i = 0; i < kTopMarkerChild; ++i)
        if (GameObject* c = buy->child(i)) c->set_active(false);
      if (GameObject* marker = buy->child(kTopMarkerChild)) marker->set_active(true);
    }
  }
  if (GameObject* bar = game_object().child(kBarChild)) {
    for (std::size_t i = 0; i < bar->child_count(); ++i) {
      auto* segment = bar->child(i)->get_component<engine::Image>();
      if (!segment) continue;
      const int at = static_cast<int>(i);
      segment->sprite = at < n    ? LevelController::bar_green
                        : at == n ? LevelController::bar_yellow
                                  : LevelController::bar_gray;
    }
  }
  if (buy)
    if (engine::Label* label = price_label(*buy)) label->text = std::to_string(price_at(arr_price, n));
}

void Upgrade::ButtonUpgrade() {
  // 1.
  ZB_SOUND(Button);
  // 2.
  const std::string& name = game_object().name();
  const int n = Level();
  const int c = Prefs::get(GameStatic::str_coin, 0);
  // 3.
  if (n >= kTopLevel) return;
  // 4. A purchase needs more coins than the price; refused, it only clicks.
  const int p = price_at(arr_price, n);
  if (c <= p) return;
  // 5.
  Prefs::set(GameStatic::str_coin, c - p);
  world().emit("purchase", engine::Json{{"item", name}, {"level", n + 1}, {"price", p}});
  // 6.
  const std::string& scene = world().scene_name();
  if (scene == scenes::Menu) {
    // The menu's coin labels also refresh every frame; this shows the balance in the frame of the tap.
    world().visit([&](GameObject& o) {
      if (o.name() == "txt_coin") show_balance(o.get_component<engine::Label>(), c - p);
      return true;
    });
    // The level start reads the effect keys, not the item levels: a step bought here raises its key
    // as a purchase in a level does, so the two stay equal wherever the step was bought.
    if (name == GameStatic::str_damage || name == GameStatic::str_ricochetes ||
        name == GameStatic::str_tracer || name == GameStatic::str_length)
      raise(name);
  } else if (scene == scenes::Game) {
    if (GameController* gc = GameController::instance.get()) {
      show_balance(gc->txt_coin.get(), c - p);
      if (name == GameStatic::str_number_bullet) {
        ++gc->number_bullet_current;
      } else if (name == GameStatic::str_number_grenades) {
        ++gc->number_grenades_current;
      } else if (name == GameStatic::str_number_molotov) {
        ++gc->number_molotov_current;
      } else if (name == GameStatic::str_number_tesla) {
        ++gc->number_tesla_current;
      } else if (name == GameStatic::str_damage) {
        GameStatic::damage = raise(name);
      } else if (name == GameStatic::str_ricochetes) {
        raise(name);
      } else if (name == GameStatic::str_tracer) {
        GameStatic::numberReflectMax = raise(name) + 1;
      } else if (name == GameStatic::str_length) {
        GameStatic::laserDistance = static_cast<float>(raise(name) * 3 + 6);
      }
      gc->WriteCounters();
      ShopTutorialStep(*gc, game_object());
    }
  }
  // 7.
  Prefs::set(keys::upgrade_level(name), n + 1);
  LoadUI();
  // The step just bought lights up with a small pop.
  if (GameObject* bar = game_object().child(kBarChild))
    if (GameObject* lit = bar->child(static_cast<std::size_t>(n)))
      world().tweens().scale_from(*lit, {1.6f, 1.6f, 1}, 0.3f).ease(engine::Ease::OutBack).unscaled();
}

}  // namespace zorbelin
