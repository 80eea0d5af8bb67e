#include "menus/shop_report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "menus/upgrade.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/label.hpp"

namespace zorbelin {

using engine::GameObject;

namespace {

// The price the buy button shows, or null while it shows none (top level reached, or the item not yet
// refreshed because its shop was never opened).
engine::Json shown_price(const GameObject& item) {
  GameObject* buy = item.child(3);
  GameObject* holder = buy ? buy->child(2) : nullptr;
  if (!holder || !holder->active_self()) return nullptr;
  auto* label = holder->get_component_in_children<engine::Label>(true);
  if (!label || label->text.empty()) return nullptr;
  char* end = nullptr;
  long v = std::strtol(label->text.c_str(), &end, 10);
  if (*end != '\0') return label->text;
  return v;
}

}  // namespace

void add_shop_report(engine::World& world, engine::Json& report) {
  std::vector<Upgrade*> items;
  world.visit([&](GameObject& o) {
    if (auto* u = o.get_component<Upgrade>()) items.push_back(u);
    return true;
  });
  if (items.empty()) return;
  // In reading order on the screen: an item lifted above the tutorial's overlay keeps its place.
  auto key = [](const Upgrade* u) {
    engine::Vec3 p = u->transform().position();
    return std::pair{-std::round(p.y * 100), std::round(p.x * 100)};
  };
  std::stable_sort(items.begin(), items.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
  engine::Json list = engine::Json::array();
  bool open = false;
  for (Upgrade* u : items) {
    const GameObject& o = u->game_object();
    open |= o.active_in_hierarchy();
    engine::Button* buy = Upgrade::BuyButtonOf(o);
    list.push_back(engine::Json{{"name", o.name()},
                                {"level", u->Level()},
                                {"price", shown_price(o)},
                                {"enabled", buy && buy->interactable}});
  }
  report["shop"] = engine::Json{{"open", open}, {"items", std::move(list)}};
}

}  // namespace zorbelin
