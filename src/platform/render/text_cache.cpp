/*
 * Turns strings into textures and keeps them while they are in use. text() looks for an entry
 * under the string and its whole style; on a miss rasterise() wraps, measures and draws the lines
 * into a surface, which goes into the shared atlas or, when that gives no place, into a texture of
 * its own. With keep_on_disk_ set, the surface is asked of the raster cache first. end_frame()
 * advances the frame count by which unused entries are dropped, so it belongs once after each
 * recorded frame.
 */
#include "platform/render/text_cache.hpp"

#include <fstream>

#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "platform/data/resources.hpp"
#include "platform/object/world.hpp"

namespace engine {

namespace {
constexpr const char* kFontName = "DejaVuSans-Bold.ttf";
constexpr long long kKeepFrames = 180;

// Source-over of `src` onto `dst` at (x, y), both RGBA32 with straight alpha. SDL's own blend
// darkens the edges when the destination is transparent, which shows as a grey rim on the text.
void blend_over(SDL_Surface* dst, SDL_Surface* src, int ox, int oy) {
  for (int y = 0; y < src->h; ++y) {
    int dy = oy + y;
    if (dy < 0 || dy >= dst->h) continue;
    const Uint8* s = static_cast<const Uint8*>(src->pixels) + y * src->pitch;
    Uint8* d = static_cast<Uint8*>(dst->pixels) + dy * dst->pitch;
    for (int x = 0; x < src->w; ++x) {
      int dx = ox + x;
      if (dx < 0 || dx >= dst->w) continue;
      const Uint8* sp = s + 4 * x;
      Uint8* dp = d + 4 * dx;
      float sa = sp[3] / 255.0f, da = dp[3] / 255.0f;
      // Dividing by the joint alpha is what keeps the edges clean: over a transparent pixel the
      // source colour comes out unchanged, and 200 at half alpha over an opaque 100 gives about
      // 150. Where both alphas are 0 the division would have no meaning, so the pixel is skipped.
      float a = sa + da * (1 - sa);
      if (a <= 0) continue;
      for (int c = 0; c < 3; ++c) dp[c] = static_cast<Uint8>((sp[c] * sa + dp[c] * da * (1 - sa)) / a + 0.5f);
      dp[3] = static_cast<Uint8>(a * 255.0f + 0.5f);
    }
  }
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n')
      lines.emplace_back();
    else
      lines.back() += c;
  }
  return lines;
}
}  // namespace

std::filesystem::path TextCache::default_font() {
  std::filesystem::path shipped = Resources::get().root() / "fonts" / kFontName;
  std::error_code ec;
  if (std::filesystem::is_regular_file(shipped, ec)) return shipped;
  return std::filesystem::path("/usr/share/fonts/truetype/dejavu") / kFontName;
}

