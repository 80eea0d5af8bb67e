/*
 * Learns a sprite's kind and natural size from the first bytes of its file and remembers the
 * answer, good or bad, by path. lookup() picks a parser by extension and passes what it cannot use
 * to report_broken(). Broken and refused paths share one set in log_once(), so a path gets a
 * single log line whichever reason came first. Both tables are function-local statics without a
 * lock.
 */
#include "platform/render/sprite_file.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <unordered_map>

#include "platform/data/resources.hpp"
#include "platform/object/world.hpp"

namespace engine {

namespace {

// lookup() hands out references into this map. An unordered_map keeps its elements in place as it
// grows, so they hold until forget_all().
std::unordered_map<std::string, SpriteFile>& files() {
  static std::unordered_map<std::string, SpriteFile> m;
  return m;
}

std::set<std::string>& reported() {
  static std::set<std::string> s;
  return s;
}

void log_once(const std::string& path, const std::string& line) {
  World* w = World::current();
  // Without a world yet, the next look at the sprite (drawing it) reports it.
  if (!w || !reported().insert(path).second) return;
  w->log().write(line);
}

// A file shorter than max_bytes ends the read early, but gcount() still tells how much arrived.
// One that cannot be opened gives an empty string, which both parsers refuse.
std::string read_head(const std::filesystem::path& file, std::size_t max_bytes) {
  std::ifstream in(file, std::ios::binary);
  std::string s(max_bytes, '\0');
  in.read(s.data(), static_cast<std::streamsize>(max_bytes));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

// Value of attribute `name` in the tag text `tag`, matched as a whole attribute name.
std::string attribute(const std::string& tag, const std::string& name) {
  std::size_t at = 0;
  // A hit inside a longer name is passed over: width in stroke-width has a '-' before it, not
  // white space, so the search goes on behind it.
  while ((at = tag.find(name, at)) != std::string::npos) {
    bool starts = at > 0 && std::isspace(static_cast<unsigned char>(tag[at - 1]));
    std::size_t p = at + name.size();
    while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
    if (starts && p < tag.size() && tag[p] == '=') {
      ++p;
      while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
      if (p < tag.size() && (tag[p] == '"' || tag[p] == '\'')) {
        std::size_t end = tag.find(tag[p], p + 1);
        if (end != std::string::npos) return tag.substr(p + 1, end - p - 1);
      }
    }
    at += name.size();
  }
  return {};
}

// An SVG length in user units; 0 when absent or relative (a percentage).
float svg_length(const std::string& text) {
  if (text.empty()) return 0;
  char* end = nullptr;
  // strtof stops at the first character that is no part of the number: 10mm leaves the unit mm and
  // comes to about 37.8 user units.
  float v = std::strtof(text.c_str(), &end);
  std::string unit(end);
  while (!unit.empty() && std::isspace(static_cast<unsigned char>(unit.back()))) unit.pop_back();
  // Same 96 dpi the rasteriser assumes, so a document in mm keeps its proportions.
  if (unit.empty() || unit == "px") return v;
  if (unit == "pt") return v * 96.0f / 72.0f;
  if (unit == "pc") return v * 16.0f;
  if (unit == "mm") return v * 96.0f / 25.4f;
  if (unit == "cm") return v * 96.0f / 2.54f;
  if (unit == "in") return v * 96.0f;
  return 0;
}

bool parse_svg(const std::string& head, Vec2& size) {
  std::size_t open = head.find("<svg");
  if (open == std::string::npos) return false;
  std::size_t close = head.find('>', open);
  if (close == std::string::npos) return false;
  std::string tag = head.substr(open, close - open);
  float w = svg_length(attribute(tag, "width"));
  float h = svg_length(attribute(tag, "height"));
  // One unusable side discards both, so the proportions come from a single source: width 100% with
  // a viewBox of 0 0 64 32 gives 64 x 32.
  if (w <= 0 || h <= 0) {
    std::string vb = attribute(tag, "viewBox");
    for (char& c : vb)
      if (c == ',') c = ' ';
    float x = 0, y = 0;
    char* p = vb.data();
    char* next = nullptr;
    x = std::strtof(p, &next);
    y = std::strtof(next, &next);
    w = std::strtof(next, &next);
    h = std::strtof(next, &next);
    (void)x;
    (void)y;
  }
  // Put as a negation so that NaN, which strtof can read from text, is refused too.
  if (!(w > 0) || !(h > 0)) return false;
  size = {w, h};
  return true;
}

bool parse_png(const std::string& head, Vec2& size) {
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (head.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (static_cast<unsigned char>(head[i]) != kSignature[i]) return false;
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
    return v;
  };
  // After the 8-byte signature come the first chunk's length and type, 4 bytes each, so the width
  // starts at byte 16 and the height at 20.
  std::uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0) return false;
  size = {static_cast<float>(w), static_cast<float>(h)};
  return true;
}

}  // namespace

const SpriteFile& SpriteFile::lookup(const std::string& path) {
  auto& m = files();
  if (auto it = m.find(path); it != m.end()) return it->second;
  SpriteFile f;
  f.file = Resources::get().root() / "art" / path;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(f.file, ec)) {
    report_broken(path, "no file " + f.file.string());
  } else {
    std::string ext = f.file.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".svg") {
      // The root element's attributes come first; 4 KiB leaves room for a long comment header.
      if (parse_svg(read_head(f.file, 4096), f.pixels))
        f.kind = Kind::Svg;
      else
        report_broken(path, "not an SVG document with a size");
    } else if (ext == ".png") {
      if (parse_png(read_head(f.file, 32), f.pixels))
        f.kind = Kind::Png;
      else
        report_broken(path, "not a PNG image");
    } else {
      report_broken(path, "sprites are .svg or .png files");
    }
  }
  // Failures are stored as well: a broken path costs one look at the disk, and a file added later
  // goes unseen until forget_all().
  return m.emplace(path, std::move(f)).first->second;
}

void SpriteFile::report_broken(const std::string& path, const std::string& why) {
  log_once(path, "Missing sprite '" + path + "': " + why);
}

void SpriteFile::report_outside(const std::string& path, const std::string& where) {
  log_once(path,
           "Sprite '" + path + "' refused (" + where + "): sprites are files under the data folder's art/");
}

// Ends the life of the references lookup() gave out, so callers must look their paths up again
// afterwards.
void SpriteFile::forget_all() {
  files().clear();
  reported().clear();
}

}  // namespace engine
