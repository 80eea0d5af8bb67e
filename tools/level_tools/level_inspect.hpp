// Looks at one level in this process, on the game's real data and engine: its make-up and whether it
// stands still when nobody touches it.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace level_tools {

// Seconds a level is left alone for the rest check.
inline constexpr double kRestSeconds = 10.0;

// Plays level `level` from a fresh store in `scratch` (tutorial seen, missions done) with nobody
// touching it and returns
//   {"level": N, "problems": [...], "zombies": {kind: count}, "objects": {kind: count}}
// or, when the level's file does not load, {"level": N, "problems": ["<the loader's message>"]}.
nlohmann::json inspect_level(int level, const std::filesystem::path& data_dir,
                             const std::filesystem::path& scratch);

// Zombies and objects by kind, from the templates the level file places (scenery left out).
void count_kinds(const nlohmann::json& level_file, const std::filesystem::path& data_dir,
                 nlohmann::json& zombies, nlohmann::json& objects);

}  // namespace level_tools
