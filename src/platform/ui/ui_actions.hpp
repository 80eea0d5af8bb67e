// Methods that scene data can bind to button and scroll events, by "Type.Method":
//
//   ZB_UI_ACTIONS(PressButton) {
//     a.add("MoveDownButton", &PressButton::MoveDownButton);  // void MoveDownButton(GameObject* gob)
//   }
//
// A bound method takes no argument or one bool, int, float, string or object (GameObject*,
// GameObject& or Ref<GameObject>). "GameObject.SetActive" (a bool) is built in.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "platform/object/game_object.hpp"
#include "platform/object/ref.hpp"

namespace engine {

using UiActionArg = std::variant<std::monostate, bool, int, float, std::string, Ref<GameObject>>;

// One bindable method with its component type hidden: accepts and call receive the object and look
// the component up themselves. `arg` tells the loader which alternative of UiActionArg to store,
// and the two must agree, because call reads it with std::get, which throws on any other
// alternative.
struct UiActionInfo {
  enum class Arg { None, Bool, Int, Float, String, Object };
  std::string name;  // "PressButton.MoveDownButton"
  Arg arg = Arg::None;
  // Whether `target` carries what the method is called on.
  std::function<bool(GameObject& target)> accepts;
  std::function<void(GameObject& target, const UiActionArg& arg)> call;
};

namespace ui_action_detail {
// Reference and const are stripped first, so `const std::string&` and `std::string` are the same
// kind. The final assertion depends on T, so it stops compilation only when an unsupported type is
// really used.
template <class A>
constexpr UiActionInfo::Arg arg_kind() {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<T, bool>)
    return UiActionInfo::Arg::Bool;
  else if constexpr (std::is_same_v<T, int>)
    return UiActionInfo::Arg::Int;
  else if constexpr (std::is_same_v<T, float>)
    return UiActionInfo::Arg::Float;
  else if constexpr (std::is_same_v<T, std::string>)
    return UiActionInfo::Arg::String;
  else if constexpr (std::is_same_v<T, GameObject*> || std::is_same_v<T, GameObject> ||
                     std::is_same_v<T, Ref<GameObject>>)
    return UiActionInfo::Arg::Object;
  else
    static_assert(sizeof(T) == 0, "a bound method takes bool, int, float, std::string or an object");
}

// decltype(auto) keeps the reference in the GameObject branch, so a method taking GameObject& gets
// the object itself. That branch dereferences the Ref, so the caller must first check that it is
// not empty; the pointer branch may return null.
template <class A>
decltype(auto) unpack(const UiActionArg& v) {
  using T = std::remove_cvref_t<A>;
  if constexpr (std::is_same_v<T, GameObject*>)
    return std::get<Ref<GameObject>>(v).get();
  else if constexpr (std::is_same_v<T, GameObject>)
    return *std::get<Ref<GameObject>>(v);
  else
    return std::get<T>(v);
}
}  // namespace ui_action_detail

class UiActions {
 public:
  static UiActions& get();
  const UiActionInfo* find(std::string_view name) const;
  void add(UiActionInfo info);

 private:
  UiActions();
  // std::less<> lets find search with a string_view without building a std::string.
  std::map<std::string, UiActionInfo, std::less<>> actions_;
};

// Wraps member functions of T as UiActionInfo entries and files them under "Type.Method". The
// stored lambdas capture only the function pointer, so the binder itself may be a short-lived
// local.
template <class T>
class UiActionBinder {
 public:
  explicit UiActionBinder(std::string type) : type_(std::move(type)) {}

  void add(const std::string& method, void (T::*fn)()) {
    UiActionInfo info = base(method);
    info.call = [fn](GameObject& target, const UiActionArg&) {
      // The component is looked up at each call, so one removed after loading makes the action do
      // nothing.
      if (T* t = target.get_component<T>()) (t->*fn)();
    };
    UiActions::get().add(std::move(info));
  }

  template <class A>
  void add(const std::string& method, void (T::*fn)(A)) {
    UiActionInfo info = base(method);
    info.arg = ui_action_detail::arg_kind<A>();
    info.call = [fn](GameObject& target, const UiActionArg& arg) {
      T* t = target.get_component<T>();
      // An object argument that is gone by the time of the click is passed as null, or skipped.
      if constexpr (std::is_same_v<std::remove_cvref_t<A>, GameObject>) {
        // A reference parameter cannot be null, so the call is dropped here; pointer and Ref
        // parameters go on with an empty value.
        if (!std::get<Ref<GameObject>>(arg)) return;
      }
      if (t) (t->*fn)(ui_action_detail::unpack<A>(arg));
    };
    UiActions::get().add(std::move(info));
  }

 private:
  UiActionInfo base(const std::string& method) const {
    UiActionInfo info;
    info.name = type_ + "." + method;
    // Lets the loader reject a target without the component while reading the data, instead of
    // leaving a binding that silently does nothing.
    info.accepts = [](GameObject& target) { return target.get_component<T>() != nullptr; };
    return info;
  }
  std::string type_;
};

}  // namespace engine

// Declares the binding function, calls it from the initialiser of a static constant so that
// registration happens during static initialisation, and ends with the function's header, for
// which the braces after the macro become the body. Type must be a plain identifier, because it is
// pasted into names and also becomes the prefix of the action names.
#define ZB_UI_ACTIONS(Type)                                                 \
  static void zb_ui_actions_##Type(::engine::UiActionBinder<Type>& a);      \
  [[maybe_unused]] static const bool zb_ui_actions_registered_##Type = [] { \
    ::engine::UiActionBinder<Type> binder(#Type);                           \
    zb_ui_actions_##Type(binder);                                           \
    return true;                                                            \
  }();                                                                      \
  static void zb_ui_actions_##Type([[maybe_unused]] ::engine::UiActionBinder<Type>& a)
