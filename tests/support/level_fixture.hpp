// A level scene running in this process on the game's real data files, with a fresh preference
// store, driven frame by frame.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/game_static.hpp"
#include "level/game_controller.hpp"
#include "level/game_hooks.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/time/wall_clock.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/temp_dir.hpp"
#include "weapons/item_manager.hpp"

namespace testing_support {

// The shooter on a ledge in a room: a roof above, a pillar ahead, the floor below.
inline constexpr const char* kRoom = R"({ "name": "Level 99", "children": [
  { "template": "level/kill_zone" },
  { "template": "shooter/shooter", "position": [-6.5, -3.2] },
  { "template": "level/wall", "name": "floor", "position": [0, -4.6], "scale": [18, 0.6] },
  { "template": "level/wall", "name": "roof", "position": [0, 4.7], "scale": [18, 0.6] },
  { "template": "level/wall", "name": "pillar", "position": [-1.5, -1.3], "scale": [0.6, 6] },
  { "template": "level/target", "position": [2.0, -3.4] } ] })";

class LevelFixture : public ::testing::Test {
 protected:
  TempDir dir;
  std::unique_ptr<engine::PrefStore> prefs;
  std::unique_ptr<engine::World> world;
  int stores_ = 0;
  // The window's size in pixels the scene is created for (headless, it only shapes the view).
  int window_w = 1280, window_h = 720;

  void SetUp() override {
    engine::Audio::set_enabled(false);
    engine::Resources::get().set_root(ZB_DATA_DIR);
    // The menu's state that outlives a scene, as a new process starts it: a run of the whole test
    // binary otherwise hands on what the test before left (a level select to open on, a level).
    zorbelin::HomeController::hidePnLevel = false;
    zorbelin::LevelController::levelCurrent = 1;
    // A fresh store each time, also when a test restarts the fixture between cases.
    prefs = std::make_unique<engine::PrefStore>(dir.path() / ("prefs" + std::to_string(++stores_) + ".db"));
  }
  void TearDown() override {
    world.reset();
    prefs.reset();
    engine::Resources::get().set_root(ZB_DATA_DIR);
  }

  // Plays a level of the test's own, "Level 99", beside the game's real scenes, templates and art.
  void use_test_level(const std::string& json) {
    namespace fs = std::filesystem;
    fs::path root = dir.path() / "data";
    fs::create_directories(root / "levels");
    for (const char* sub : {"scenes", "templates", "art", "sounds", "fonts", "ads"})
      if (!fs::exists(root / sub)) fs::create_directory_symlink(fs::path(ZB_DATA_DIR) / sub, root / sub);
    dir.write("data/levels/Level 99.json", json);
    // The chapter backdrops' table, as shipped (a test of the table writes its own).
    const fs::path table = fs::path(ZB_DATA_DIR) / "levels/backdrops.json";
    if (fs::exists(table) && !fs::exists(root / "levels/backdrops.json"))
      fs::copy_file(table, root / "levels/backdrops.json");
    engine::Resources::get().set_root(root);
  }

  // A fresh world on the store, the game's hooks installed, scene `name` loaded and its first frame
  // run. Scenes come from the data files unless `builder` builds them.
  void start_scene(const std::string& name, engine::World::SceneBuilder builder = {}) {
    zorbelin::GameStatic::Reset();
    world = std::make_unique<engine::World>();
    engine::World::set_current(world.get());
    world->set_prefs(prefs.get());
    zorbelin::game_hooks().install(*world);
    if (!builder)
      builder = [](engine::World& w, const std::string& scene) {
        engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(scene));
      };
    world->set_scene_builder(std::move(builder));
    engine::Viewport& view = engine::Input::of(*world).viewport();
    view.width = window_w;
    view.height = window_h;
    world->load_scene_now(name);
    frames(1);
  }
  // Starts the level scene on level `n` (the store may be prepared before).
  void start_level(int n) {
    zorbelin::LevelController::levelCurrent = n;
    zorbelin::ItemManager::isChangItem = false;
    start_scene("Game");
  }
  // The room above as level 99.
  void start_room() {
    use_test_level(kRoom);
    start_level(99);
  }
  // Frames of 1/60 s; a virtual wall clock (the services' time) moves with them, as in a headless run.
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      world->run_frame(1.0 / 60);
      engine::WallClock::advance(1.0 / 60);
    }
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

  // A tap on a user-interface object where it is drawn: pressed in one frame, released in the next,
  // and the frame after the release run.
  void tap(const engine::GameObject& o) {
    auto p = engine::screen_point_of(o);
    ASSERT_TRUE(p) << o.path() << " is not on screen";
    input().queue({engine::PointerEvent::Kind::Down, *p});
    frames(1);
    input().queue({engine::PointerEvent::Kind::Up, *p});
    frames(1);
  }
  void tap(const std::string& path) {
    engine::GameObject* o = find(path);
    ASSERT_NE(o, nullptr) << path;
    tap(*o);
  }

  zorbelin::GameController& gc() { return *zorbelin::GameController::instance; }
  engine::GameObject* find(const std::string& path) { return world->find_path(path); }
  int count_events(const std::string& type, const std::string& key = "", const std::string& value = "") {
    int n = 0;
    for (auto& e : world->events().events())
      if (e["type"] == type && (key.empty() || (e.contains(key) && e[key] == value))) ++n;
    return n;
  }
};

}  // namespace testing_support
