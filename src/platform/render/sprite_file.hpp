// What the engine knows about a sprite's file without decoding it: where it is, whether it can be
// read, and its natural size. Read once per path; a missing or broken file is logged once.
#pragma once

#include <filesystem>
#include <string>

#include "platform/math/vec.hpp"

namespace engine {

struct SpriteFile {
  enum class Kind { Missing, Svg, Png };
  Kind kind = Kind::Missing;
  std::filesystem::path file;
  // SVG user units (the document's width and height, else its viewBox) or PNG pixels.
  Vec2 pixels{0, 0};

  bool ok() const { return kind != Kind::Missing; }

  // Sprite paths are relative to data/art/; an absolute path is taken as it is.
  static const SpriteFile& lookup(const std::string& path);
  // Logs "Missing sprite ..." once per path (the texture loader reports files that fail to decode).
  static void report_broken(const std::string& path, const std::string& why);
  // Logs once per path that a data file (`where`) names a sprite outside the data folder.
  static void report_outside(const std::string& path, const std::string& where);
  static void forget_all();
};

inline constexpr float kSpritePixelsPerUnit = 100.0f;

}  // namespace engine
