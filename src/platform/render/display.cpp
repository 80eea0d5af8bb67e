#include "platform/render/display.hpp"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <thread>
#include <utility>

#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/physics/debug_outline.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/render_target.hpp"
#include "platform/ui/ui_system.hpp"

namespace engine {

namespace {
constexpr int kMinWidth = kMinWindowWidth, kMinHeight = kMinWindowHeight;

// SDL's messages may hold line breaks; joining them keeps each error on one line.
std::string one_line(std::string s) {
  std::replace(s.begin(), s.end(), '\n', ' ');
  return s;
}

std::string no_display(const std::string& why) {
  return "no display to open a window on (" + one_line(why) + "); use --headless to run without a window";
}

std::filesystem::path size_file_for(const AppOptions& options) {
  // --config-dir, else beside the store --prefs names (so that a run on a store of its own leaves the
  // player's folder alone), else beside the saved progress in the user folder, which SDL_GetPrefPath
  // creates.
  if (!options.config_dir.empty()) return std::filesystem::path(options.config_dir) / "window.txt";
  if (!options.prefs.empty()) return std::filesystem::path(options.prefs).parent_path() / "window.txt";
  if (char* base = SDL_GetPrefPath("Zorbelin", "zorbelin")) {
    std::filesystem::path p = std::filesystem::path(base) / "window.txt";
    SDL_free(base);
    return p;
  }
  return {};
}

// The keys that move through pages and lists, by the names Input reports them under.
const char* paging_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_PAGEUP:
      return "pageup";
    case SDLK_PAGEDOWN:
      return "pagedown";
    case SDLK_HOME:
      return "home";
    case SDLK_END:
      return "end";
    default:
      return nullptr;
  }
}
constexpr const char* kComposeFile = "XCOMPOSEFILE";
// Set by prepare_process(): open() takes it back once the video subsystem has started (or cannot).
bool g_compose_file_set = false;
void compose_file_back() {
  if (std::exchange(g_compose_file_set, false)) unsetenv(kComposeFile);
}

// Runs `work` on a thread of its own while the renderer starts, and waits for it on every way out of
// open().
class Alongside {
 public:
  Alongside(SDL_Window* window, const Display::Meanwhile& work) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(window, &w, &h);
    thread_ = std::thread([this, &work, w, h] {
      try {
        work(w, h);
      } catch (...) {
        thrown_ = std::current_exception();
      }
      // SDL keeps each thread's error text in storage that a thread it did not start hands back itself.
      SDL_TLSCleanup();
    });
  }
  ~Alongside() {
    if (thread_.joinable()) thread_.join();
  }
  Alongside(const Alongside&) = delete;
  Alongside& operator=(const Alongside&) = delete;
  // Waits for it, and throws what it threw.
  void finish() {
    if (thread_.joinable()) thread_.join();
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  }

 private:
  std::thread thread_;
  std::exception_ptr thrown_;
};

}  // namespace

void Display::prepare_process() {
#if defined(__linux__) && !defined(__ANDROID__)
  const char* named = std::getenv(kComposeFile);
  if (named) return;  // the player's, even an empty one
  g_compose_file_set = setenv(kComposeFile, "/dev/null", 1) == 0;
#endif
}

std::unique_ptr<Display> Display::open(const AppOptions& options, std::string& error,
                                       const Meanwhile& meanwhile) {
  DisplaySettings s;
  if (!options.screenshot.empty()) {
    // A screenshot is the same picture on every machine: the reference size, nothing remembered.
    s.resizable = false;
    s.vsync = false;
  } else if (!options.window) {
    s.size_file = size_file_for(options);
  }
  // A recorded attempt replays through the view it was played in: its size stays put.
  if (!options.record.empty()) s.resizable = false;
  if (options.window) {
    s.width = options.window->first;
    s.height = options.window->second;
  }
  return open(s, error, meanwhile);
}

