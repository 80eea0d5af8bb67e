/*
 * Fires user-interface events, and loads and copies the actions bound to them. Loading checks each
 * entry against the argument kind its action declares, then leaves object paths to deferred
 * lookups that write into the action list later. Firing hands each action's stored argument to the
 * function found in UiActions. Copying keeps those function pointers and redirects the object
 * references through the remap table.
 */
#include "platform/ui/ui_event.hpp"

#include <algorithm>

#include "platform/data/tree_builder.hpp"

namespace engine {

void UiAction::invoke() const {
  GameObject* t = target.get();
  // A target that is gone, or an action never filled in, is skipped without an error.
  if (!t || !info) return;
  info->call(*t, arg);
}

int UiEvent::add(Listener listener) {
  listeners_.emplace_back(next_id_, std::move(listener));
  // Ids count up and are not handed out again after a removal, so a stale id cannot remove someone
  // else's listener.
  return next_id_++;
}

void UiEvent::remove(int id) {
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [id](auto& l) { return l.first == id; }),
      listeners_.end());
}

void UiEvent::invoke() const {
  // Copies: a handler may bind or unbind handlers of this very event.
  std::vector<UiAction> bound = actions;
  for (const UiAction& a : bound) a.invoke();
  // Copied only after the bound actions have run, so a listener added by an action is still called
  // this time, while one added by another listener waits for the next invoke. A listener removed
  // during the loop is still called from the copy.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners) fn();
}

namespace {
// The wording completes the loader's message "'X' takes ...".
const char* arg_name(UiActionInfo::Arg a) {
  switch (a) {
    case UiActionInfo::Arg::None:
      return "no argument";
    case UiActionInfo::Arg::Bool:
      return "an \"arg\" of true or false";
    case UiActionInfo::Arg::Int:
      return "an integer \"arg\"";
    case UiActionInfo::Arg::Float:
      return "a number \"arg\"";
    case UiActionInfo::Arg::String:
      return "a string \"arg\"";
    case UiActionInfo::Arg::Object:
      return "an \"object\" path";
  }
  return "";
}
}  // namespace

void FieldTraits<UiEvent>::load(const nlohmann::json& j, UiEvent& v, FieldContext& ctx) {
  if (!j.is_array()) ctx.fail("expected a list of actions");
  v.actions.clear();
  // Sized once, before the loop: the deferred lookups below keep references to the elements, and
  // growing the vector later would leave them dangling.
  v.actions.resize(j.size());
  for (std::size_t i = 0; i < j.size(); ++i) {
    // Adds the index to the path, so an error in the third action is reported under ".../2".
    FieldContext item{ctx.builder, ctx.owner, ctx.file, ctx.path + "/" + std::to_string(i)};
    const nlohmann::json& a = j[i];
    if (!a.is_object()) item.fail("expected an action {\"target\", \"call\"}");
    for (auto& [key, value] : a.items())
      if (key != "target" && key != "call" && key != "arg" && key != "object")
        item.fail("unknown key '" + key + "' (an action has target, call, arg, object)");
    if (!a.contains("call") || !a["call"].is_string()) item.fail("expected \"call\": \"Type.Method\"");
    const UiActionInfo* info = UiActions::get().find(a["call"].get<std::string>());
    if (!info) item.fail("unknown action '" + a["call"].get<std::string>() + "'");
    UiAction& action = v.actions[i];
    action.info = info;

    using Arg = UiActionInfo::Arg;
    bool has_arg = a.contains("arg"), has_object = a.contains("object");
    bool ok = true;
    // The key is read only if present, because operator[] on a const JSON object must not be given
    // a missing key.
    const nlohmann::json* arg = has_arg ? &a["arg"] : nullptr;
    switch (info->arg) {
      case Arg::None:
        ok = !has_arg && !has_object;
        break;
      case Arg::Bool:
        ok = arg && arg->is_boolean() && !has_object;
        break;
      case Arg::Int:
        // 3 is accepted here but 3.0 is not; the Float case takes both.
        ok = arg && arg->is_number_integer() && !has_object;
        break;
      case Arg::Float:
        ok = arg && arg->is_number() && !has_object;
        break;
      case Arg::String:
        ok = arg && arg->is_string() && !has_object;
        break;
      case Arg::Object:
        // The key is required, but null is allowed as a deliberate "no object".
        ok = !has_arg && has_object && (a["object"].is_string() || a["object"].is_null());
        break;
    }
    // The next switch dereferences arg unchecked and relies on this test.
    if (!ok) item.fail("'" + info->name + "' takes " + arg_name(info->arg));
    switch (info->arg) {
      case Arg::Bool:
        action.arg = arg->get<bool>();
        break;
      case Arg::Int:
        action.arg = arg->get<int>();
        break;
      case Arg::Float:
        action.arg = arg->get<float>();
        break;
      case Arg::String:
        action.arg = arg->get<std::string>();
        break;
      case Arg::Object:
        // Stored even for null: the bound call expects the Ref alternative, and std::get would
        // throw on the default empty one.
        action.arg = Ref<GameObject>();
        if (a["object"].is_string())
          item.defer_object(a["object"].get<std::string>(),
                            [&action](GameObject& o) { action.arg = Ref<GameObject>(o); });
        break;
      case Arg::None:
        break;
    }

    std::string target = ".";
    if (a.contains("target")) {
      if (!a["target"].is_string()) item.fail("expected \"target\": an object path");
      target = a["target"].get<std::string>();
    }
    // Copied because `item` ends with this pass of the loop, while the lookup may run later.
    std::string where = item.path;
    const std::string& file = item.file;
    // Whether the target carries the right component can be asked only when its path has been
    // resolved, so this check sits in the callback.
    item.defer_object(target, [&action, info, where, &file](GameObject& o) {
      if (!info->accepts(o))
        throw DataError(file, where, "object '" + o.path() + "' has nothing to call '" + info->name + "' on");
      action.target = Ref<GameObject>(o);
    });
  }
}

// The listeners of `dst` are left untouched.
void FieldTraits<UiEvent>::copy(const UiEvent& src, UiEvent& dst, const RemapTable& remap) {
  dst.actions = src.actions;
  for (UiAction& a : dst.actions) {
    if (GameObject* t = a.target.get())
      a.target = Ref<GameObject>(static_cast<GameObject*>(remap_target(t, remap)));
    // get_if gives null for plain values, so only object arguments are redirected; empty
    // references stay as they are.
    if (auto* o = std::get_if<Ref<GameObject>>(&a.arg); o && o->get())
      *o = Ref<GameObject>(static_cast<GameObject*>(remap_target(o->get(), remap)));
  }
}

}  // namespace engine
