/*
 * Keeps the one table of callable actions, found by their "Type.Method" name. The constructor
 * enters the built-in action and later calls to add supply the rest.
 */
#include "platform/ui/ui_actions.hpp"

namespace engine {

UiActions& UiActions::get() {
  // Built on first use, so registrations made during static initialisation find it ready.
  static UiActions actions;
  return actions;
}

UiActions::UiActions() {
  UiActionInfo set_active;
  set_active.name = "GameObject.SetActive";
  set_active.arg = UiActionInfo::Arg::Bool;
  set_active.accepts = [](GameObject&) { return true; };
  set_active.call = [](GameObject& target, const UiActionArg& arg) {
    target.set_active(std::get<bool>(arg));
  };
  add(std::move(set_active));
}

const UiActionInfo* UiActions::find(std::string_view name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : &it->second;
}

void UiActions::add(UiActionInfo info) {
  std::string key = info.name;
  // An existing name is replaced in place. Map entries do not move, so pointers handed out by find
  // survive later additions.
  actions_[std::move(key)] = std::move(info);
}

}  // namespace engine
