// A sound file under data/sounds/, named the way data files name it ("gunshot.wav", "music/theme.ogg").
// A clip is only a name and a file; the audio device decodes it when it is first played.
#pragma once

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "platform/data/field_traits.hpp"

namespace engine {

class AudioClip {
 public:
  AudioClip(std::string name, std::filesystem::path file, bool found)
      : name_(std::move(name)), file_(std::move(file)), found_(found) {}

  const std::string& name() const { return name_; }
  const std::filesystem::path& file() const { return file_; }
  // The file existed when the clip was asked for. A clip whose file is missing still has its name, so
  // that what the game asked to play can be reported; it plays silently.
  bool found() const { return found_; }
  // For messages: "data/sounds/gunshot.wav", or under the folder --data names.
  std::string shown() const;

 private:
  std::string name_;
  std::filesystem::path file_;
  bool found_;
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

// A relative path that stays inside data/sounds/.
bool is_sound_name(std::string_view name);

// "clip": "gunshot.wav" or null. A missing file is not a data error: the scene loads and the clip plays
// silently (the audio layer logs it once).
template <>
struct FieldTraits<AudioClipRef> : PlainCopy<AudioClipRef> {
  static void load(const nlohmann::json& j, AudioClipRef& v, FieldContext& ctx);
};

}  // namespace engine
