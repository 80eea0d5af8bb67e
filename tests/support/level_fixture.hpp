// A level scene running in this process on the game's real data files, with a fresh preference
// store, driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_static.hpp"
#include "level/game_controller.hpp"
#include "level/game_hooks.hpp"
#include "menus/level_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "support/temp_dir.hpp"
#include "weapons/item_manager.hpp"

namespace testing_support {

class LevelFixture : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs;
  std::unique_ptr<engine::World> world;

  void SetUp() override {
    engine::Audio::set_enabled(false);
    engine::Resources::get().set_root(ZB_DATA_DIR);
    prefs = std::make_unique<engine::PrefStore>(dir.path() / "prefs.db");
  }
  void TearDown() override {
    world.reset();
    prefs.reset();
  }

  // Starts the level scene on level `n` (the store may be prepared before).
  void start_level(int n) {
    zorbelin::GameStatic::Reset();
    zorbelin::LevelController::levelCurrent = n;
    zorbelin::ItemManager::isChangItem = false;
    world = std::make_unique<engine::World>();
    engine::World::set_current(world.get());
    world->set_prefs(prefs.get());
    zorbelin::game_hooks().install(*world);
    world->set_scene_builder([](engine::World& w, const std::string& name) {
      engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(name));
    });
    world->load_scene_now("Game");
    frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) world->run_frame(1.0 / 60);
  }
  void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

  engine::Input& input() { return engine::Input::of(*world); }
  engine::Vec2 screen(engine::Vec2 w) { return input().viewport().world_to_screen(w); }
  void down(engine::Vec2 w) { input().queue({engine::PointerEvent::Kind::Down, screen(w)}); }
  void move(engine::Vec2 w) { input().queue({engine::PointerEvent::Kind::Move, screen(w)}); }
  void up() { input().queue({engine::PointerEvent::Kind::Up, input().screen_position()}); }
  // Press, drag to `w` and hold for a frame, then release: one shot aimed at the crosshair 2 above `w`.
  void shoot(engine::Vec2 w) {
    down(w);
    frames(2);
    up();
    frames(1);
  }

  zorbelin::GameController& gc() { return *zorbelin::GameController::instance; }
  engine::GameObject* find(const std::string& path) { return world->find_path(path); }
  int count_events(const std::string& type, const std::string& key = "", const std::string& value = "") {
    int n = 0;
    for (auto& e : world->events().events())
      if (e["type"] == type && (key.empty() || e[key] == value)) ++n;
    return n;
  }
};

}  // namespace testing_support
