#include "platform/data/resources.hpp"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/data/data_error.hpp"
#include "platform/data/tree_builder.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

struct ParseFailure {
  bool failed = false;
  std::size_t byte = 0;
  std::string token;
  bool number_overflow = false;
  std::string what;
};

// nlohmann's own tree builder, except that a failure is kept with its place instead of thrown: a
// number too large for a double is reported by the parser as out_of_range, which carries no position.
struct DomBuilder : nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  DomBuilder(nlohmann::json& root, ParseFailure& failure)
      : json_sax_dom_parser(root, false), failure_(failure) {}
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& last_token, const Exception& ex) {
    failure_.failed = true;
    failure_.byte = position;
    failure_.token = last_token;
    failure_.number_overflow = ex.id == 406;
    failure_.what = ex.what();
    return false;
  }
  ParseFailure& failure_;
};

std::string describe_parse_failure(const std::string& text, const ParseFailure& f) {
  if (!f.number_overflow) return describe_parse_error(text, std::runtime_error(f.what), f.byte);
  // The token is the number as written; cut it short in case it is a run of a million digits.
  std::string number = f.token.size() > 40 ? f.token.substr(0, 40) + "..." : f.token;
  std::size_t start = f.byte >= f.token.size() ? f.byte - f.token.size() : 0;
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i < start && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(col) + ": the number " + number +
         " is too large to hold";
}

}  // namespace

Resources& Resources::get() {
  static Resources r;
  return r;
}

Resources::Resources() {
  if (const char* env = std::getenv("ZORBELIN_DATA"); env && *env)
    set_root(env);
  else
    set_root(ZB_DATA_DIR);
}

void Resources::set_root(fs::path root) {
  root_ = std::move(root);
  // The shipped folder reads as "data/"; any other is named as given, so that a message about a copy
  // points at the copy.
  shown_root_ = root_ == fs::path(ZB_DATA_DIR) ? "data" : root_.generic_string();
  while (shown_root_.size() > 1 && shown_root_.back() == '/') shown_root_.pop_back();
  cache_.clear();
}

std::string Resources::shown_path(const fs::path& relative) const {
  return shown_root_ + "/" + relative.generic_string();
}

std::shared_ptr<const TemplateData> Resources::load(const std::string& name, const fs::path& relative) {
  if (auto it = cache_.find(relative); it != cache_.end()) return it->second;
  std::string shown = shown_path(relative);
  std::ifstream in(root_ / relative, std::ios::binary);
  if (!in) throw DataError(shown, "", "file not found");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  auto data = std::make_shared<TemplateData>();
  data->name = name;
  data->file = shown;
  ParseFailure failure;
  DomBuilder builder(data->tree, failure);
  if (!nlohmann::json::sax_parse(text, &builder) || failure.failed)
    throw DataError(shown, "", describe_parse_failure(text, failure));
  if (!data->tree.is_object()) throw DataError(shown, "", "expected a JSON object at the top");
  cache_[relative] = data;
  return data;
}

bool is_data_relative(std::string_view name) {
  // Names come from data files and the command line; they must stay inside the data folder.
  if (name.empty() || name.front() == '/') return false;
  // Part by part, as a path splits (every sprite field of every instantiated copy asks).
  for (std::size_t at = 0; at <= name.size();) {
    const std::size_t slash = std::min(name.find('/', at), name.size());
    if (name.substr(at, slash - at) == "..") return false;
    at = slash + 1;
  }
  return true;
}

std::shared_ptr<const TemplateData> Resources::template_named(std::string_view name) {
  if (!is_data_relative(name)) throw DataError(std::string(name), "", "not a template name");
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
  if (!is_data_relative(path)) throw DataError(std::string(path), "", "not a resource path");
  return load(std::string(path), resource_file(path));
}

bool Resources::resource_exists(std::string_view path) const {
  return is_data_relative(path) && fs::exists(root_ / resource_file(path));
}

std::shared_ptr<const TemplateData> Resources::scene(std::string_view name) {
  if (!is_data_relative(name)) throw DataError(std::string(name), "", "not a scene name");
  return load(std::string(name), fs::path("scenes") / (std::string(name) + ".json"));
}

}  // namespace engine
