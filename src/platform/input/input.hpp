// The pointer (mouse and the primary touch as one) and the keys the game listens to.
// Window events and the headless script player queue raw events; they take effect when the frame
// loop samples input, after the physics steps and before the every-frame hooks.
#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/vec.hpp"
#include "platform/object/world.hpp"

namespace engine {

// Maps screen pixels (origin top-left, y down) to world units (y up) for the scene camera.
//
// The camera's size is the half height it is designed for. With a width to fit, a window narrower than
// that width at this height sees more height instead of less width (the whole width stays in view); a
// wider window sees more at the sides.
struct Viewport {
  int width = 1280;
  int height = 720;
  Vec2 camera_center{0, 0};
  float ortho_size = 5;  // the camera's size: half the visible height it is designed for
  float fit_width = 0;   // world width always shown whole; 0: none

  float aspect() const {
    return width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 16.0f / 9.0f;
  }
  // Half the height in world units that this window shows.
  float half_height() const {
    float h = ortho_size > 0 ? ortho_size : 5;
    return fit_width > 0 ? std::max(h, 0.5f * fit_width / aspect()) : h;
  }
  // Width and height in world units that this window shows.
  Vec2 visible_size() const {
    float h = 2 * half_height();
    return {h * aspect(), h};
  }
  float pixels_per_unit() const { return height / (2.0f * half_height()); }
  Vec2 screen_to_world(Vec2 s) const {
    float ppu = pixels_per_unit();
    return {camera_center.x + (s.x - width * 0.5f) / ppu, camera_center.y - (s.y - height * 0.5f) / ppu};
  }
  Vec2 world_to_screen(Vec2 w) const {
    float ppu = pixels_per_unit();
    return {(w.x - camera_center.x) * ppu + width * 0.5f, height * 0.5f - (w.y - camera_center.y) * ppu};
  }
};

struct PointerEvent {
  enum class Kind { Down, Move, Up } kind;
  Vec2 screen;
  // Pressed by the game itself (a demonstration's finger), not by the player.
  bool from_game = false;
};

class Input : public System {
 public:
  explicit Input(World& world) : world_(world) {}
  static Input& of(World& world) { return world.system<Input>(); }

  // This frame's pointer state.
  bool held() const { return held_; }
  bool pressed() const { return pressed_; }    // went down this frame
  bool released() const { return released_; }  // went up this frame
  Vec2 screen_position() const { return screen_; }
  Vec2 world_position() const { return viewport_.screen_to_world(screen_); }
  // A key that arrived this frame: "back" (Esc, Android's back key), "left", "right", "up", "down",
  // "pageup", "pagedown", "f11", "f3", ...
  bool key(std::string_view name) const;
  // Every key name a window reports: "back", the arrows, "pageup", "pagedown", "home", "end", "f1" to "f12".
  static const std::vector<std::string>& key_names();
  static bool is_key_name(std::string_view name);
  const std::vector<std::string>& keys() const { return keys_; }
  // The mouse wheel's turn this frame, in notches: positive away from the user (up) or to the right.
  Vec2 wheel() const { return wheel_; }

  void queue(PointerEvent e) { queued_.push_back(e); }
  void queue_key(std::string name) { queued_keys_.push_back(std::move(name)); }
  void queue_wheel(Vec2 notches) { queued_wheel_ += notches; }
  // What waits for the next sample (the attempt recorder writes it down and rounds the positions).
  std::vector<PointerEvent>& queued_pointer() { return queued_; }
  const std::vector<std::string>& queued_keys() const { return queued_keys_; }
  Vec2 queued_wheel() const { return queued_wheel_; }

  Viewport& viewport() { return viewport_; }
  const Viewport& viewport() const { return viewport_; }

  // Called for every pointer event as it is applied, in order (the user interface routes taps here).
  using Listener = std::function<void(const PointerEvent&)>;
  void add_listener(Listener l) { listeners_.push_back(std::move(l)); }

  // While a gate is set, the player's own presses are taken only where it says yes (a demonstration
  // keeps its finger to itself); a press it refuses is dropped with its moves and its release, and so
  // are moves with no press. The game's own events always pass. An empty gate lets everything through.
  using PlayerGate = std::function<bool(Vec2 screen)>;
  void set_player_gate(PlayerGate gate) {
    player_gate_ = std::move(gate);
    player_pressing_ = false;
  }

  void sample_input() override;

 private:
  bool admit(const PointerEvent& e);

  World& world_;
  Viewport viewport_;
  std::vector<PointerEvent> queued_;
  std::vector<std::string> queued_keys_;
  std::vector<std::string> keys_;
  Vec2 queued_wheel_{0, 0}, wheel_{0, 0};
  std::vector<Listener> listeners_;
  PlayerGate player_gate_;
  bool player_pressing_ = false;  // a press of the player's that the gate took
  bool held_ = false, pressed_ = false, released_ = false;
  Vec2 screen_;
};

}  // namespace engine
