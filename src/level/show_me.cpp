#include "level/show_me.hpp"

#include <algorithm>

#include "audio/sound_manager.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "menus/level_controller.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "platform/ui/ui_actions.hpp"
#include "platform/ui/ui_system.hpp"

namespace zorbelin {

using engine::GameObject;
using engine::ScriptCommand;
using engine::Vec2;

ZB_REGISTER(ShowMe) {
  f.field("btn_showme_pause", &ShowMe::btn_showme_pause);
  f.field("btn_showme_lose", &ShowMe::btn_showme_lose);
  f.field("pn_demo", &ShowMe::pn_demo);
  f.field("txt_demo", &ShowMe::txt_demo);
  f.field("hand", &ShowMe::hand);
  f.field("hide_while_demonstrating", &ShowMe::hide_while_demonstrating);
}

ZB_UI_ACTIONS(ShowMe) {
  a.add("Begin", &ShowMe::Begin);
  a.add("YourTurn", &ShowMe::YourTurn);
}

namespace {

// Unscaled seconds the hand takes to reach a press, and that an aim is held for the guide to be seen.
constexpr double kGlide = 0.45;
constexpr double kAimHold = 0.8;
// After a button's tap, a moment to see what it chose.
constexpr double kTapHold = 0.25;

Vec2 world_of(const GameObject& o) {
  auto p = o.transform().position();
  return {p.x, p.y};
}

}  // namespace

std::optional<std::filesystem::path> ShowMe::solution_of(int level) {
  auto path = engine::Resources::get().root() / "solutions" / ("Level " + std::to_string(level) + ".txt");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path;
}

void ShowMe::on_created() {
  instance = engine::Ref<ShowMe>(*this);
  demo_scene_ = demonstrating;
}

void ShowMe::on_start() {
  const int n = LevelController::levelCurrent;
  const bool has_solution = solution_of(n).has_value();
  set_shown(btn_showme_pause, has_solution && !demo_scene_);
  set_shown(btn_showme_lose, has_solution && !demo_scene_);
  set_shown(pn_demo, demo_scene_);
  set_shown(hand, false);
  if (!demo_scene_) return;
  for (auto& o : hide_while_demonstrating) set_shown(o, false);
  // The player's taps reach only the demonstration's own panel ("Your turn"): a tap on the
  // playfield would aim and fire into the solution being shown.
  engine::Input& input = engine::Input::of(world());
  input.set_player_gate([&world = world(), panel = pn_demo](Vec2 screen) {
    GameObject* p = panel.get();
    GameObject* hit =
        engine::UiSystem::of(world).hit_test(engine::Input::of(world).viewport().screen_to_world(screen));
    return p && hit && (hit == p || hit->is_descendant_of(*p));
  });
  try {
    script_ = engine::Script::load(*solution_of(n));
  } catch (const std::exception& e) {
    // The button only shows for a solution that exists; one that does not parse ends the show at once.
    world().log().write(std::string("Show me: ") + e.what());
    Finished(false);
  }
}

void ShowMe::Begin() {
  const int n = LevelController::levelCurrent;
  auto script_path = solution_of(n);
  if (!script_path || !world().has_prefs()) return;
  ZB_SOUND(Button);
  engine::PrefStore& prefs = world().prefs();
  // A fresh store as the solution is proven on: its own `set` lines, the tutorial seen, the missions
  // done (so no panel holds it up); the player's sound and music switches carry over.
  std::map<std::string, int, std::less<>> seed;
  for (const char* key : {"sound", "music"}) seed[key] = prefs.get_int(key, 1);
  try {
    for (auto& [k, v] : engine::Script::load(*script_path).sets) seed[k] = v;
  } catch (const std::exception&) {
  }
  const std::string ns = std::to_string(n);
  for (const std::string& key : {"tutorial" + ns, "mission_1_" + ns, "mission_2_" + ns}) seed[key] = 1;
  if (!prefs.sandboxed()) prefs.begin_sandbox(std::move(seed));
  demonstrating = true;
  GameController::isPressButton = true;
  world().load_scene(std::string(scenes::Game));
}

void ShowMe::YourTurn() {
  ZB_SOUND(Button);
  // The sandbox goes with this scene (on_destroyed); the new scene is an ordinary attempt.
  world().load_scene(std::string(scenes::Game));
}

void ShowMe::Finished(bool won) {
  if (finished_) return;
  finished_ = true;
  Freeze(false);
  set_shown(hand, false);
  if (txt_demo)
    if (auto* label = txt_demo->get_component<engine::Label>())
      label->text = won ? "That's how! Your turn." : "Your turn.";
  world().emit("demo", {{"finished", won ? "win" : "end"}});
}

void ShowMe::on_destroyed() {
  if (!demo_scene_) return;
  // Leaving the demonstration by any way: nothing of it stays.
  demonstrating = false;
  Freeze(false);
  engine::Input::of(world()).set_player_gate(nullptr);
  if (world().has_prefs()) world().prefs().end_sandbox();
}

void ShowMe::Freeze(bool on) {
  if (on == frozen_) return;
  engine::Clock& clock = world().clock();
  if (on) {
    saved_scale_ = clock.time_scale();
    clock.set_time_scale(0);
  } else {
    clock.set_time_scale(saved_scale_);
  }
  frozen_ = on;
}

void ShowMe::PlaceHand(Vec2 p) {
  hand_at_ = p;
  if (!hand) return;
  set_shown(hand, true);
  auto z = hand->transform().position().z;
  hand->transform().set_position({p.x, p.y, z});
}

void ShowMe::on_frame() {
  if (!demo_scene_ || finished_) return;
  Step();
}

void ShowMe::Step() {
  engine::Input& input = engine::Input::of(world());
  auto& view = input.viewport();
  const double now = world().clock().unscaled_time();
  if (release_click_) {
    input.queue({engine::PointerEvent::Kind::Up, *release_click_, true});
    release_click_.reset();
    hold_until_ = now + kTapHold;
    return;
  }
  if (gliding_) {
    const double k = std::clamp((now - glide_start_) / kGlide, 0.0, 1.0);
    const double e = k * k * (3 - 2 * k);
    PlaceHand(glide_from_ + (glide_to_ - glide_from_) * static_cast<float>(e));
    if (k < 1) return;
    gliding_ = false;
    const ScriptCommand c = *pending_;
    pending_.reset();
    if (c.kind == ScriptCommand::Kind::Down) {
      input.queue({engine::PointerEvent::Kind::Down, view.world_to_screen(c.point), true});
      hold_until_ = now + kAimHold;
    } else {
      input.queue({engine::PointerEvent::Kind::Down, *click_screen_, true});
      release_click_ = click_screen_;
    }
    return;
  }
  if (hold_until_ >= 0) {
    if (now < hold_until_) return;
    hold_until_ = -1;
    Freeze(false);
  }
  // The commands due by the next frame, as the headless runner queues them.
  const double t = world().clock().scene_time();
  while (next_ < script_.commands.size() && script_.commands[next_].at <= t + 1e-9) {
    const ScriptCommand& c = script_.commands[next_];
    if (c.section != 0) {
      ++next_;
      continue;
    }
    switch (c.kind) {
      case ScriptCommand::Kind::Down:
      case ScriptCommand::Kind::Click: {
        Vec2 to = c.point;
        if (c.kind == ScriptCommand::Kind::Click) {
          GameObject* target = engine::find_target(world(), c.target).object;
          click_screen_ = target ? engine::screen_point_of(*target) : std::nullopt;
          if (!click_screen_) {
            ++next_;
            continue;
          }
          to = world_of(*target);
        }
        // Play stands still while the hand moves there, so the shot keeps its moment.
        Freeze(true);
        glide_from_ = hand && hand->active_self() ? hand_at_ : to + Vec2{1.5f, -1.5f};
        glide_to_ = to;
        glide_start_ = world().clock().unscaled_time();
        gliding_ = true;
        pending_ = c;
        ++next_;
        PlaceHand(glide_from_);
        return;
      }
      case ScriptCommand::Kind::Move:
        input.queue({engine::PointerEvent::Kind::Move, view.world_to_screen(c.point), true});
        PlaceHand(c.point);
        break;
      case ScriptCommand::Kind::Up:
        input.queue({engine::PointerEvent::Kind::Up, view.world_to_screen(hand_at_), true});
        break;
      case ScriptCommand::Kind::End:
        Finished(GameController::isEndGame);
        return;
      default:
        break;  // keys and the wheel do nothing for a level's solution
    }
    ++next_;
  }
}

}  // namespace zorbelin
