/*
 * Keeps one process-wide table of behaviour types, from which loading code finds a type by name
 * and creates instances.
 */
#include "platform/data/type_registry.hpp"

namespace engine {

TypeRegistry& TypeRegistry::get() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  auto it = types_.find(name);
  return it == types_.end() ? nullptr : it->second.get();
}

std::unique_ptr<Behaviour> TypeRegistry::make(const TypeInfo& info) const {
  auto b = info.make();
  // The pointer is kept, so info must outlive the behaviour. TreeBuilder compares it to match
  // overrides.
  b->type_ = &info;
  return b;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (auto& [n, _] : types_) out.push_back(n);
  return out;
}

}  // namespace engine
