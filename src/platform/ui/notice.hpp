// A short message to the player drawn over whatever scene is open: a card at the top of the screen
// that survives scene loads (it is raised, for instance, just before the game leaves a scene that
// could not start), fades out after a few seconds or at the next tap anywhere. Each message is a
// "notice" report event.
#pragma once

#include <string>

#include "platform/object/behaviour.hpp"
#include "platform/object/ref.hpp"

namespace engine {

class Image;
class Label;
class World;

class Notice : public Behaviour {
 public:
  static constexpr float kSeconds = 4;
  // Above every scene's own user interface.
  static constexpr int kSortingOrder = 1900;

  // Shows `text` (replacing a message still up) for `seconds` of unscaled time.
  static void show(World& world, const std::string& text, float seconds = kSeconds);
  // The message up now, or null.
  static const Notice* current(const World& world);

  const std::string& text() const;
  void dismiss();

  void on_frame() override;

 private:
  void present(const std::string& text, float seconds);

  Ref<GameObject> card_;
  Ref<Image> image_;
  Ref<Label> label_;
  double shown_at_ = 0;
  double ends_at_ = 0;
};

}  // namespace engine
