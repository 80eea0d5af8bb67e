// How each kind of field is read from JSON and copied on instantiate. A module adds a field kind by
// specialising FieldTraits<T> with `load` and `copy`.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/data/data_error.hpp"
#include "platform/data/prefab.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class Behaviour;
class GameObject;
class TreeBuilder;

// Where a field is being read: for messages, and to resolve references once the whole tree exists.
struct FieldContext {
  TreeBuilder& builder;
  GameObject& owner;  // the object that carries the behaviour; relative paths start here
  const std::string& file;
  std::string path;  // JSON path of the value

  [[noreturn]] void fail(const std::string& what) const { throw DataError(file, path, what); }
  // Calls `set` with the object that `ref` names, once the tree is complete.
  void defer_object(const std::string& ref, std::function<void(GameObject&)> set);
  std::shared_ptr<const TemplateData> load_template(const std::string& name);
};

// Originals -> copies while a tree is instantiated.
using RemapTable = std::unordered_map<const Tracked*, Tracked*>;

template <class T, class Enable = void>
struct FieldTraits;

// Every number a data file gives a field is finite and within this bound; the fields the physics layer
// takes register tighter ranges of their own (FieldBinder::field with a NumberRange).
inline constexpr double kMaxDataNumber = 1e6;

// The values a numeric field accepts, both ends included.
struct NumberRange {
  double lo, hi;
};

// "1.5", "1e+19": a number as a message shows it.
std::string show_number(double v);
// A number from `j` within `range`; anything else fails at ctx's path.
double read_number(const nlohmann::json& j, NumberRange range, FieldContext& ctx);

template <class T>
struct PlainCopy {
  static void copy(const T& src, T& dst, const RemapTable&) { dst = src; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
  static void load(const nlohmann::json& j, bool& v, FieldContext& ctx) {
    if (!j.is_boolean()) ctx.fail("expected true or false");
    v = j.get<bool>();
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
  static void load(const nlohmann::json& j, T& v, FieldContext& ctx) {
    if (!j.is_number_integer()) ctx.fail("expected an integer");
    // A value the field cannot hold would wrap round silently.
    bool fits = j.is_number_unsigned()
                    ? j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max())
                : std::numeric_limits<T>::is_signed
                    ? j.get<std::int64_t>() >= std::int64_t(std::numeric_limits<T>::min())
                    : j.get<std::int64_t>() >= 0;
    if (!fits)
      ctx.fail("the integer " + j.dump() + " is out of range (" +
               std::to_string(std::numeric_limits<T>::min()) + " to " +
               std::to_string(std::numeric_limits<T>::max()) + ")");
    v = j.get<T>();
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
  static void load(const nlohmann::json& j, T& v, FieldContext& ctx) {
    v = static_cast<T>(read_number(j, {-kMaxDataNumber, kMaxDataNumber}, ctx));
  }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
  static void load(const nlohmann::json& j, std::string& v, FieldContext& ctx) {
    if (!j.is_string()) ctx.fail("expected a string");
    v = j.get<std::string>();
  }
};

// [x, y] or [x, y, z]
void load_vector(const nlohmann::json& j, float* out, int min_n, int max_n, FieldContext& ctx);

// Checks every number in `j` (a number, a vector or a list of vectors) against `range`; values of
// other kinds are left for the field's own loader to refuse.
void check_numbers(const nlohmann::json& j, NumberRange range, FieldContext& ctx);

template <>
struct FieldTraits<Vec2> : PlainCopy<Vec2> {
  static void load(const nlohmann::json& j, Vec2& v, FieldContext& ctx) { load_vector(j, &v.x, 2, 2, ctx); }
};
template <>
struct FieldTraits<Vec3> : PlainCopy<Vec3> {
  static void load(const nlohmann::json& j, Vec3& v, FieldContext& ctx) {
    v = {};
    load_vector(j, &v.x, 2, 3, ctx);
  }
};
// "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in 0..1
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
  static void load(const nlohmann::json& j, Color& v, FieldContext& ctx);
};

// A set of layers: an integer bit mask, or a list of layer numbers.
struct LayerMask {
  std::uint32_t bits = 0xFFFFFFFFu & ~(1u << 2);
  bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
  bool operator==(const LayerMask&) const = default;
};
template <>
struct FieldTraits<LayerMask> : PlainCopy<LayerMask> {
  static void load(const nlohmann::json& j, LayerMask& v, FieldContext& ctx);
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void load(const nlohmann::json& j, std::vector<T>& v, FieldContext& ctx) {
    if (!j.is_array()) ctx.fail("expected a list");
    v.clear();
    v.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      FieldContext item{ctx.builder, ctx.owner, ctx.file, ctx.path + "/" + std::to_string(i)};
      FieldTraits<T>::load(j[i], v[i], item);
    }
  }
  static void copy(const std::vector<T>& src, std::vector<T>& dst, const RemapTable& remap) {
    dst.clear();
    dst.resize(src.size());
    for (std::size_t i = 0; i < src.size(); ++i) FieldTraits<T>::copy(src[i], dst[i], remap);
  }
};

