#include "level_inspect.hpp"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <sstream>

#include "core/game_static.hpp"
#include "headless_run.hpp"
#include "level/game_hooks.hpp"
#include "menus/level_controller.hpp"
#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/time/wall_clock.hpp"
#include "weapons/item_manager.hpp"

namespace level_tools {

namespace {

using engine::GameObject;
using nlohmann::json;

// Fixed scenery: counted neither as objects nor checked for standing still.
bool is_scenery(const std::string& kind) {
  static const char* const names[] = {"kill_zone", "ground", "wall", "wall_tile",
                                      "ceiling",   "pillar", "ledge"};
  return std::find(std::begin(names), std::end(names), kind) != std::end(names);
}

// A level template that only dresses a zombie ("level/target") counts as that zombie.
std::string zombie_behind(const std::string& t, const std::filesystem::path& data_dir) {
  json file = json::parse(read_file(data_dir / "templates" / (t + ".json")), nullptr, false);
  if (file.is_object() && file.contains("template") && file["template"].is_string()) {
    std::string inner = file["template"];
    if (inner.rfind("zombies/", 0) == 0) return inner;
  }
  return t;
}

void walk_templates(const json& node, const std::filesystem::path& data_dir, json& zombies, json& objects) {
  if (!node.is_object()) return;
  if (node.contains("template") && node["template"].is_string()) {
    std::string t = zombie_behind(node["template"], data_dir);
    auto slash = t.rfind('/');
    std::string folder = slash == std::string::npos ? "" : t.substr(0, slash);
    std::string kind = t.substr(slash == std::string::npos ? 0 : slash + 1);
    if (folder == "zombies")
      zombies[kind] = zombies.value(kind, 0) + 1;
    else if (folder == "level" && !is_scenery(kind))
      objects[kind] = objects.value(kind, 0) + 1;
  }
  if (node.contains("children") && node["children"].is_array())
    for (const auto& c : node["children"]) walk_templates(c, data_dir, zombies, objects);
}

void collect(GameObject& o, std::vector<GameObject*>& out) {
  out.push_back(&o);
  for (std::size_t i = 0; i < o.child_count(); ++i) collect(*o.child(i), out);
}

bool has_behaviour(const GameObject& o, std::string_view type) {
  for (const auto& b : o.behaviours())
    if (b && b->type_name() == type) return true;
  return false;
}

// A liquid's droplets are packed and flow by design; neither rule applies to them.
bool in_liquid(const GameObject* o) {
  for (; o; o = o->parent())
    if (has_behaviour(*o, "Water") || has_behaviour(*o, "Liquid")) return true;
  return false;
}

std::string fmt(double v) {
  std::ostringstream s;
  s.precision(2);
  s << std::fixed << v;
  return s.str();
}

// The path below the level copy, for messages ("Level 4/plank" reads "plank").
std::string short_path(const GameObject& o, const GameObject& level) {
  std::string full = o.path(), root = level.path() + "/";
  return full.compare(0, root.size(), root) == 0 ? full.substr(root.size()) : full;
}

GameObject* object_of(b2Fixture* f) {
  auto* c = reinterpret_cast<engine::Collider2D*>(f->GetUserData().pointer);
  return c ? &c->game_object() : nullptr;
}

// Far deeper than Box2D's own resting overlap (a few millimetres): a tenth of a zombie's width, which
// the solver pushes out at once with a visible jolt.
constexpr float kOverlapTolerance = 0.1f;
// How far something that should stand may settle in the rest check.
constexpr float kSettleTolerance = 0.25f;
// The playfield the camera always shows (half its height is the camera's 5 units, at 16:9); anything
// that can move belongs inside it, or the player cannot see what the shot does to it.
constexpr float kSightHalfWidth = 5.0f * 16 / 9, kSightHalfHeight = 5.0f;
constexpr float kSightTolerance = 0.05f;

}  // namespace

void count_kinds(const json& level_file, const std::filesystem::path& data_dir, json& zombies,
                 json& objects) {
  zombies = json::object();
  objects = json::object();
  walk_templates(level_file, data_dir, zombies, objects);
}

json inspect_level(int level, const std::filesystem::path& data_dir, const std::filesystem::path& scratch) {
  json out{{"level", level}, {"problems", json::array()}};
  auto problem = [&](const std::string& p) { out["problems"].push_back(p); };
  const std::string n = std::to_string(level);
  engine::Audio::set_enabled(false);
  engine::Resources::get().set_root(data_dir);
  engine::WallClock::use_virtual(*engine::WallClock::parse(engine::WallClock::kDefaultVirtualStart));

  // The file first, so that a broken one is named by the loader's own message.
  const std::string resource = "Level/Level " + n;
  std::shared_ptr<const engine::TemplateData> data;
  try {
    data = engine::Resources::get().resource(resource);
  } catch (const std::exception& e) {
    problem(e.what());
    return out;
  }
  {
    json file = json::parse(read_file(data_dir / "levels" / ("Level " + n + ".json")), nullptr, false);
    json zombies, objects;
    count_kinds(file, data_dir, zombies, objects);
    out["zombies"] = zombies;
    out["objects"] = objects;
  }

  engine::PrefStore prefs(scratch / ("inspect " + n + ".db"));
  for (const char* key : {"tutorial", "mission_1_", "mission_2_"}) prefs.set_int(key + n, 1);
  zorbelin::GameStatic::Reset();
  auto world = std::make_unique<engine::World>();
  engine::World::set_current(world.get());
  world->set_prefs(&prefs);
  zorbelin::game_hooks().install(*world);
  world->set_scene_builder([](engine::World& w, const std::string& scene) {
    engine::TreeBuilder(w).build_scene(*engine::Resources::get().scene(scene));
  });
  engine::Viewport& view = engine::Input::of(*world).viewport();
  view.width = 1280;
  view.height = 720;
  zorbelin::LevelController::levelCurrent = level;
  zorbelin::ItemManager::isChangItem = false;
  auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      world->run_frame(1.0 / 60);
      engine::WallClock::advance(1.0 / 60);
    }
  };
  auto finish = [&]() {
    world.reset();
    engine::World::set_current(nullptr);
    return out;
  };
  try {
    world->load_scene_now("Game");
    // Two frames: the level copy is placed under the canvas, and one physics step has run, so that
    // Box2D has found every pair of colliders that touch.
    frames(2);
  } catch (const std::exception& e) {
    problem(e.what());
    return finish();
  }
  GameObject* copy = nullptr;
  for (const auto& root : world->roots())
    if (GameObject* c = root->find("Level " + n); c && !copy) copy = c;
  if (!copy) {
    std::string why = "level " + n + " was not spawned";
    for (const auto& line : world->log().lines())
      if (line.find("did not load") != std::string::npos || line.find("not built") != std::string::npos)
        why = line;
    problem(why);
    return finish();
  }

  std::vector<GameObject*> all;
  collect(*copy, all);
  auto count_if = [&](auto pred) { return std::count_if(all.begin(), all.end(), pred); };
  const auto shooters = count_if([](GameObject* o) { return has_behaviour(*o, "Player"); });
  if (shooters != 1) problem(std::to_string(shooters) + " shooters (a level has exactly one)");
  auto zombie_tagged = [](GameObject* o) { return o->active_in_hierarchy() && o->compare_tag("Zombie_1"); };
  const auto zombies_at_start = count_if(zombie_tagged);
  if (zombies_at_start < 1) problem("no zombie tagged \"Zombie_1\"");
  if (!has_behaviour(*copy, "Mission_" + n)) {
    std::string found;
    for (const auto& b : copy->behaviours())
      if (b && b->type_name().rfind("Mission_", 0) == 0) found = b->type_name();
    if (level <= 50)
      problem(found.empty() ? "no mission checker Mission_" + n + " on the level"
                            : "the level carries " + found + ", not Mission_" + n);
  }
  const auto remotes = count_if([](GameObject* o) { return has_behaviour(*o, "BomRemote"); });
  const auto marked = count_if([](GameObject* o) { return o->compare_tag("Bom2"); });
  if (remotes > 0 && marked != 1)
    problem(std::to_string(remotes) + " remote charge(s) but " + std::to_string(marked) +
            " objects tagged \"Bom2\" (exactly one is demolished)");

  // The kill-zone frame: the inner edges of the level's four destroy triggers.
  float left = -1e9f, right = 1e9f, bottom = -1e9f, top = 1e9f;
  int edges = 0;
  b2World& b2 = world->system<engine::PhysicsWorld>().box2d();
  for (b2Body* body = b2.GetBodyList(); body; body = body->GetNext())
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
      GameObject* o = object_of(f);
      if (!o || !o->compare_tag("DestroyTrigger") || !o->is_descendant_of(*copy)) continue;
      b2AABB box = f->GetAABB(0);
      b2Vec2 c = box.GetCenter();
      if (std::fabs(c.x) > std::fabs(c.y)) {
        if (c.x < 0)
          left = std::max(left, box.upperBound.x);
        else
          right = std::min(right, box.lowerBound.x);
      } else {
        if (c.y < 0)
          bottom = std::max(bottom, box.upperBound.y);
        else
          top = std::min(top, box.lowerBound.y);
      }
      ++edges;
    }
  if (edges < 4) {
    problem("no kill-zone frame (level/kill_zone) around the level");
  } else {
    std::map<std::string, bool> said;
    for (b2Body* body = b2.GetBodyList(); body; body = body->GetNext())
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        GameObject* o = object_of(f);
        if (!o || o->compare_tag("DestroyTrigger") || !o->is_descendant_of(*copy)) continue;
        b2AABB box = f->GetAABB(0);
        if (box.lowerBound.x >= left && box.upperBound.x <= right && box.lowerBound.y >= bottom &&
            box.upperBound.y <= top)
          continue;
        std::string name = short_path(*o, *copy);
        if (said[name]) continue;
        said[name] = true;
        problem(name + " reaches outside the kill-zone frame (x " + fmt(left) + " to " + fmt(right) + ", y " +
                fmt(bottom) + " to " + fmt(top) + ")");
      }
  }

  // Things out of sight: a plain wall or floor may run off the picture, but anything that moves or
  // acts (a zombie, a crate that falls when shot, a charge) belongs inside it.
  {
    std::map<std::string, bool> said;
    for (b2Body* body = b2.GetBodyList(); body; body = body->GetNext()) {
      for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
        GameObject* o = object_of(f);
        if (!o || f->IsSensor() || !o->is_descendant_of(*copy) || in_liquid(o)) continue;
        const bool acts = std::any_of(o->behaviours().begin(), o->behaviours().end(), [](const auto& b) {
          return !dynamic_cast<const engine::Collider2D*>(b.get()) &&
                 !dynamic_cast<const engine::Rigidbody2D*>(b.get());
        });
        if (body->GetType() == b2_staticBody && !acts) continue;
        b2AABB box = f->GetAABB(0);
        if (box.lowerBound.x >= -kSightHalfWidth - kSightTolerance &&
            box.upperBound.x <= kSightHalfWidth + kSightTolerance &&
            box.lowerBound.y >= -kSightHalfHeight - kSightTolerance &&
            box.upperBound.y <= kSightHalfHeight + kSightTolerance)
          continue;
        std::string name = short_path(*o, *copy);
        if (said[name]) continue;
        said[name] = true;
        problem(name + " reaches out of sight (the picture shows x " + fmt(-kSightHalfWidth) + " to " +
                fmt(kSightHalfWidth) + ", y " + fmt(-kSightHalfHeight) + " to " + fmt(kSightHalfHeight) +
                ")");
      }
    }
  }

  // Colliders that overlap at rest: Box2D would push them apart, and things explode or slide by
  // themselves in the first seconds.
  std::map<std::string, bool> pairs;
  for (b2Contact* c = b2.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching() || !c->IsEnabled() || c->GetFixtureA()->IsSensor() || c->GetFixtureB()->IsSensor())
      continue;
    GameObject* a = object_of(c->GetFixtureA());
    GameObject* b = object_of(c->GetFixtureB());
    if (!a || !b || !a->is_descendant_of(*copy) || !b->is_descendant_of(*copy)) continue;
    if (in_liquid(a) || in_liquid(b)) continue;
    b2WorldManifold m;
    c->GetWorldManifold(&m);
    float deepest = 0;
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) deepest = std::min(deepest, m.separations[i]);
    if (deepest > -kOverlapTolerance) continue;
    std::string an = short_path(*a, *copy), bn = short_path(*b, *copy);
    if (bn < an) std::swap(an, bn);
    std::string key = an + " / " + bn;
    if (pairs[key]) continue;
    pairs[key] = true;
    problem(an + " and " + bn + " overlap by " + fmt(-deepest) + " at rest");
  }

  // Left alone: what should stand stays where it is, and every zombie stays up.
  struct Standing {
    engine::Ref<GameObject> object;
    std::string name;
    engine::Vec3 at;
  };
  std::vector<Standing> standing;
  for (GameObject* o : all) {
    auto* body = o->get_component<engine::Rigidbody2D>();
    if (!body || body->body_type() != engine::BodyType::Dynamic || in_liquid(o)) continue;
    standing.push_back({engine::Ref<GameObject>(*o), short_path(*o, *copy), o->transform().position()});
  }
  const std::size_t events_before = world->events().events().size();
  frames(static_cast<int>(kRestSeconds * 60 + 0.5) - 2);
  std::vector<GameObject*> after;
  collect(*copy, after);
  // Nothing removes a zombie that falls out of the level: it drops on below the kill zones, tagged
  // and never dead, and the level can no longer be won.
  auto inside_frame = [&](const GameObject* o) {
    const engine::Vec3 p = o->transform().position();
    return edges < 4 || (p.x >= left && p.x <= right && p.y >= bottom && p.y <= top);
  };
  const auto zombies_after = std::count_if(
      after.begin(), after.end(), [&](GameObject* o) { return zombie_tagged(o) && inside_frame(o); });
  if (zombies_after < zombies_at_start)
    problem(std::to_string(zombies_at_start - zombies_after) + " zombie(s) lost in " + fmt(kRestSeconds) +
            " s with nobody touching the level");
  const auto& events = world->events().events();
  for (std::size_t i = events_before; i < events.size(); ++i) {
    const json& e = events[i];
    const std::string type = e.value("type", "");
    if (type == "kill" || type == "explosion" || type == "shatter" || type == "burn" || type == "remote")
      problem("left alone, the level has a \"" + type + "\" event at " + fmt(e.value("t", 0.0)) +
              " s: " + e.dump());
  }
  for (const auto& s : standing) {
    if (!s.object) {
      problem(s.name + " is gone within " + fmt(kRestSeconds) + " s with nobody touching the level");
      continue;
    }
    if (!inside_frame(s.object.get())) {
      problem(s.name + " falls out of the level within " + fmt(kRestSeconds) + " s with nobody touching it");
      continue;
    }
    engine::Vec3 d = s.object->transform().position() - s.at;
    const float moved = std::sqrt(d.x * d.x + d.y * d.y);
    if (moved > kSettleTolerance)
      problem(s.name + " moves " + fmt(moved) + " units in " + fmt(kRestSeconds) +
              " s with nobody touching it");
  }
  return finish();
}

}  // namespace level_tools
