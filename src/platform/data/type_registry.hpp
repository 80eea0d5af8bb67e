// The behaviour type registry: each type registers its name and its fields once; the same table
// loads fields from data files and copies them when an object is instantiated.
//
//   ZB_REGISTER(Bullet) {
//     f.field("speed", &Bullet::speed);
//     f.field("eff_puff", &Bullet::eff_puff);
//   }
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/object/behaviour.hpp"

namespace engine {

struct FieldInfo {
  std::string name;
  std::function<void(Behaviour&, const nlohmann::json&, FieldContext&)> load;
  std::function<void(const Behaviour&, Behaviour&, const RemapTable&)> copy;
};

struct TypeInfo {
  std::string name;
  std::function<std::unique_ptr<Behaviour>()> make;
  std::vector<FieldInfo> fields;
  const FieldInfo* field(std::string_view n) const {
    for (auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
};

template <class T>
class FieldBinder {
 public:
  explicit FieldBinder(TypeInfo& info) : info_(info) {}
  // `member` may belong to a base class of T (shared renderer fields, say).
  template <class M, class Owner>
  requires std::is_base_of_v<Owner, T> FieldBinder& field(std::string name, M Owner::*member) {
    info_.fields.push_back(FieldInfo{std::move(name),
                                     [member](Behaviour& b, const nlohmann::json& j, FieldContext& ctx) {
                                       FieldTraits<M>::load(j, static_cast<T&>(b).*member, ctx);
                                     },
                                     [member](const Behaviour& src, Behaviour& dst, const RemapTable& remap) {
                                       FieldTraits<M>::copy(static_cast<const T&>(src).*member,
                                                            static_cast<T&>(dst).*member, remap);
                                     }});
    return *this;
  }
  // A numeric field (a number, a vector, or a list of them) that only takes values within `range`.
  template <class M, class Owner>
  requires std::is_base_of_v<Owner, T> FieldBinder& field(std::string name, M Owner::*member,
                                                          NumberRange range) {
    field(std::move(name), member);
    auto plain = std::move(info_.fields.back().load);
    info_.fields.back().load = [plain = std::move(plain), range](Behaviour& b, const nlohmann::json& j,
                                                                 FieldContext& ctx) {
      check_numbers(j, range, ctx);
      plain(b, j, ctx);
    };
    return *this;
  }

 private:
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  static TypeRegistry& get();
  template <class T>
  bool add(std::string name, void (*describe)(FieldBinder<T>&)) {
    auto info = std::make_unique<TypeInfo>();
    info->name = name;
    info->make = [] { return std::unique_ptr<Behaviour>(new T()); };
    FieldBinder<T> binder(*info);
    describe(binder);
    types_[std::move(name)] = std::move(info);
    return true;
  }
  const TypeInfo* find(std::string_view name) const;
  // A new behaviour of the type, not yet attached, that knows its type.
  std::unique_ptr<Behaviour> make(const TypeInfo& info) const;
  // Type info of an attached behaviour built in code (add_component), found by its dynamic type.
  std::vector<std::string> names() const;

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> types_;
};

}  // namespace engine

#define ZB_REGISTER(Type)                                                  \
  static void zb_describe_##Type(::engine::FieldBinder<Type>& f);          \
  [[maybe_unused]] static const bool zb_registered_##Type =                \
      ::engine::TypeRegistry::get().add<Type>(#Type, &zb_describe_##Type); \
  static void zb_describe_##Type([[maybe_unused]] ::engine::FieldBinder<Type>& f)
