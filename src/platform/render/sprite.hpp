// A sprite: an image file under data/art/ ("zombies/torso.svg"), named by its file stem.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "platform/data/field_traits.hpp"
#include "platform/math/vec.hpp"

namespace engine {

class Sprite {
 public:
  Sprite() = default;
  explicit Sprite(std::string path) : path_(std::move(path)) {}

  explicit operator bool() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  // "switch1" for "props/switch1.svg": the name game code compares.
  std::string name() const;
  // Size in world units when a renderer gives none: 100 SVG user units (or PNG pixels) per world unit.
  // A missing or unreadable file counts as one unit square.
  Vec2 natural_size() const;

  bool operator==(const Sprite& o) const { return path_ == o.path_; }

 private:
  std::string path_;
};

// A path under data/art/, or null for no sprite.
template <>
struct FieldTraits<Sprite> : PlainCopy<Sprite> {
  static void load(const nlohmann::json& j, Sprite& v, FieldContext& ctx);
};

}  // namespace engine
