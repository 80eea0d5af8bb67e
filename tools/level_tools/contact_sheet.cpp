/*
 * Draws the whole grid on one RGBA surface in memory and saves it at the end. Every cell is filled
 * dark first, then its picture and caption are laid over it, so a picture that does not load or a
 * font that does not open costs only that part. A sheet that cannot be created or saved ends the
 * work with the library's message. The unique_ptr aliases free surfaces and font on each way out.
 */
#include "contact_sheet.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <memory>

namespace level_tools {

namespace {

struct SurfaceFree {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
struct FontClose {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

constexpr int kGap = 8;
constexpr int kCaptionHeight = 26;

}  // namespace

std::string write_contact_sheet(const std::vector<Thumbnail>& thumbs, int columns, int width, int height,
                                const std::filesystem::path& font_file, const std::filesystem::path& out) {
  if (thumbs.empty()) return "no thumbnails";
  // Rounds up, so a part-filled last row counts: 11 thumbnails in 5 columns give (11 + 4) / 5 = 3.
  // `columns` must be at least 1.
  const int rows = (static_cast<int>(thumbs.size()) + columns - 1) / columns;
  const int cell_w = width + kGap, cell_h = height + kCaptionHeight + kGap;
  // Each cell brings the gap to its right and below; the extra kGap is the left and top margin.
  // Five columns of 320 make 5 * 328 + 8 = 1648 pixels.
  Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, columns * cell_w + kGap, rows * cell_h + kGap, 32,
                                               SDL_PIXELFORMAT_RGBA32));
  if (!sheet) return SDL_GetError();
  SDL_FillRect(sheet.get(), nullptr, SDL_MapRGB(sheet->format, 24, 26, 30));
  const bool ttf = TTF_WasInit() || TTF_Init() == 0;
  std::unique_ptr<TTF_Font, FontClose> font(ttf ? TTF_OpenFont(font_file.c_str(), 17) : nullptr);
  for (std::size_t i = 0; i < thumbs.size(); ++i) {
    const int x = kGap + static_cast<int>(i % columns) * cell_w;
    const int y = kGap + static_cast<int>(i / columns) * cell_h;
    SDL_Rect cell{x, y + kCaptionHeight, width, height};
    SDL_FillRect(sheet.get(), &cell, SDL_MapRGB(sheet->format, 8, 8, 10));
    if (Surface img{IMG_Load(thumbs[i].image.c_str())}) {
      Surface rgba(SDL_ConvertSurfaceFormat(img.get(), SDL_PIXELFORMAT_RGBA32, 0));
      if (rgba) SDL_BlitScaled(rgba.get(), nullptr, sheet.get(), &cell);
    }
    if (font) {
      if (Surface text{
              TTF_RenderUTF8_Blended(font.get(), thumbs[i].caption.c_str(), SDL_Color{235, 225, 200, 255})}) {
        SDL_Rect at{x + 2, y + (kCaptionHeight - text->h) / 2, text->w, text->h};
        SDL_BlitSurface(text.get(), nullptr, sheet.get(), &at);
      }
    }
  }
  if (IMG_SavePNG(sheet.get(), out.c_str()) != 0)
    return std::string("cannot write ") + out.string() + ": " + IMG_GetError();
  return "";
}

}  // namespace level_tools
