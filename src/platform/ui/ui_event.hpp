// A user-interface event (click, pointer down, drag ...): the actions scene data bound to it, then
// the listeners code added. In a data file it is a list of actions:
//
//   "onClick": [ { "target": "/Canvas/pn_Home", "call": "GameObject.SetActive", "arg": false },
//                { "target": "..", "call": "PressButton.MoveDownButton", "object": "." } ]
//
// "target" (default: the object itself) and "object" are paths as for any object field; "arg" is a
// plain value. Listeners are not copied when an object is instantiated; bound actions are.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/ui/ui_actions.hpp"

namespace engine {

struct UiAction {
  Ref<GameObject> target;
  const UiActionInfo* info = nullptr;
  UiActionArg arg;
  void invoke() const;
};

class UiEvent {
 public:
  using Listener = std::function<void()>;
  // Returns an id for remove().
  int add(Listener listener);
  void remove(int id);
  void clear_listeners() { listeners_.clear(); }
  void invoke() const;

  std::vector<UiAction> actions;

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_id_ = 1;
};

template <>
struct FieldTraits<UiEvent> {
  static void load(const nlohmann::json& j, UiEvent& v, FieldContext& ctx);
  static void copy(const UiEvent& src, UiEvent& dst, const RemapTable& remap);
};

}  // namespace engine
