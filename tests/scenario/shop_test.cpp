#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_static.hpp"
#include "level/button_game.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/shop_report.hpp"
#include "menus/upgrade.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/level_fixture.hpp"

using namespace zorbelin;
using engine::GameObject;

namespace {

// The item list as both scenes lay it out: the tutorial's four first, then the four weapons.
const std::vector<std::string> kItems = {"Damage",  "Ricochetes", "Tracer",  "Length",
                                         "Patrons", "Grenades",   "Molotov", "Tesla"};

// A menu scene of the test's own, named like the game's: the shop panel with the shop's real item list
// as its fourth child, and a coin label beside it.
constexpr const char* kMenuScene = R"({ "name": "Level", "objects": [
  { "name": "mainCam", "components": [ { "type": "Camera", "orthographicSize": 5 } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "pn_Shop", "components": [ { "type": "UiRect", "size": [1200, 660] } ], "children": [
      { "name": "title" }, { "name": "btn_back" },
      { "name": "txt_coin", "components": [ { "type": "UiRect", "size": [200, 50] }, { "type": "Label", "text": "" } ] },
      { "template": "ui/shop_items", "position": [0, -50] } ] } ] } ] })";

struct Shop : testing_support::LevelFixture {
  // Opens the level's shop through its shop button, as the player does.
  void open_shop() {
    find("/GameController")->get_component<ButtonGame>()->ButtonShop();
    frames(1);
  }
  void close_shop() { click(*find("/Canvas/pn_shop/btn_exit_shop")); }
  void click(const GameObject& o) { tap(o); }
  // Every item of the scene's shop, wherever the tutorial has put it.
  GameObject& item(const std::string& name) {
    GameObject* found = nullptr;
    world->visit([&](GameObject& o) {
      if (!found && o.name() == name && o.get_component<Upgrade>()) found = &o;
      return !found;
    });
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  GameObject& buy_button(const std::string& name) { return *item(name).child(3); }
  void buy(const std::string& name) { click(buy_button(name)); }
  bool buyable(const std::string& name) { return Upgrade::BuyButtonOf(item(name))->interactable; }
  std::vector<std::string> buyable_items() {
    std::vector<std::string> out;
    for (auto& n : kItems)
      if (buyable(n)) out.push_back(n);
    return out;
  }
  // The bar as the player sees it: "g" green, "y" yellow, "-" gray.
  std::string bar(const std::string& name) {
    std::string out;
    GameObject* b = item(name).child(2);
    for (std::size_t i = 0; i < b->child_count(); ++i) {
      auto& s = b->child(i)->get_component<engine::Image>()->sprite;
      out += s == LevelController::bar_green ? "g" : s == LevelController::bar_yellow ? "y" : "-";
    }
    return out;
  }
  engine::Json report_items() {
    engine::Json r;
    add_shop_report(*world, r);
    return r["shop"]["items"];
  }
  engine::Json reported(const std::string& name) {
    for (auto& i : report_items())
      if (i["name"] == name) return i;
    return nullptr;
  }
  int coins() { return prefs->get_int("coin", 0); }

  // The game's own menu scene is another engineer's; the shop's side of it is this test scene.
  void start_menu() {
    start_scene("Level", [](engine::World& w, const std::string&) {
      engine::TemplateData data{"Level", "test menu scene", nlohmann::json::parse(kMenuScene)};
      engine::TreeBuilder(w).build_scene(data);
    });
  }
};

// A purchase needs more coins than the price: a balance equal to it buys nothing and costs nothing.
TEST_F(Shop, APurchaseNeedsMoreCoinsThanThePrice) {
  struct Case {
    int coins;
    int level_after;
    int coins_after;
  };
  for (Case c : {Case{200, 0, 200}, Case{201, 1, 1}, Case{1000, 1, 800}}) {
    SCOPED_TRACE(c.coins);
    TearDown();
    SetUp();
    prefs->set_int("tutorial5", 5);
    prefs->set_int("coin", c.coins);
    start_level(8);
    open_shop();
    buy("Damage");
    EXPECT_EQ(prefs->get_int("Level Damage", 0), c.level_after);
    EXPECT_EQ(coins(), c.coins_after);
    seconds(0.6);  // the shop's counter counts its way down to the new balance
    EXPECT_EQ(find("/Canvas/pn_shop/txt_coin")->get_component<engine::Label>()->text,
              std::to_string(c.coins_after));
    EXPECT_EQ(reported("Damage")["price"], c.level_after == 0 ? 200 : 1000);
  }
}

// The bar, the price and the buy button follow the level: a fresh item shows its first step yellow
// and the price of level 0; after five purchases the bar is all green, the price gives way to the
// marker, and the button takes no more clicks (a sixth does nothing).
TEST_F(Shop, TheItemShowsItsLevelFromFreshToTheTop) {
  prefs->set_int("tutorial5", 5);
  prefs->set_int("coin", 100000);
  prefs->set_int("Level Grenades", 2);
  start_level(8);
  open_shop();
  EXPECT_EQ(bar("Patrons"), "y----");
  EXPECT_EQ(reported("Patrons"),
            (engine::Json{{"name", "Patrons"}, {"level", 0}, {"price", 1000}, {"enabled", true}}));
  EXPECT_EQ(bar("Grenades"), "ggy--");
  EXPECT_EQ(reported("Grenades")["price"], 8000);
  const std::vector<int> prices = {1000, 3000, 5000, 9000, 15000};
  int spent = 0;
  for (int p : prices) {
    buy("Patrons");
    spent += p;
  }
  EXPECT_EQ(coins(), 100000 - spent);
  EXPECT_EQ(bar("Patrons"), "ggggg");
  GameObject& button = buy_button("Patrons");
  EXPECT_FALSE(Upgrade::BuyButtonOf(item("Patrons"))->interactable);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(button.child(i)->active_self()) << i;
  EXPECT_TRUE(button.child(3)->active_self()) << "the top-level marker";
  EXPECT_EQ(reported("Patrons"),
            (engine::Json{{"name", "Patrons"}, {"level", 5}, {"price", nullptr}, {"enabled", false}}));
  Upgrade* patrons = item("Patrons").get_component<Upgrade>();
  patrons->ButtonUpgrade();
  EXPECT_EQ(prefs->get_int("Level Patrons", 0), 5);
  EXPECT_EQ(coins(), 100000 - spent);
  // A level written past the top by hand shows the top row's display, not whatever lies past the table.
  prefs->set_int("Level Patrons", 9);
  patrons->LoadUI();
  EXPECT_EQ(bar("Patrons"), "ggggg");
  patrons->ButtonUpgrade();
  EXPECT_EQ(coins(), 100000 - spent);
}

// A step bought in a level takes effect in that very attempt, and every later level starts with it.
TEST_F(Shop, ABuyInTheLevelTakesEffectAtOnceAndInLaterLevels) {
  prefs->set_int("tutorial5", 5);
  prefs->set_int("coin", 100000);
  start_level(8);
  ASSERT_EQ(gc().number_bullet_current, 4);
  open_shop();
  for (auto& n : kItems) buy(n);
  EXPECT_EQ(gc().number_bullet_current, 5);
  EXPECT_EQ(gc().number_grenades_current, 3);
  EXPECT_EQ(gc().number_molotov_current, 2);
  EXPECT_EQ(gc().number_tesla_current, 2);
  EXPECT_EQ(gc().txt_number_bullet->text, "5");
  EXPECT_EQ(gc().txt_number_tesla->text, "2");
  EXPECT_EQ(GameStatic::damage, 1);
  EXPECT_EQ(GameStatic::numberReflectMax, 2);
  EXPECT_FLOAT_EQ(GameStatic::laserDistance, 9);
  for (const char* key : {"Damage", "Ricochetes", "Tracer", "Length"})
    EXPECT_EQ(prefs->get_int(key, 0), 1) << key;
  // The four weapon items act through their level only: the first visit of level 5 keeps its keys.
  for (const char* key : {"Patrons", "Grenades", "Molotov", "Tesla"})
    EXPECT_EQ(prefs->get_int(key, -1), -1) << key;
  for (int level : {9, 6}) {
    SCOPED_TRACE(level);
    start_level(level);
    EXPECT_EQ(gc().number_bullet_current, 5);
    EXPECT_EQ(gc().number_grenades_current, 3);
    EXPECT_FLOAT_EQ(GameStatic::laserDistance, 9);
    EXPECT_EQ(GameStatic::numberReflectMax, 2);
    EXPECT_EQ(GameStatic::damage, 1);
  }
}

// Level 5's first visit: the shop button the hand points at opens the shop with Damage alone buyable,
// lifted above the overlay with the hand on its buy button; each purchase of the four moves the hand on,
// and after Length the overlay is gone, every item can be bought and the shop button is back.
TEST_F(Shop, LevelFivesShopTutorialLeavesOnlyThePointedItemBuyable) {
  prefs->set_int("coin", 1751);
  start_level(5);
  click(*find("/Canvas/pn_black/btn_upgrade"));
  EXPECT_EQ(prefs->get_int("tutorial5", 0), 1);
  EXPECT_TRUE(find("/Canvas/pn_shop")->active_self());
  EXPECT_FALSE(find("/Canvas/pn_black")->active_self());
  EXPECT_NE(find("/Canvas/btn_upgrade"), nullptr) << "the shop button is back on the screen";
  GameObject* overlay = gc().pn_black_shop.get();
  ASSERT_TRUE(overlay && overlay->active_self());
  EXPECT_FALSE(gc().btn_shop_2->active_in_hierarchy()) << "the pause panel's shop button is out of the way";
  const std::vector<std::string> steps = {"Damage", "Ricochetes", "Tracer", "Length"};
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const std::string& pointed = steps[k];
    SCOPED_TRACE(pointed);
    EXPECT_EQ(buyable_items(), std::vector<std::string>{pointed});
    EXPECT_EQ(item(pointed).parent(), overlay) << "lifted above the overlay";
    EXPECT_EQ(gc().handItem->parent(), &buy_button(pointed));
    EXPECT_TRUE(gc().handItem->active_in_hierarchy());
    // A tap on an item the hand does not point at buys nothing.
    const int before = coins();
    buy(k + 1 < steps.size() ? steps[k + 1] : "Patrons");
    EXPECT_EQ(coins(), before);
    buy(pointed);
    EXPECT_EQ(prefs->get_int("Level " + pointed, 0), 1);
    EXPECT_EQ(prefs->get_int("tutorial5", 0), static_cast<int>(k) + 2);
    EXPECT_EQ(item(pointed).parent(), gc().pn_shop->child(3)) << "back in the list";
    EXPECT_EQ(item(pointed).sibling_index(), static_cast<int>(k)) << "at its place";
  }
  EXPECT_EQ(coins(), 1);
  EXPECT_EQ(buyable_items(), kItems);
  EXPECT_FALSE(overlay->active_self());
  EXPECT_FALSE(gc().handItem->active_self());
  EXPECT_TRUE(gc().btn_shop_1->active_self());
  for (std::size_t i = 0; i < kItems.size(); ++i)
    EXPECT_EQ(gc().pn_shop->child(3)->child(i)->name(), kItems[i]);
  // Closed and opened again: the start does not come back.
  close_shop();
  seconds(0.2);
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
  click(*find("/Canvas/btn_shop_1"));
  EXPECT_TRUE(find("/Canvas/pn_shop")->active_self());
  EXPECT_FALSE(overlay->active_self());
  EXPECT_FALSE(gc().handItem->active_self());
  EXPECT_EQ(buyable_items(), kItems);
  EXPECT_EQ(prefs->get_int("tutorial5", 0), 5);
}