TextCache::Font TextCache::open_font(std::filesystem::path file) {
  Font font;
  font.file = std::move(file);
  font.probe.reset(TTF_OpenFont(font.file.string().c_str(), 16));
  if (font.probe) {
    // Opened at its end, so tellg() gives the size; a failure gives -1, which is raised to 0. The
    // hash covers the font's content, so a different file of the same name gets other keys on
    // disk.
    std::ifstream in(font.file, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    font.hash = RasterCache::hash_bytes(bytes.data(), static_cast<std::size_t>(in.gcount()));
  }
  return font;
}

TextCache::TextCache(SDL_Renderer* renderer, TextureAtlas& atlas, RasterCache& raster_cache, Font font)
    : renderer_(renderer),
      atlas_(atlas),
      font_file_(std::move(font.file)),
      font_ok_(font.probe != nullptr),
      raster_cache_(raster_cache),
      font_hash_(font.hash) {
  if (font_ok_) {
    fonts_[{16, 0}] = std::move(font.probe);
  } else if (World* w = World::current()) {
    w->log().write("No font at " + font_file_.string() + " (install fonts-dejavu-core); labels draw nothing");
  }
}

TTF_Font* TextCache::font(int pixels, int outline) {
  auto key = std::make_pair(pixels, outline);
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second.get();
  FontPtr f(TTF_OpenFont(font_file_.string().c_str(), pixels));
  if (f && outline > 0) TTF_SetFontOutline(f.get(), outline);
  // A font that failed to open is stored as null, so it is not tried again. The outline is a
  // setting of the font object itself, hence one object per size and outline.
  return (fonts_[key] = std::move(f)).get();
}

SurfacePtr TextCache::rasterise(const std::string& text, const TextStyle& style) {
  TTF_Font* fill = font(style.pixels, 0);
  TTF_Font* edge = style.outline > 0 ? font(style.pixels, style.outline) : nullptr;
  if (!fill || (style.outline > 0 && !edge)) return nullptr;
  const int o = style.outline;

  std::vector<std::string> lines;
  for (const std::string& para : split_lines(text)) {
    if (style.wrap_width <= 0) {
      lines.push_back(para);
      continue;
    }
    // Greedy word wrap; a word longer than the width gets a line of its own.
    std::string line;
    std::size_t at = 0;
    // The end itself is allowed as a start, so an empty paragraph still passes through once and
    // becomes an empty line that keeps its height.
    while (at <= para.size()) {
      std::size_t sp = para.find(' ', at);
      std::string word = para.substr(at, sp == std::string::npos ? std::string::npos : sp - at);
      std::string candidate = line.empty() ? word : line + " " + word;
      int w = 0, h = 0;
      TTF_SizeUTF8(fill, candidate.c_str(), &w, &h);
      // The outline takes room on both sides: with a wrap width of 100 and an outline of 2, the
      // glyphs may take 96. An empty line accepts its first word whatever the width, or a long
      // word would leave a blank line above it.
      if (!line.empty() && w + 2 * o > style.wrap_width) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      if (sp == std::string::npos) break;
      at = sp + 1;
    }
    lines.push_back(line);
  }

  const int skip = TTF_FontLineSkip(fill);
  std::vector<int> widths;
  int width = 0;
  for (const std::string& l : lines) {
    int w = 0, h = 0;
    if (!l.empty()) TTF_SizeUTF8(fill, l.c_str(), &w, &h);
    widths.push_back(w);
    width = std::max(width, w);
  }
  // The last line counts with its full height, the others with the line skip: three lines with a
  // skip of 20, a height of 19 and an outline of 2 make 40 + 19 + 4 = 63.
  int height = skip * static_cast<int>(lines.size() - 1) + TTF_FontHeight(fill) + 2 * o;
  width += 2 * o;
  // No line has any width, so there is nothing to draw; text() then stores an empty view.
  if (width <= 2 * o) return nullptr;
  SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32));
  if (!out) return nullptr;
  SDL_FillRect(out.get(), nullptr, 0);

  auto draw = [&](TTF_Font* f, SDL_Color c, const std::string& line, int x, int y) {
    SurfacePtr glyphs(TTF_RenderUTF8_Blended(f, line.c_str(), c));
    if (!glyphs) return;
    SurfacePtr rgba(SDL_ConvertSurfaceFormat(glyphs.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (rgba) blend_over(out.get(), rgba.get(), x, y);
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    int free = width - 2 * o - widths[i];
    int x = style.align == TextAlign::Left ? 0 : style.align == TextAlign::Right ? free : free / 2;
    int y = static_cast<int>(i) * skip;
    // The outlined glyphs are `o` larger on every side; the plain ones sit inside them.
    if (edge) draw(edge, style.outline_color, lines[i], x, y);
    draw(fill, style.fill, lines[i], x + o, y + o);
  }
  return out;
}

TextureView TextCache::text(const std::string& text, const TextStyle& style) {
  if (!font_ok_ || text.empty() || style.pixels <= 0) return {};
  std::string key = text;
  // The separator keeps the text apart from the numbers: without it, "Wave 1" at 6 pixels and
  // "Wave " at 16 would begin with the same key.
  key += '\x1f';
  for (int v : {style.pixels, style.outline, style.wrap_width, static_cast<int>(style.align)}) {
    key += std::to_string(v);
    key += ',';
  }
  for (SDL_Color c : {style.fill, style.outline_color})
    key += std::to_string((Uint32{c.r} << 24) | (Uint32{c.g} << 16) | (Uint32{c.b} << 8) | Uint32{c.a}) + ",";
  auto it = entries_.find(key);
  // Once the atlas has moved to another generation, a view into it may show other art, so the text
  // is made again. A texture of its own does not depend on the atlas and stays.
  if (it != entries_.end() && !it->second.own && it->second.view.texture &&
      it->second.generation != atlas_.generation()) {
    entries_.erase(it);
    it = entries_.end();
  }
  if (it == entries_.end()) {
    ++loads_;
    Entry e;
    e.generation = atlas_.generation();
    const std::string cache_key = "text1\x1f" + std::to_string(font_hash_) + '\x1f' + key;
    const std::uint64_t disk_key = RasterCache::hash_bytes(cache_key.data(), cache_key.size());
    auto make = [&] { return rasterise(text, style); };
    if (SurfacePtr s = keep_on_disk_ ? raster_cache_.made(disk_key, make) : make()) {
      e.view = atlas_.add(s.get());
      if (!e.view.texture) {
        e.own.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (e.own) {
          // SceneRenderer::damage() compares this count, so a new texture has the whole picture
          // repainted.
          ++own_made_;
          SDL_SetTextureBlendMode(e.own.get(), SDL_BLENDMODE_BLEND);
          SDL_SetTextureScaleMode(e.own.get(), SDL_ScaleModeLinear);
          e.view = {e.own.get(), s->w, s->h};
        }
      }
    }
    // Stored even when nothing could be drawn, so a failing text is not rasterised again each
    // frame.
    it = entries_.emplace(std::move(key), std::move(e)).first;
  }
  it->second.last_used = frame_;
  return it->second.view;
}

void TextCache::end_frame() {
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // An entry used in the frame just recorded is 1 behind here, so no texture the new batch draws
    // from is dropped; one goes when it is 181 behind.
    if (frame_ - it->second.last_used > kKeepFrames)
      it = entries_.erase(it);
    else
      ++it;
  }
}

}  // namespace engine
