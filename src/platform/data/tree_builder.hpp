// Builds object trees from data files: nested templates with overrides, behaviours with their
// fields, and references resolved once the whole tree exists.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/data/field_traits.hpp"
#include "platform/data/prefab.hpp"
#include "platform/object/world.hpp"

namespace engine {

class TreeBuilder {
 public:
  explicit TreeBuilder(World& world) : world_(world) {}
  // Builds `data`'s tree under `parent`. On a DataError nothing of the tree stays in the scene.
  GameObject& build(const TemplateData& data, GameObject* parent);
  // Builds every object of a scene file ({"name", "objects", and scene settings}) at the root.
  void build_scene(const TemplateData& data);

  // Scene-file keys besides "name" and "objects" ("gravity"), handled by the module that owns them.
  using SceneSetting = std::function<void(World&, const nlohmann::json&, FieldContext&)>;
  static void register_scene_setting(std::string key, SceneSetting handler);

 private:
  friend struct FieldContext;
  struct Deferred {
    std::string ref;
    Ref<GameObject> base;
    std::function<void(GameObject&)> set;
    std::string file, path;
  };
  GameObject& build_node(const nlohmann::json& node, const std::string& file, const std::string& path,
                         GameObject* parent, int depth);
  void apply(GameObject& obj, const nlohmann::json& node, const std::string& file, const std::string& path,
             bool is_override, int depth);
  Vec3 read_vec3(GameObject& obj, const nlohmann::json& j, const std::string& file, const std::string& path,
                 Vec3 fill, NumberRange range);
  void add_or_override_components(GameObject& obj, const nlohmann::json& list, const std::string& file,
                                  const std::string& path, bool is_override);
  void resolve();

  World& world_;
  std::vector<Deferred> deferred_;
};

// Turns a parse error into a message with the line and column.
std::string describe_parse_error(const std::string& text, const std::exception& e, std::size_t byte);

}  // namespace engine
