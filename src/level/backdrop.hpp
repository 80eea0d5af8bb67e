// The chapter backdrops: data/levels/backdrops.json names the sprite behind each range of levels,
//   { "backdrops": [ { "from": 1, "to": 10, "sprite": "level/background.svg" }, ... ] }
// read when a level starts. Levels the table does not cover keep the graveyard.
#pragma once

#include <filesystem>
#include <string>

namespace zorbelin {

inline constexpr const char* kDefaultBackdrop = "level/background.svg";
inline constexpr const char* kBackdropTable = "levels/backdrops.json";

struct Backdrop {
  std::string sprite;  // a path under art/
  // Why the graveyard stands in for the level's own backdrop (an unreadable table, a bad row, a
  // sprite that is not there); empty when nothing went wrong.
  std::string problem;
};

// The backdrop of level `level` from the table under the data folder `data_root`.
Backdrop BackdropFor(const std::filesystem::path& data_root, int level);

}  // namespace zorbelin
