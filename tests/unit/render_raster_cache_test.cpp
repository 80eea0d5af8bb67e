// The on-disk cache of rasterised art: entries keyed by the file's bytes and the pixel size, a bad
// entry rebuilt rather than shown, the folder it lives in, and a second window start that reads
// pixels instead of rasterising.
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/object/world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/raster_cache.hpp"
#include "platform/render/sprite_file.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/ui_rect.hpp"
#include "render_test_support.hpp"

using namespace engine;
using render_test::art;
using render_test::near;
using render_test::Picture;
using render_test::str;

namespace {

namespace fs = std::filesystem;

// Allocations made while one of these lives are not reported by a sanitizer build's leak check.
#if defined(__SANITIZE_ADDRESS__)
using LeaksNotCounted = __lsan::ScopedDisabler;
#else
struct LeaksNotCounted {};
#endif

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

SDL_Color pixel(SDL_Surface* s, int x, int y) {
  const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + 4 * x;
  return {p[0], p[1], p[2], p[3]};
}

// halves.svg: red on the left, blue on the right.
void expect_halves(SDL_Surface* s, const std::string& what) {
  ASSERT_TRUE(s) << what;
  EXPECT_TRUE(near(pixel(s, s->w / 4, s->h / 2), {255, 0, 0, 255}, 8))
      << what << str(pixel(s, s->w / 4, s->h / 2));
  EXPECT_TRUE(near(pixel(s, 3 * s->w / 4, s->h / 2), {0, 0, 255, 255}, 8)) << what;
}

TEST(RenderRasterCache, BadEntriesAreRebuiltNeverShown) {
  render_test::Scratch scratch;
  const fs::path svg = scratch.file("halves.svg");
  fs::copy_file(art("halves.svg"), svg);
  const std::string svg_bytes = read(svg);
  const fs::path entry = RasterCache(scratch.file("cache"))
                             .entry_file(RasterCache::hash_bytes(svg_bytes.data(), svg_bytes.size()), 64, 32);

  struct Case {
    const char* what;
    std::function<std::string(std::string)> spoil;
  };
  const Case cases[] = {
      {"a pixel changed",
       [](std::string b) {
         b[b.size() / 2] ^= 0x5a;
         return b;
       }},
      {"cut short", [](std::string b) { return b.substr(0, b.size() - 100); }},
      {"only the header", [](std::string b) { return b.substr(0, 32); }},
      {"bytes after the pixels", [](std::string b) { return b + "xx"; }},
      {"empty", [](std::string) { return std::string(); }},
      {"the size in the header changed",
       [](std::string b) {
         b[8] = 63;
         return b;
       }},
      {"the magic changed",
       [](std::string b) {
         b[0] = 'X';
         return b;
       }},
  };
  for (const Case& c : cases) {
    fs::remove_all(scratch.file("cache"));
    RasterCache cache(scratch.file("cache"));
    expect_halves(cache.load(svg, 64, 32).get(), "first load");
    ASSERT_TRUE(fs::exists(entry));
    const std::string good = read(entry);
    expect_halves(cache.load(svg, 64, 32).get(), "from the cache");
    EXPECT_EQ(cache.hits(), 1);

    write(entry, c.spoil(good));
    expect_halves(cache.load(svg, 64, 32).get(), c.what);
    EXPECT_EQ(cache.misses(), 2) << c.what << ": rasterised again";
    EXPECT_EQ(read(entry), good) << c.what << ": the entry is replaced by a sound one";
    cache.load(svg, 64, 32);
    EXPECT_EQ(cache.hits(), 2) << c.what;
  }
}

TEST(RenderRasterCache, KeyedByTheFilesBytesAndThePixelSize) {
  render_test::Scratch scratch;
  const fs::path svg = scratch.file("art.svg"), twin = scratch.file("twin.svg");
  fs::copy_file(art("halves.svg"), svg);
  fs::copy_file(art("halves.svg"), twin);
  RasterCache cache(scratch.file("cache"));
  cache.load(svg, 64, 32);
  cache.load(twin, 64, 32);
  EXPECT_EQ(cache.hits(), 1) << "the same bytes under another name";
  cache.load(svg, 128, 64);
  EXPECT_EQ(cache.misses(), 2) << "another size";

  // The art is edited: the old pixels are stale, the new ones are rasterised.
  std::string bytes = read(svg);
  bytes.replace(bytes.find("#ff0000"), 7, "#00ff00");
  write(svg, bytes);
  SurfacePtr s = cache.load(svg, 64, 32);
  EXPECT_EQ(cache.misses(), 3);
  ASSERT_TRUE(s);
  EXPECT_TRUE(near(pixel(s.get(), 16, 16), {0, 255, 0, 255}, 8)) << str(pixel(s.get(), 16, 16));
}

// The rasteriser keeps a picture's proportions and may hand back a pixel less than asked for: that
// picture is still found again under the size asked for.
TEST(RenderRasterCache, APictureRoundedToItsProportionsIsReadBack) {
  render_test::Scratch scratch;
  RasterCache cache(scratch.file("cache"));
  const fs::path svg = art("halves.svg");
  for (auto [w, h] : {std::pair{64, 32}, {65, 32}, {64, 33}, {1280, 711}}) {
    SurfacePtr made = cache.load(svg, w, h);
    ASSERT_TRUE(made) << w << "x" << h;
    SurfacePtr again = cache.load(svg, w, h);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->w, made->w);
    EXPECT_EQ(again->h, made->h);
  }
  EXPECT_EQ(cache.hits(), 4) << "every second load reads pixels";
}

