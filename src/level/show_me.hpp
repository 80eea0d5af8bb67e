// "Show me": the level's shipped win solution played for the player as a demonstration, in a fresh
// copy of the level, with a hand drawn where the finger goes and the aim guide shown while it aims.
// The demonstration plays on a sandbox of the store that starts like a fresh one (the level's
// tutorial seen, its missions done, the player's sound and music switches), so it plays exactly as
// the checker proves it, and nothing of it is saved: whichever way its scene is left, the sandbox is
// dropped and the store is as it was.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/app/script.hpp"
#include "platform/math/vec.hpp"
#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"

namespace engine {
class GameObject;
}

namespace zorbelin {

class ShowMe : public engine::Behaviour {
 public:
  static inline engine::Ref<ShowMe> instance;
  // The scene being played is a demonstration.
  static inline bool demonstrating = false;

  // The "Show me" buttons of the pause and lose panels (hidden when the level ships no solution).
  engine::Ref<engine::GameObject> btn_showme_pause, btn_showme_lose;
  // Shown during a demonstration: its banner and the button that ends it with a fresh attempt.
  engine::Ref<engine::GameObject> pn_demo;
  engine::Ref<engine::GameObject> txt_demo;
  // The hand drawn where the demonstration's finger is.
  engine::Ref<engine::GameObject> hand;
  // Hidden during a demonstration: the controls that would interrupt it.
  std::vector<engine::Ref<engine::GameObject>> hide_while_demonstrating;

  // The win solution of level `level` under `data_root`, if the level ships one.
  static std::optional<std::filesystem::path> solution_of(int level);

  // The button: starts the demonstration in a fresh copy of the level.
  void Begin();
  // The "Your turn" button (and the back key during a demonstration): a fresh attempt of one's own.
  void YourTurn();
  // The level was won (or lost) in the demonstration: the fresh attempt is offered.
  void Finished(bool won);
  bool finished() const { return finished_; }

  void on_created() override;
  void on_start() override;
  void on_frame() override;
  void on_destroyed() override;

 private:
  void Step();
  void PlaceHand(engine::Vec2 world_point);
  void Freeze(bool on);

  bool demo_scene_ = false;
  bool finished_ = false;
  engine::Script script_;
  std::size_t next_ = 0;
  // The glide of the hand to where the next press goes; play is frozen meanwhile, so the
  // demonstration keeps the solution's own timing.
  bool gliding_ = false;
  double glide_start_ = 0, hold_until_ = -1;
  engine::Vec2 glide_from_, glide_to_, hand_at_;
  std::optional<engine::ScriptCommand> pending_;  // the press the glide ends in
  std::optional<engine::Vec2> release_click_;     // a click's release (screen), in the frame after its press
  std::optional<engine::Vec2> click_screen_;      // where the pending click presses, on the screen
  float saved_scale_ = 1;
  bool frozen_ = false;
};

}  // namespace zorbelin
