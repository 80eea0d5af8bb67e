// What a template field holds: a template file, or a live object to copy.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/math/vec.hpp"
#include "platform/object/game_object.hpp"

namespace engine {

// A parsed data file: a scene, a template or a level.
struct TemplateData {
  std::string name;  // "effects/explosion_bom", "Level/Level 7"
  std::string file;  // path as shown in messages, relative to the data folder
  nlohmann::json tree;
};

class Prefab {
 public:
  Prefab() = default;
  explicit Prefab(std::shared_ptr<const TemplateData> data) : data_(std::move(data)) {}
  explicit Prefab(GameObject& original) : original_(original) {}
  explicit operator bool() const { return data_ || original_; }
  const TemplateData* data() const { return data_.get(); }
  GameObject* original() const { return original_.get(); }
  // For messages and reports.
  std::string name() const;

 private:
  std::shared_ptr<const TemplateData> data_;
  Ref<GameObject> original_;
};

// Builds a copy of `prefab` with its behaviours and field values; references inside the copy point at the
// copy, references outside stay. The root gets world position `position` and rotation `rotation`.
GameObject& instantiate(const Prefab& prefab, Vec3 position, Quat rotation, GameObject* parent = nullptr);
// Keeps the template's own local position, rotation and scale under `parent`.
GameObject& instantiate(const Prefab& prefab, GameObject* parent = nullptr);
GameObject& instantiate(GameObject& original, Vec3 position, Quat rotation, GameObject* parent = nullptr);

}  // namespace engine
