#include "platform/render/partial_present.hpp"

#include <cstring>
#include <string_view>

#if defined(__linux__) && !defined(__ANDROID__)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#endif

namespace engine {

#if defined(__linux__) && !defined(__ANDROID__)
namespace {

using QueryExtensions = const char* (*)(Display*, int);
using CopySubBuffer = void (*)(Display*, Window, int, int, int, int);
using GetString = const unsigned char* (*)(unsigned int);
constexpr unsigned int kGlRenderer = 0x1F01;

bool has_word(const char* list, std::string_view word) {
  for (std::string_view rest = list ? list : ""; !rest.empty();) {
    std::size_t end = rest.find(' ');
    if (rest.substr(0, end) == word) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

class GlxSubBuffer final : public PartialPresent {
 public:
  GlxSubBuffer(Display* display, Window window, CopySubBuffer copy)
      : display_(display), window_(window), copy_(copy) {}
  bool show(SDL_Renderer* renderer, const std::vector<SDL_Rect>& rects, int width, int height) override {
    SDL_RenderFlush(renderer);
    // The driver sized its back buffer to the window as the server had it when the frame was drawn. A
    // part copied from a buffer of another size than the picture's would lie outside it, which the
    // server refuses with an error that ends the program.
    Window root = 0;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    if (!XGetGeometry(display_, window_, &root, &x, &y, &w, &h, &border, &depth) ||
        static_cast<int>(w) != width || static_cast<int>(h) != height)
      return false;
    // GL counts rows from the bottom.
    for (const SDL_Rect& r : rects) copy_(display_, window_, r.x, height - r.y - r.h, r.w, r.h);
    XFlush(display_);
    return true;
  }

 private:
  Display* display_;
  Window window_;
  CopySubBuffer copy_;
};

}  // namespace

std::unique_ptr<PartialPresent> PartialPresent::open(SDL_Window* window, SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!window || !renderer || SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::strcmp(info.name, "opengl") != 0)
    return nullptr;
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return nullptr;
  // Only a rasteriser that pays for every pixel gains; a GPU keeps its vsynced swap.
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const char* name = get_string ? reinterpret_cast<const char*>(get_string(kGlRenderer)) : nullptr;
  if (!name ||
      !(std::strstr(name, "llvmpipe") || std::strstr(name, "softpipe") || std::strstr(name, "swrast")))
    return nullptr;
  auto query = reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
  auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  if (!query || !copy ||
      !has_word(query(wm.info.x11.display, DefaultScreen(wm.info.x11.display)), "GLX_MESA_copy_sub_buffer"))
    return nullptr;
  return std::make_unique<GlxSubBuffer>(wm.info.x11.display, wm.info.x11.window, copy);
}
#else
std::unique_ptr<PartialPresent> PartialPresent::open(SDL_Window*, SDL_Renderer*) {
  return nullptr;
}
#endif

}  // namespace engine
