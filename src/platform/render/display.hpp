// The game's window: an SDL2 window and renderer, the window's events turned into pointer and key
// input, and the scene drawn into it. Headless runs never make one.
#pragma once

#include <SDL.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/options.hpp"
#include "platform/render/partial_present.hpp"
#include "platform/render/scene_renderer.hpp"
#include "platform/render/sdl_handles.hpp"

namespace engine {

class World;

struct DisplaySettings {
  int width = 1280, height = 720;   // window size in screen points, when none is remembered
  std::filesystem::path size_file;  // where the window size is remembered; empty: not remembered
  bool resizable = true;
  bool vsync = true;
  std::filesystem::path font;  // empty: the game's font
  // Paint and show only what changed from frame to frame, where the window allows it.
  bool partial_present = true;
};

class Display {
 public:
  // The window for the application's options: the size asked for (--window), else the remembered
  // size, or a fixed 1280 x 720 for a screenshot. Without a display, null and one line for the
  // player in `error`.
  //
  // Starting a renderer takes most of a window's start (the driver loads and sets itself up), and
  // needs nothing of the game: `meanwhile`, when given, runs on a thread of its own from the moment
  // the window exists, with the window's size in pixels, until the renderer is ready. It must not
  // touch the window or the video subsystem; it has returned when open() does, whether or not the
  // display opened, and what it throws is thrown again by open().
  using Meanwhile = std::function<void(int pixel_width, int pixel_height)>;
  static std::unique_ptr<Display> open(const AppOptions& options, std::string& error,
                                       const Meanwhile& meanwhile = {});
  static std::unique_ptr<Display> open(const DisplaySettings& settings, std::string& error,
                                       const Meanwhile& meanwhile = {});
  // Once, before a window run starts its first thread (it sets an environment variable): run_app
  // calls it before the store opens.
  // On X11, a window's input method parses the locale's whole compose table when the video subsystem
  // starts: half a megabyte of text, 10-20 ms of every start. The game reads no text, so the input
  // method gets an empty table, unless the player named one (XCOMPOSEFILE). open() takes the setting
  // back as soon as the input method exists, so that a browser the game opens has the player's own.
  static void prepare_process();

  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Handles the window's events: pointer and "back" into the world's Input, F11, resizes. False once
  // the window was closed.
  bool poll_events(World& world);
  // Puts the window's size in pixels into the world's pointer viewport.
  void sync_viewport(World& world);
  // Lays out and draws the scene, and shows it. A frame that would paint exactly the picture on
  // screen (a menu at rest) is not drawn or shown again, unless the window was exposed, resized or
  // lost its textures since.
  void render(World& world);
  // Frames drawn and shown so far.
  long long frames_shown() const { return frames_shown_; }
  // Whether a frame paints and shows only what changed (software GL on X11); of the frames shown,
  // those that did.
  bool paints_parts() const { return partial_ != nullptr; }
  long long frames_painted_in_parts() const { return frames_in_parts_; }
  // Saves the last rendered frame; false (and a log line, and why in `error`) if it cannot.
  bool save_png(const std::string& path, std::string& error);
  bool save_png(const std::string& path) {
    std::string error;
    return save_png(path, error);
  }

  SDL_Window* window() const { return window_.get(); }
  SDL_Renderer* renderer() const { return renderer_.get(); }
  // Size of what is drawn, in pixels (more than the window's points on a HiDPI screen).
  int pixel_width() const { return pixel_w_; }
  int pixel_height() const { return pixel_h_; }
  bool fullscreen() const;
  void toggle_fullscreen();
  std::string renderer_name() const;
  SceneRenderer& scene() { return *scene_; }

 private:
  Display() = default;
  void update_pixel_size();
  void draw_physics_outlines(World& world);
  Vec2 window_to_pixels(float x, float y) const;
  void remember_size();

  DisplaySettings settings_;
  WindowPtr window_;
  RendererPtr renderer_;
  std::unique_ptr<SceneRenderer> scene_;
  bool video_ = false, ttf_ = false;
  int pixel_w_ = 0, pixel_h_ = 0;
  int remembered_w_ = 0, remembered_h_ = 0;
  std::optional<SDL_FingerID> finger_;  // the primary touch, while it is down
  // The window's picture may be gone (uncovered, resized, restored, textures lost): show the next frame.
  bool must_show_ = true;
  // Where the window shows the changed parts of a frame only; null: every frame is painted whole.
  std::unique_ptr<PartialPresent> partial_;
  bool back_valid_ = false;        // the back buffer holds the last frame shown
  int parts_w_ = 0, parts_h_ = 0;  // the size the back buffer was last fitted to (by a swap)
  long long frames_shown_ = 0;
  long long frames_in_parts_ = 0;
};

}  // namespace engine
