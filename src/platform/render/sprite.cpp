#include "platform/render/sprite.hpp"

#include <filesystem>

#include "platform/data/resources.hpp"
#include "platform/render/sprite_file.hpp"

namespace engine {

std::string Sprite::name() const {
  return std::filesystem::path(path_).stem().string();
}

Vec2 Sprite::natural_size() const {
  if (path_.empty()) return {1, 1};
  const SpriteFile& f = SpriteFile::lookup(path_);
  if (!f.ok()) return {1, 1};
  // A 250 x 100 pixel image comes out as 2.5 x 1 world units.
  return f.pixels / kSpritePixelsPerUnit;
}

void FieldTraits<Sprite>::load(const nlohmann::json& j, Sprite& v, FieldContext& ctx) {
  if (j.is_null()) {
    v = Sprite();
    return;
  }
  if (!j.is_string()) ctx.fail("expected a sprite path under art/ or null");
  const std::string& path = j.get_ref<const std::string&>();
  if (!is_data_relative(path)) {
    // Not worth stopping the level for, but never read: the object goes without a picture.
    SpriteFile::report_outside(path, ctx.file + " at " + ctx.path);
    v = Sprite();
    return;
  }
  v = Sprite(path);
  // Looked at now, so that a missing file is in the log of a headless run too (once per path).
  SpriteFile::lookup(path);
}

}  // namespace engine
