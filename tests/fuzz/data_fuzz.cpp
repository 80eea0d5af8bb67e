// The data-file builder fed arbitrary bytes: a level tree, and after a NUL byte a template
// ("templates/fuzz.json") that the tree may nest by the name "fuzz". Both are read through the real
// loader from a data folder of their own, built, and run for a few frames of physics.
//
// This target links the engine layer only, so the game's behaviour types are unknown here. They are
// dropped from the shipped templates and from the input before building, so that mutations of a
// level reach its bodies, colliders, joints and renderers instead of stopping at the first unknown
// type.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/audio/audio.hpp"
#include "platform/data/data_error.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path g_root;

// Removes, anywhere in the tree, the components whose type this build does not know.
void drop_unknown_types(json& node) {
  if (node.is_array()) {
    for (json& item : node) drop_unknown_types(item);
    return;
  }
  if (!node.is_object()) return;
  if (auto list = node.find("components"); list != node.end() && list->is_array()) {
    json kept = json::array();
    for (json& component : *list) {
      const json* type = component.is_object() && component.contains("type") ? &component["type"] : nullptr;
      if (type != nullptr && type->is_string() &&
          engine::TypeRegistry::get().find(type->get_ref<const std::string&>()) == nullptr)
        continue;
      kept.push_back(std::move(component));
    }
    *list = std::move(kept);
  }
  for (auto& [key, value] : node.items()) drop_unknown_types(value);
}

void write(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Writes `bytes` as a data file, stripped of unknown types when they parse.
void write_stripped(const fs::path& path, std::string_view bytes) {
  json tree = json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
  if (tree.is_discarded()) {
    write(path, bytes);
    return;
  }
  drop_unknown_types(tree);
  write(path, tree.dump());
}

// A data folder of our own: the shipped templates stripped as above, the art and fonts linked.
void make_data_folder(const fs::path& shipped) {
  std::string pattern = (fs::temp_directory_path() / "zorbelin-fuzz-data-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_root = pattern;
  for (const auto& entry : fs::recursive_directory_iterator(shipped / "templates")) {
    const fs::path to = g_root / "templates" / fs::relative(entry.path(), shipped / "templates");
    if (entry.is_directory()) {
      fs::create_directories(to);
    } else if (entry.path().extension() == ".json") {
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      fs::create_directories(to.parent_path());
      write_stripped(to, text);
    }
  }
  fs::create_directories(g_root / "levels");
  for (const char* linked : {"art", "fonts", "sounds"}) {
    if (fs::exists(shipped / linked)) fs::create_directory_symlink(shipped / linked, g_root / linked);
  }
  engine::Resources::get().set_root(g_root);
}

void remove_data_folder() {
  std::error_code ec;
  fs::remove_all(g_root, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Audio::set_enabled(false);
  make_data_folder(ZB_DATA_DIR);
  std::atexit(remove_data_folder);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  write(g_root / "levels" / "fuzz.json", input.substr(0, split));
  std::error_code ec;
  fs::remove(g_root / "templates" / "fuzz.json", ec);
  if (split != std::string_view::npos)
    write_stripped(g_root / "templates" / "fuzz.json", input.substr(split + 1));
  engine::Resources::get().clear_cache();

  engine::World world;
  engine::World::set_current(&world);
  try {
    auto loaded = engine::Resources::get().resource("Level/fuzz");
    auto level = std::make_shared<engine::TemplateData>(*loaded);
    drop_unknown_types(level->tree);
    engine::TreeBuilder(world).build(*level, nullptr);
    for (int frame = 0; frame < 4; ++frame) world.run_frame(1.0 / 60.0);
  } catch (const engine::DataError&) {
    // A refused file is the expected outcome for most inputs.
  }
  engine::World::set_current(nullptr);
  return 0;
}