// Too poor for the pointed item, the player can still leave the shop and play: the overlay darkens the
// items only, not the close button.
TEST_F(Shop, TheTutorialsShopCanBeLeftWithoutTheCoinsForIt) {
  prefs->set_int("coin", 150);
  start_level(5);
  click(*find("/Canvas/pn_black/btn_upgrade"));
  buy("Damage");
  EXPECT_EQ(prefs->get_int("Level Damage", 0), 0);
  close_shop();
  seconds(0.2);
  EXPECT_FALSE(find("/Canvas/pn_shop")->active_self());
  EXPECT_EQ(GameController::mode_gameplay, PLAY);
}

// A tutorial broken off in an earlier visit (its key between 1 and 4) is not taken up again: the shop of
// a later visit stays whole, with nothing lifted away or locked.
TEST_F(Shop, AHalfDoneTutorialFromAnEarlierVisitLeavesTheShopWhole) {
  prefs->set_int("tutorial5", 2);
  prefs->set_int("Level Damage", 1);
  prefs->set_int("coin", 5000);
  start_level(5);
  click(*find("/Canvas/btn_upgrade"));
  buy("Ricochetes");
  EXPECT_EQ(prefs->get_int("Level Ricochetes", 0), 1);
  EXPECT_EQ(prefs->get_int("tutorial5", 0), 2);
  EXPECT_EQ(buyable_items(), kItems);
  GameObject* list = gc().pn_shop->child(3);
  for (auto& n : kItems) EXPECT_EQ(item(n).parent(), list) << n;
}