// Enumerations are written by name; a type opts in with
//   template <> struct EnumNames<MODE_CARTRIDGE> { static constexpr std::array names{"BULLET", ...}; };
template <class E>
struct EnumNames;

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static void load(const nlohmann::json& j, E& v, FieldContext& ctx) {
    const auto& names = EnumNames<E>::names;
    if (j.is_string()) {
      for (std::size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          v = static_cast<E>(i);
          return;
        }
      std::string all;
      for (auto n : names) all += std::string(all.empty() ? "" : ", ") + n;
      ctx.fail("unknown value '" + j.get<std::string>() + "' (one of " + all + ")");
    }
    if (j.is_number_integer() && j.get<long long>() >= 0 && j.get<std::size_t>() < names.size()) {
      v = static_cast<E>(j.get<int>());
      return;
    }
    ctx.fail("expected a name");
  }
};

Tracked* remap_target(const Tracked* t, const RemapTable& remap);

// A reference to an object: a path relative to the behaviour's object, "/absolute/path", or null.
template <>
struct FieldTraits<Ref<GameObject>> {
  static void load(const nlohmann::json& j, Ref<GameObject>& v, FieldContext& ctx);
  static void copy(const Ref<GameObject>& src, Ref<GameObject>& dst, const RemapTable& remap);
};

// A reference to a behaviour: the path of its object; the first behaviour of that type on it.
template <class B>
struct FieldTraits<Ref<B>, std::enable_if_t<std::is_base_of_v<Behaviour, B>>> {
  static void load(const nlohmann::json& j, Ref<B>& v, FieldContext& ctx);
  static void copy(const Ref<B>& src, Ref<B>& dst, const RemapTable& remap) {
    B* s = src.get();
    dst = s ? Ref<B>(static_cast<B*>(static_cast<Behaviour*>(remap_target(s, remap)))) : Ref<B>();
  }
};

// A template: "template:effects/puff", or the path of a live object to copy.
template <>
struct FieldTraits<Prefab> {
  static void load(const nlohmann::json& j, Prefab& v, FieldContext& ctx);
  static void copy(const Prefab& src, Prefab& dst, const RemapTable& remap);
};

template <class B>
void FieldTraits<Ref<B>, std::enable_if_t<std::is_base_of_v<Behaviour, B>>>::load(const nlohmann::json& j,
                                                                                  Ref<B>& v,
                                                                                  FieldContext& ctx) {
  v.reset();
  if (j.is_null()) return;
  if (!j.is_string()) ctx.fail("expected an object path or null");
  std::string where = ctx.path;
  const std::string& file = ctx.file;
  ctx.defer_object(j.get<std::string>(), [&v, where, &file](GameObject& target) {
    B* b = target.get_component<B>();
    if (!b)
      throw DataError(file, where, "object '" + target.path() + "' has no behaviour of the required type");
    v = Ref<B>(b);
  });
}

}  // namespace engine