std::unique_ptr<Display> Display::open(const DisplaySettings& settings, std::string& error,
                                       const Meanwhile& meanwhile) {
  std::unique_ptr<Display> d(new Display());
  d->settings_ = settings;
  // Touches arrive as touches (the primary one is the pointer); the mouse must not fake them.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  std::string reason;
#if defined(__linux__) && !defined(__ANDROID__)
  // Without either variable SDL would probe Wayland, which prints its own complaint, and then settle
  // on a driver without a screen.
  auto set = [](const char* name) {
    const char* v = SDL_getenv(name);
    return v && *v;
  };
  if (!set("SDL_VIDEODRIVER")) {
    if (!set("DISPLAY") && !set("WAYLAND_DISPLAY")) {
      compose_file_back();
      error = no_display("DISPLAY is not set");
      return nullptr;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, set("WAYLAND_DISPLAY") ? "wayland,x11" : "x11");
    if (!set("WAYLAND_DISPLAY")) reason = std::string("cannot connect to DISPLAY ") + SDL_getenv("DISPLAY");
  }
#endif
  const int video = SDL_InitSubSystem(SDL_INIT_VIDEO);
  // The input method is made (or not): what the game starts has the player's compose table again.
  compose_file_back();
  if (video != 0) {
    error = no_display(reason.empty() ? SDL_GetError() : reason + ": " + SDL_GetError());
    return nullptr;
  }
  d->video_ = true;
  // SDL falls back to a window-less driver when there is no display; only take it when asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    const char* x = SDL_getenv("DISPLAY");
    error = no_display(x && *x ? std::string("cannot connect to DISPLAY ") + x : "DISPLAY is not set");
    return nullptr;
  }
  if (TTF_Init() != 0) {
    error = "cannot start the font library: " + one_line(TTF_GetError());
    return nullptr;
  }
  d->ttf_ = true;
  static const bool png_ready = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
  (void)png_ready;

  int w = settings.width, h = settings.height;
  if (!settings.size_file.empty()) {
    std::ifstream in(settings.size_file);
    int rw = 0, rh = 0;
    if (in >> rw >> rh && rw >= kMinWidth && rh >= kMinHeight) {
      w = rw;
      h = rh;
    }
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w >= kMinWidth && usable.h >= kMinHeight) {
      w = std::min(w, usable.w);
      h = std::min(h, usable.h);
    }
  }
  Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (settings.resizable ? SDL_WINDOW_RESIZABLE : 0);
  d->window_.reset(SDL_CreateWindow("Zorbelin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
  if (!d->window_) {
    error = no_display(SDL_GetError());
    return nullptr;
  }
  SDL_SetWindowMinimumSize(d->window_.get(), kMinWidth, kMinHeight);
  // The video subsystem is up and the window made: the font, and what the caller has to do meanwhile,
  // are made ready now. (SDL's subsystems must not be started from two threads at once, hence not
  // before this point; SDL_ttf is the other thread's until it is over.)
  const std::filesystem::path font_file = settings.font.empty() ? TextCache::default_font() : settings.font;
  TextCache::Font font;
  const Meanwhile beside = [&](int pixel_w, int pixel_h) {
    font = TextCache::open_font(font_file);
    if (meanwhile) meanwhile(pixel_w, pixel_h);
  };
  Alongside alongside(d->window_.get(), beside);
  Uint32 rflags = SDL_RENDERER_ACCELERATED | (settings.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
  d->renderer_.reset(SDL_CreateRenderer(d->window_.get(), -1, rflags));
  if (!d->renderer_) d->renderer_.reset(SDL_CreateRenderer(d->window_.get(), -1, SDL_RENDERER_SOFTWARE));
  if (!d->renderer_) {
    error = "cannot draw into the window: " + one_line(SDL_GetError());
    alongside.finish();
    return nullptr;
  }
  SDL_SetRenderDrawBlendMode(d->renderer_.get(), SDL_BLENDMODE_BLEND);
  if (settings.partial_present) d->partial_ = PartialPresent::open(d->window_.get(), d->renderer_.get());
  d->remembered_w_ = w;
  d->remembered_h_ = h;
  alongside.finish();
  d->scene_ = std::make_unique<SceneRenderer>(d->renderer_.get(), std::move(font));
  d->update_pixel_size();
#if defined(__GLIBC__)
  // Images are decoded, uploaded and freed in bursts at a scene's start: large blocks are mapped on
  // their own and go straight back to the system when freed, rather than staying in the heap. Only
  // once the renderer has started and the work beside it is over: a fixed threshold fixes the heap's
  // trim threshold too, and the driver's start, which allocates and frees a great deal, then shrank
  // and regrew the heap over and over (a few milliseconds of page faults).
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  return d;
}

// The order matters: textures go before the renderer that made them, the renderer before its
// window, and the scene with its text before the font library shuts down.
Display::~Display() {
  if (window_) remember_size();
  scene_.reset();
  if (renderer_) RenderTarget::release_all(renderer_.get());
  renderer_.reset();
  window_.reset();
  if (ttf_) TTF_Quit();
  if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Display::remember_size() {
  // The same minimum as when reading, so a size that open() would reject is not written.
  if (settings_.size_file.empty() || remembered_w_ < kMinWidth || remembered_h_ < kMinHeight) return;
  std::error_code ec;
  std::filesystem::create_directories(settings_.size_file.parent_path(), ec);
  std::ofstream out(settings_.size_file, std::ios::trunc);
  out << remembered_w_ << ' ' << remembered_h_ << '\n';
}

std::string Display::renderer_name() const {
  SDL_RendererInfo info;
  if (!renderer_ || SDL_GetRendererInfo(renderer_.get(), &info) != 0) return {};
  return info.name;
}

bool Display::fullscreen() const {
  return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Display::toggle_fullscreen() {
  const bool leaving = fullscreen();
  SDL_SetWindowFullscreen(window_.get(), leaving ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  // A window manager gives a window leaving the full screen its size back; without one SDL keeps the
  // screen's, and the picture is drawn for a window larger than the one shown. The size it had is
  // asked for again (the one a window manager restores anyway), unless the window is maximised.
  if (leaving && !(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED))
    SDL_SetWindowSize(window_.get(), remembered_w_, remembered_h_);
  update_pixel_size();
}

void Display::update_pixel_size() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_.get(), &w, &h) != 0 || w <= 0 || h <= 0) return;
  if (w == pixel_w_ && h == pixel_h_) return;
  must_show_ = true;
  pixel_w_ = w;
  pixel_h_ = h;
  // Sprites were rasterised for the old pixel density.
  scene_->textures().clear();
  scene_->text().clear();
}

void Display::sync_viewport(World& world) {
  Viewport& v = Input::of(world).viewport();
  // Only the pixel size is set here; the centre and world size come from the camera.
  v.width = pixel_w_;
  v.height = pixel_h_;
}

// Mouse events use window units, which differ from pixels on high-density screens: with a
// 1280-wide window and 2560 pixels, x = 100 becomes 200.
Vec2 Display::window_to_pixels(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_.get(), &ww, &wh);
  if (ww <= 0 || wh <= 0) return {x, y};
  return {x * static_cast<float>(pixel_w_) / static_cast<float>(ww),
          y * static_cast<float>(pixel_h_) / static_cast<float>(wh)};
}

bool Display::poll_events(World& world) {
  Input& input = Input::of(world);
  bool open = true;
  // Motion comes many times a frame; only the last position before a press or release matters.
  std::optional<Vec2> move;
  auto flush = [&] {
    if (move) input.queue({PointerEvent::Kind::Move, *move});
    move.reset();
  };
  auto pointer = [&](PointerEvent::Kind kind, Vec2 at) {
    flush();
    input.queue({kind, at});
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        open = false;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
      case SDL_APP_DIDENTERFOREGROUND:
        must_show_ = true;
        back_valid_ = false;
        break;
      case SDL_WINDOWEVENT:
        // Shown, exposed, moved, resized, restored: whatever the window manager did, paint again.
        must_show_ = true;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          update_pixel_size();
          if (!fullscreen() && !(SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED))
            SDL_GetWindowSize(window_.get(), &remembered_w_, &remembered_h_);
        }
        break;
      case SDL_KEYDOWN: {
        if (e.key.repeat) break;
        SDL_Keycode k = e.key.keysym.sym;
        if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
          flush();
          input.queue_key("back");
        } else if (const char* name = paging_key(k)) {
          flush();
          input.queue_key(name);
        } else if (k >= SDLK_F1 && k <= SDLK_F12) {
          if (k == SDLK_F11) toggle_fullscreen();
          char name[8];
          std::snprintf(name, sizeof name, "f%d", static_cast<int>(k - SDLK_F1 + 1));
          input.queue_key(name);
        }
        break;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
        float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input.queue_wheel({sign * static_cast<float>(e.wheel.x), sign * static_cast<float>(e.wheel.y)});
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        pointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up,
                window_to_pixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        move = window_to_pixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        break;
      // Touch positions are 0..1 of the window.
      case SDL_FINGERDOWN:
        if (finger_) break;
        finger_ = e.tfinger.fingerId;
        pointer(PointerEvent::Kind::Down, {e.tfinger.x * pixel_w_, e.tfinger.y * pixel_h_});
        break;
      case SDL_FINGERMOTION:
        if (finger_ && *finger_ == e.tfinger.fingerId)
          move = Vec2{e.tfinger.x * pixel_w_, e.tfinger.y * pixel_h_};
        break;
      case SDL_FINGERUP:
        if (!finger_ || *finger_ != e.tfinger.fingerId) break;
        finger_.reset();
        pointer(PointerEvent::Kind::Up, {e.tfinger.x * pixel_w_, e.tfinger.y * pixel_h_});
        break;
      default:
        break;
    }
  }
  flush();
  sync_viewport(world);
  return open;
}