TEST(RenderRasterCache, WithoutAWritableFolderArtStillLoads) {
  render_test::Scratch scratch;
  write(scratch.file("a file"), "not a folder");
  RasterCache cache(scratch.file("a file") / "cache");
  expect_halves(cache.load(art("halves.svg"), 64, 32).get(), "unwritable cache");
  std::string why = cache.take_write_error();
  EXPECT_NE(why.find("cannot keep rasterised art"), std::string::npos) << why;
  cache.load(art("halves.svg"), 32, 16);
  EXPECT_EQ(cache.take_write_error(), "") << "said once";

  RasterCache none{fs::path()};
  expect_halves(none.load(art("halves.svg"), 64, 32).get(), "no cache");
  {
    // SDL_image's SVG reader keeps a few bytes of a picture it could not parse; that is not ours.
    [[maybe_unused]] LeaksNotCounted library_keeps_some;
    EXPECT_FALSE(none.load(art("broken.svg"), 64, 32)) << "a broken SVG";
  }
  EXPECT_FALSE(none.load(scratch.file("missing.svg"), 64, 32));
}

TEST(RenderRasterCache, FolderFollowsTheEnvironment) {
  struct Case {
    const char *override_dir, *xdg, *home, *expected;
  };
  const Case cases[] = {
      {"/tmp/zb-cache", "/x/cache", "/home/p", "/tmp/zb-cache"},
      {nullptr, "/x/cache", "/home/p", "/x/cache/zorbelin"},
      {nullptr, "relative/ignored", "/home/p", "/home/p/.cache/zorbelin"},
      {nullptr, nullptr, "/home/p", "/home/p/.cache/zorbelin"},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const Case& c : cases) {
    ScopedEnv a("ZORBELIN_CACHE_DIR", c.override_dir), b("XDG_CACHE_HOME", c.xdg), h("HOME", c.home);
    EXPECT_EQ(RasterCache::default_folder(), fs::path(c.expected)) << c.expected;
  }
}

// A second window start reads the first one's pixels; an entry spoilt in between is rasterised
// again, and the picture is the same every time.
TEST(RenderRasterCache, SecondStartReadsPixelsAndShowsTheSamePicture) {
  render_test::Scratch scratch;
  ScopedEnv env("ZORBELIN_CACHE_DIR", scratch.file("cache").c_str());
  auto start = [&](const char* what, int hits, int misses) {
    SCOPED_TRACE(what);
    SpriteFile::forget_all();
    RENDER_OPEN_DISPLAY_OR_SKIP(display, 640, 360);
    World world;
    world.create("Main Camera").add_component<Camera>().background = Color::black();
    GameObject& o = world.create("halves");
    auto& r = o.add_component<SpriteRenderer>();
    r.sprite = Sprite(art("halves.svg"));
    r.size = {4, 2};
    display->poll_events(world);
    world.run_frame(1.0 / 60);
    display->render(world);
    auto file = scratch.file("frame.png");
    ASSERT_TRUE(display->save_png(file.string()));
    Picture pic(file);
    ASSERT_TRUE(pic.ok());
    EXPECT_TRUE(near(pic.at(320 - 40, 180), {255, 0, 0, 255})) << str(pic.at(280, 180));
    EXPECT_TRUE(near(pic.at(320 + 40, 180), {0, 0, 255, 255})) << str(pic.at(360, 180));
    EXPECT_TRUE(near(pic.at(20, 20), {0, 0, 0, 255}));
    EXPECT_EQ(display->scene().textures().raster_cache().hits(), hits);
    EXPECT_EQ(display->scene().textures().raster_cache().misses(), misses);
  };
  // A start without a display skips the whole test (the skip leaves only the lambda).
  start("first start", 0, 1);
  if (IsSkipped()) return;
  start("second start", 1, 0);
  if (IsSkipped()) return;
  for (auto& e : fs::directory_iterator(scratch.file("cache"))) {
    std::string bytes = read(e.path());
    bytes[bytes.size() - 7] ^= 0x33;
    write(e.path(), bytes);
  }
  start("after the entry was spoilt", 0, 1);
  if (IsSkipped()) return;
  start("and once more", 1, 0);
}

// The texts of a scene's first frame are kept for the next start, which reads them back; the values a
// label counts through afterwards are not kept (a file each would pile up).
TEST(RenderRasterCache, TheFirstFramesTextsAreReadBackAndLaterOnesAreNotKept) {
  render_test::Scratch scratch;
  ScopedEnv env("ZORBELIN_CACHE_DIR", scratch.file("cache").c_str());
  auto entries = [&] {
    std::error_code ec;
    auto it = fs::directory_iterator(scratch.file("cache"), ec);
    return ec ? 0 : static_cast<int>(std::distance(it, fs::directory_iterator()));
  };
  auto start = [&](const char* what, int hits) {
    SCOPED_TRACE(what);
    RENDER_OPEN_DISPLAY_OR_SKIP(display, 640, 360);
    World world;
    world.create("Main Camera").add_component<Camera>().background = Color::black();
    GameObject& canvas = world.create("Canvas");
    canvas.add_component<Canvas>();
    GameObject& o = world.create("coins", &canvas);
    o.add_component<UiRect>().size = {300, 80};
    auto& label = o.add_component<Label>();
    label.text = "COINS";
    auto frame = [&] {
      display->poll_events(world);
      world.run_frame(1.0 / 60);
      display->render(world);
    };
    frame();
    EXPECT_EQ(display->scene().text().raster_cache().hits(), hits);
    const int kept = entries();
    EXPECT_GE(kept, 1);
    for (int i = 1; i <= 5; ++i) {
      label.text = std::to_string(i * 10);
      frame();
    }
    EXPECT_EQ(entries(), kept) << "the counted values are not kept";
  };
  start("first start", 0);
  if (IsSkipped()) return;  // no display: the skip leaves only the lambda
  start("second start", 1);
}

}  // namespace
