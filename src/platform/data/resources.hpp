// Data files by name: scenes, templates and resources, parsed once and cached.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/prefab.hpp"

namespace engine {

// A relative path that stays inside the folder it is taken in: not absolute, no "..".
bool is_data_relative(std::string_view name);

class Resources {
 public:
  static Resources& get();
  // The data folder; by default the one the build was made from (or $ZORBELIN_DATA).
  const std::filesystem::path& root() const { return root_; }
  void set_root(std::filesystem::path root);

  // "effects/puff" -> templates/effects/puff.json
  std::shared_ptr<const TemplateData> template_named(std::string_view name);
  // "Level/Level 7" -> levels/Level 7.json; other folders are looked up under templates/.
  std::shared_ptr<const TemplateData> resource(std::string_view path);
  // "Game" -> scenes/Game.json
  std::shared_ptr<const TemplateData> scene(std::string_view name);
  // Whether a resource file exists, without parsing it.
  bool resource_exists(std::string_view path) const;
  void clear_cache() { cache_.clear(); }
  // How messages name a file under the data folder: "data/levels/Level 7.json" for the shipped one.
  std::string shown_path(const std::filesystem::path& relative) const;

 private:
  Resources();
  std::filesystem::path resource_file(std::string_view path) const;
  std::shared_ptr<const TemplateData> load(const std::string& name, const std::filesystem::path& relative);
  std::filesystem::path root_;
  std::string shown_root_;
  std::map<std::filesystem::path, std::shared_ptr<const TemplateData>> cache_;
};

}  // namespace engine