void Display::render(World& world) {
  update_pixel_size();
  sync_viewport(world);
  UiSystem::of(world).layout();
  scene_->build(world, Input::of(world).viewport());
  // F3 (from the keyboard or a script) shows the colliders' outlines over the scene, for level designers.
  PhysicsWorld* physics = world.find_system<PhysicsWorld>();
  if (physics && Input::of(world).key("f3")) physics->set_debug_draw(!physics->debug_draw());
  // Software GL pays for every pixel of every layer: a picture already on screen is left there, and
  // of a frame that changed, only what changed is painted into the picture kept.
  const bool outlines = physics && physics->debug_draw();
  Damage damage = scene_->damage(pixel_w_, pixel_h_);
  if (!must_show_ && !outlines && damage.none()) return;
  SDL_Renderer* r = renderer_.get();
  // The driver fits its back buffer to a new window size only after a swap: the first frame at a size
  // is painted whole and swapped, and the next is painted whole again, into the fitted buffer, and
  // shown whether it changed or not.
  const bool fitting = partial_ && (pixel_w_ != parts_w_ || pixel_h_ != parts_h_);
  if (fitting) {
    parts_w_ = pixel_w_;
    parts_h_ = pixel_h_;
    back_valid_ = false;
  }
  if (partial_ && !fitting) {
    // The back buffer holds the picture on screen, unless it was lost or outlines were drawn over it.
    const bool whole = damage.full || !back_valid_ || outlines;
    if (whole) {
      scene_->submit();
    } else {
      scene_->submit(damage.rects);
      ++frames_in_parts_;
    }
    draw_physics_outlines(world);
    back_valid_ = !outlines;
    const SDL_Rect all{0, 0, pixel_w_, pixel_h_};
    if (!partial_->show(r, whole || must_show_ ? std::vector<SDL_Rect>{all} : damage.rects, pixel_w_, pixel_h_)) {
      // The window has another size than this frame's: a swap shows it, and the frames after it go
      // the way of any resize (see above).
      SDL_RenderPresent(r);
      parts_w_ = parts_h_ = -1;
    }
  } else {
    scene_->submit();
    draw_physics_outlines(world);
    SDL_RenderPresent(r);
  }
  scene_->shown();
  // Outlines are drawn over the recorded frame: the one after them shows again, with them or without.
  must_show_ = outlines || fitting;
  ++frames_shown_;
}

