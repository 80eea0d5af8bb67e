/*
 * Finds, reads and caches the JSON files under one root folder. template_named(), resource() and
 * scene() check the name, turn it into a path relative to the root and go through load(), which
 * returns the cached document if there is one. A bad name, an absent file or broken JSON surfaces
 * as a DataError, whereas resource_exists() answers false for a bad name.
 */
#include "platform/data/resources.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/data/data_error.hpp"
#include "platform/data/tree_builder.hpp"

namespace engine {

namespace fs = std::filesystem;

Resources& Resources::get() {
  static Resources r;
  return r;
}

Resources::Resources() {
  // A variable that is set but empty counts as unset and falls back to the compiled-in folder.
  if (const char* env = std::getenv("ZORBELIN_DATA"); env && *env)
    root_ = env;
  else
    root_ = ZB_DATA_DIR;
}

void Resources::set_root(fs::path root) {
  root_ = std::move(root);
  // Cache keys are relative paths, so entries kept from the old root would be returned for files
  // of the new one. Callers still holding a document keep it alive through their shared_ptr.
  cache_.clear();
}

std::shared_ptr<const TemplateData> Resources::load(const std::string& name, const fs::path& relative) {
  if (auto it = cache_.find(relative); it != cache_.end()) return it->second;
  std::string shown = "data/" + relative.generic_string();
  std::ifstream in(root_ / relative, std::ios::binary);
  if (!in) throw DataError(shown, "", "file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  auto data = std::make_shared<TemplateData>();
  data->name = name;
  data->file = shown;
  try {
    data->tree = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    throw DataError(shown, "", describe_parse_error(text, e, e.byte));
  }
  if (!data->tree.is_object()) throw DataError(shown, "", "expected a JSON object at the top");
  // Storing comes after the parse and the object check, so a file that failed is read again on the
  // next request.
  cache_[relative] = data;
  return data;
}

static bool safe_relative(std::string_view name) {
  // Names come from data files and the command line; they must stay inside the data folder.
  if (name.empty() || name.front() == '/') return false;
  fs::path p{std::string(name)};
  // Whole path parts are compared: "a/../b" is refused, while "a..b" passes.
  for (auto& part : p)
    if (part == "..") return false;
  return true;
}

std::shared_ptr<const TemplateData> Resources::template_named(std::string_view name) {
  if (!safe_relative(name)) throw DataError(std::string(name), "", "not a template name");
  return load(std::string(name), fs::path("templates") / (std::string(name) + ".json"));
}

fs::path Resources::resource_file(std::string_view path) const {
  std::string p(path);
  auto slash = p.find('/');
  // "Level/Level 7" becomes "levels/Level 7.json", and "effects/puff" becomes
  // "templates/effects/puff.json".
  if (slash != std::string::npos && p.substr(0, slash) == "Level")
    return fs::path("levels") / (p.substr(slash + 1) + ".json");
  return fs::path("templates") / (p + ".json");
}

std::shared_ptr<const TemplateData> Resources::resource(std::string_view path) {
  if (!safe_relative(path)) throw DataError(std::string(path), "", "not a resource path");
  return load(std::string(path), resource_file(path));
}

bool Resources::resource_exists(std::string_view path) const {
  return safe_relative(path) && fs::exists(root_ / resource_file(path));
}

std::shared_ptr<const TemplateData> Resources::scene(std::string_view name) {
  if (!safe_relative(name)) throw DataError(std::string(name), "", "not a scene name");
  return load(std::string(name), fs::path("scenes") / (std::string(name) + ".json"));
}

}  // namespace engine
