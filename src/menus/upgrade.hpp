// One item of the upgrade shop, in either scene: the item's object is named after its upgrade, which
// picks its prices and what a purchase gives. It shows the item's level bar and price and performs a
// purchase from its buy button.
//
// The item's children: #2 the level bar (its children are the segments, in order), #3 the buy button
// (its #2 carries the price label, its #3 is the marker shown once the top level is reached).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/object/behaviour.hpp"

namespace engine {
class Button;
}

namespace zorbelin {

class Upgrade : public engine::Behaviour {
 public:
  static constexpr int kTopLevel = 5;
  using Prices = std::array<int, kTopLevel + 1>;

  // The price of the next step, by the item's present level; the last entry is never asked.
  Prices arr_price{};
  engine::Ref<engine::Button> upgrade;

  void on_start() override;

  // Refreshes the bar, the price and the top-level marker from the saved level.
  void LoadUI();
  // The buy button.
  void ButtonUpgrade();

  // The saved level of this item ("Level " + its name).
  int Level() const;
  // Every upgrade by name with its price row.
  static const std::vector<std::pair<std::string, Prices>>& PriceTable();
  // The price row of an upgrade name; null for a name that is no upgrade.
  static const Prices* PricesOf(std::string_view name);
  // The buy button of a shop item object (its fourth child), if it has one.
  static engine::Button* BuyButtonOf(const engine::GameObject& item);
};

}  // namespace zorbelin