void Display::draw_physics_outlines(World& world) {
  PhysicsWorld* physics = world.find_system<PhysicsWorld>();
  if (!physics || !physics->debug_draw()) return;
  SDL_Renderer* r = renderer_.get();
  const Viewport& view = Input::of(world).viewport();
  std::vector<SDL_FPoint> line;
  physics->debug_outlines([&](const DebugOutline& o) {
    switch (o.kind) {
      case DebugOutline::Kind::Static:
        SDL_SetRenderDrawColor(r, 120, 230, 120, 255);
        break;
      case DebugOutline::Kind::Kinematic:
        SDL_SetRenderDrawColor(r, 120, 160, 255, 255);
        break;
      case DebugOutline::Kind::Dynamic:
        SDL_SetRenderDrawColor(r, 255, 210, 90, 255);
        break;
      case DebugOutline::Kind::Sleeping:
        SDL_SetRenderDrawColor(r, 160, 160, 160, 255);
        break;
      case DebugOutline::Kind::Trigger:
        SDL_SetRenderDrawColor(r, 255, 110, 220, 255);
        break;
      case DebugOutline::Kind::Joint:
        SDL_SetRenderDrawColor(r, 90, 240, 240, 255);
        break;
    }
    line.clear();
    for (Vec2 p : o.points) {
      Vec2 s = view.world_to_screen(p);
      line.push_back({s.x, s.y});
    }
    if (o.closed && !line.empty()) line.push_back(line.front());
    if (line.size() >= 2) SDL_RenderDrawLinesF(r, line.data(), static_cast<int>(line.size()));
  });
}