// Before level 5's shop tutorial has begun, a shop opened with level 5 open sells nothing.
TEST_F(Shop, NothingCanBeBoughtBeforeTheShopTutorialHasBegun) {
  struct Case {
    int tutorial5;
    bool locked;
  };
  for (Case c : {Case{0, true}, Case{1, false}}) {
    SCOPED_TRACE(c.tutorial5);
    TearDown();
    SetUp();
    prefs->set_int("level_unlock", 5);
    prefs->set_int("tutorial5", c.tutorial5);
    prefs->set_int("tutorial3", 1);
    prefs->set_int("coin", 5000);
    start_level(3);
    open_shop();
    int locks = 0;
    for (auto& l : world->log().lines()) locks += l == "dang khoa ma";
    EXPECT_EQ(locks, c.locked ? 8 : 0);
    EXPECT_EQ(buyable_items().empty(), c.locked);
    buy("Damage");
    EXPECT_EQ(prefs->get_int("Level Damage", 0), c.locked ? 0 : 1);
  }
}

// In the menu scene a purchase raises the item's level and, for the four effect items, the key the
// level start reads, so that a Damage bought there is a Damage in the next level; the level's shop then
// shows what was bought.
TEST_F(Shop, AMenuPurchaseRaisesTheLevelAndTheEffectKey) {
  prefs->set_int("level_unlock", 7);
  prefs->set_int("tutorial5", 5);
  prefs->set_int("coin", 3000);
  start_menu();
  ASSERT_EQ(world->scene_name(), "Level");
  EXPECT_EQ(report_items().size(), kItems.size());
  buy("Damage");
  buy("Patrons");
  EXPECT_EQ(coins(), 3000 - 200 - 1000);
  EXPECT_EQ(find("/Canvas/pn_Shop/txt_coin")->get_component<engine::Label>()->text, "1800");
  EXPECT_EQ(prefs->get_int("Level Damage", 0), 1);
  EXPECT_EQ(prefs->get_int("Damage", 0), 1);
  EXPECT_EQ(prefs->get_int("Level Patrons", 0), 1);
  EXPECT_EQ(prefs->get_int("Patrons", -1), -1);
  EXPECT_EQ(bar("Damage"), "gy---");
  start_level(7);
  EXPECT_EQ(GameStatic::damage, 1);
  EXPECT_EQ(gc().number_bullet_current, 5);
  open_shop();
  EXPECT_EQ(reported("Damage")["price"], 1000);
  EXPECT_EQ(bar("Damage"), "gy---");
}

}  // namespace
