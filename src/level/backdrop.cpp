/*
 * Picks the backdrop sprite for a level from a JSON table, reading the file afresh on every call.
 * Rows are tried in order and the first range holding the level decides. A bad table, row or
 * sprite gives the default sprite plus a message saying why, instead of an exception for malformed
 * JSON.
 */
#include "level/backdrop.hpp"

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace zorbelin {

namespace fs = std::filesystem;

namespace {

// A sprite named by the table must stay inside the art folder.
bool inside_art(const std::string& sprite) {
  // Only a whole ".." component is refused: "a/../b.svg" fails, "a..b.svg" passes. Absolute paths
  // must go too, since joining one with the art folder would replace that folder.
  if (sprite.empty()) return false;
  fs::path p(sprite);
  if (p.is_absolute() || p.has_root_name()) return false;
  for (const auto& part : p)
    if (part == "..") return false;
  return true;
}

}  // namespace

Backdrop BackdropFor(const fs::path& data_root, int level) {
  const fs::path table = data_root / kBackdropTable;
  const std::string shown = "data/" + std::string(kBackdropTable);
  auto fallback = [&](const std::string& why) {
    return Backdrop{kDefaultBackdrop, shown + ": " + why + "; level " + std::to_string(level) +
                                          " shows the graveyard backdrop"};
  };
  nlohmann::json j;
  try {
    std::ifstream in(table);
    if (!in) return fallback("cannot be read");
    j = nlohmann::json::parse(in);
  } catch (const nlohmann::json::exception& e) {
    return fallback(std::string("not valid JSON (") + e.what() + ")");
  }
  if (!j.is_object() || !j.contains("backdrops") || !j["backdrops"].is_array())
    return fallback("expected an object with a \"backdrops\" list");
  const auto& rows = j["backdrops"];
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& r = rows[i];
    const std::string where = "backdrops[" + std::to_string(i) + "]";
    if (!r.is_object() || !r.contains("from") || !r.contains("to") || !r.contains("sprite") ||
        !r["from"].is_number_integer() || !r["to"].is_number_integer() || !r["sprite"].is_string())
      return fallback(where + " needs an integer \"from\" and \"to\" and a \"sprite\" path");
    // Both ends are inclusive: a row from 1 to 10 takes level 10 and passes over 11. Rows after
    // the match are never examined, while a malformed row before it ends the search.
    if (level < r["from"].get<int>() || level > r["to"].get<int>()) continue;
    const std::string sprite = r["sprite"].get<std::string>();
    if (!inside_art(sprite)) return fallback(where + ": \"" + sprite + "\" is not a path under art/");
    if (!fs::is_regular_file(data_root / "art" / sprite))
      return fallback(where + ": no sprite \"" + sprite + "\"");
    return {sprite, ""};
  }
  // A level outside every range is no error, so the problem text stays empty.
  return {kDefaultBackdrop, ""};
}

}  // namespace zorbelin