bool Display::save_png(const std::string& path, std::string& error) {
  SDL_Renderer* r = renderer_.get();
  SurfacePtr shot(SDL_CreateRGBSurfaceWithFormat(0, pixel_w_, pixel_h_, 32, SDL_PIXELFORMAT_RGBA32));
  bool ok = shot != nullptr;
  if (ok) {
    // What was shown may already be gone from the back buffer: draw the recorded frame again.
    TexturePtr target;
    if (SDL_RenderTargetSupported(r))
      target.reset(
          SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, pixel_w_, pixel_h_));
    if (target) SDL_SetRenderTarget(r, target.get());
    scene_->submit();
    // The picture is what the window showed, outlines and all.
    if (World* w = World::current()) draw_physics_outlines(*w);
    ok = SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (target) SDL_SetRenderTarget(r, nullptr);
  }
  if (ok) {
    // Closed by hand: a full disk often shows only when the last buffer is flushed.
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "wb");
    ok = file != nullptr && IMG_SavePNG_RW(shot.get(), file, 0) == 0;
    if (file != nullptr && SDL_RWclose(file) != 0) ok = false;
    if (!ok && file != nullptr) {
      // A half-written picture is no picture; only a regular file we wrote is taken back.
      std::error_code ec;
      if (std::filesystem::is_regular_file(path, ec)) std::filesystem::remove(path, ec);
    }
  }
  if (!ok) {
    error = one_line(SDL_GetError());
    if (World* w = World::current()) w->log().write("Cannot save the screenshot " + path + ": " + error);
  }
  return ok;
}

}  // namespace engine
