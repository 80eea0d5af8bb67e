/*
 * Checks sound names and turns a JSON field into a clip by asking the Audio of the owning object's
 * world.
 */
#include "platform/audio/audio_clip.hpp"

#include "platform/audio/audio.hpp"
#include "platform/data/resources.hpp"
#include "platform/object/game_object.hpp"

namespace engine {

std::string AudioClip::shown() const {
  return Resources::get().shown_path(std::filesystem::path("sounds") / name_);
}

bool is_sound_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  // Whole path components are compared, so "a..b.wav" passes while "music/../x.wav" is refused.
  for (const auto& part : std::filesystem::path(std::string(name)))
    if (part == "..") return false;
  return true;
}

void FieldTraits<AudioClipRef>::load(const nlohmann::json& j, AudioClipRef& v, FieldContext& ctx) {
  v.reset();
  if (j.is_null()) return;
  // fail() throws, so nothing below runs and the field stays empty.
  if (!j.is_string()) ctx.fail("expected a sound file name or null");
  std::string name = j.get<std::string>();
  if (!is_sound_name(name)) ctx.fail("'" + name + "' is not a file name under data/sounds/");
  v = Audio::of(ctx.owner.world()).clip(name);
}

}  // namespace engine
