// A world set up as the game sets up its own (the game's behaviours, a store, scene files), for the
// benchmarks that play the real scenes.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "level/game_hooks.hpp"
#include "menus/level_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"

namespace bench_support {

// Removes a store and the files beside it.
inline void remove_store(const std::filesystem::path& path) {
  std::error_code ec;
  for (const char* suffix : engine::PrefStore::kFileSuffixes)
    std::filesystem::remove(path.string() + suffix, ec);
}

inline std::filesystem::path fresh_store(const char* name) {
  auto p = std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-" + name);
  std::filesystem::remove(p);
  return p;
}

// The level scene playing level `level` (or the menu, with `start("Level")`) from a fresh store in
// which that level's tutorial was seen; or from the store at `kept`, which stays when it ends (a
// player's second start finds the store the first left).
struct LevelScene {
  // The store's files, removed (unless kept) once the store itself has closed: members go in the
  // reverse of this order.
  struct Files {
    std::filesystem::path path;
    bool keep = false;
    ~Files() {
      if (!keep) remove_store(path);
    }
  } files;
  engine::PrefStore prefs;
  engine::World world;

  LevelScene(int level, const char* store, const std::filesystem::path& kept = {})
      : files{kept.empty() ? fresh_store(store) : kept, !kept.empty()}, prefs(files.path) {
    engine::Audio::set_enabled(false);
    prefs.set_int("tutorial" + std::to_string(level), 1);
    engine::World::set_current(&world);
    world.set_prefs(&prefs);
    zorbelin::game_hooks().install(world);
    world.set_scene_builder([](engine::World& w, const std::string& name) {
      engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(name));
    });
    zorbelin::LevelController::levelCurrent = level;
  }
  ~LevelScene() {
    if (engine::World::current() == &world) engine::World::set_current(nullptr);
  }
  void start(const char* scene = "Game") { world.load_scene_now(scene); }
};

}  // namespace bench_support
