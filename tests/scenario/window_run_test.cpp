// The game in a real window (Xvfb in the tests): a script's F3 in the saved picture, where the window's
// size is remembered, and a terminal left quiet but for the game's own lines.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/run_binary.hpp"
#include "support/temp_dir.hpp"

using testing_support::quote;
using testing_support::run_zorbelin;
using testing_support::TempDir;

namespace {

// Sets an environment variable for the runs of one test, and puts it back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~EnvVar() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct WindowRun : ::testing::Test {
  TempDir dir;
  // The player's own folders point into the scratch folder, so that a run that strays there is seen.
  EnvVar home{"HOME", (dir.path() / "home").string()};
  EnvVar data_home{"XDG_DATA_HOME", (dir.path() / "home/.local/share").string()};
  std::string prefs = quote((dir.path() / "runs/prefs.db").string());

  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    std::filesystem::create_directories(dir.path() / "runs");
  }
  bool players_folder_touched() const {
    return std::filesystem::exists(dir.path() / "home/.local/share/Zorbelin");
  }
};

// Pixels drawn in the colours of the collider outlines (static green, dynamic yellow, sleeping grey).
int outline_pixels(const std::filesystem::path& png) {
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return -1;
  SDL_Surface* pic = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!pic) return -1;
  int n = 0;
  for (int y = 0; y < pic->h; ++y) {
    const Uint8* row = static_cast<const Uint8*>(pic->pixels) + y * pic->pitch;
    for (int x = 0; x < pic->w; ++x) {
      const Uint8* p = row + 4 * x;
      n += (p[0] == 120 && p[1] == 230 && p[2] == 120) || (p[0] == 255 && p[1] == 210 && p[2] == 90) ||
           (p[0] == 160 && p[1] == 160 && p[2] == 160);
    }
  }
  SDL_FreeSurface(pic);
  return n;
}

TEST_F(WindowRun, AScriptsF3DrawsTheOutlinesIntoTheScreenshot) {
  int counts[2] = {};
  for (bool f3 : {false, true}) {
    auto script = dir.write(
        "outlines.txt", std::string("set tutorial1 1\n") + (f3 ? "at 0.2 key f3\n" : "") + "at 0.5 end\n");
    auto shot = dir.path() / (f3 ? "f3.png" : "plain.png");
    auto r = run_zorbelin("--level 1 --screenshot " + quote(shot.string()) + " --prefs " + prefs +
                              " --script " + quote(script.string()),
                          dir.path(), true);
    ASSERT_EQ(r.status, 0) << r.err;
    counts[f3] = outline_pixels(shot);
  }
  ASSERT_GE(counts[0], 0) << "the pictures load";
  EXPECT_GT(counts[1], counts[0] + 1000) << "the walls, the floor and the zombie drawn as outlines";
}

TEST_F(WindowRun, TheWindowSizeIsRememberedBesideTheStoreOrInTheConfigFolder) {
  auto r = run_zorbelin("--level 1 --seconds 0.3 --prefs " + prefs, dir.path(), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "runs/window.txt")) << "beside --prefs";

  auto config = dir.path() / "config";
  r = run_zorbelin("--level 1 --seconds 0.3 --prefs " + prefs + " --config-dir " + quote(config.string()),
                   dir.path(), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(config / "window.txt")) << "in --config-dir";
  EXPECT_FALSE(players_folder_touched());
}

// Without a sound card the audio libraries have a dozen lines to say; the player gets one of ours.
TEST_F(WindowRun, NoSoundCardIsOneLineOfOurOwn) {
  // A card that no machine has, through the library that talks the most about it.
  EnvVar driver{"SDL_AUDIODRIVER", "alsa"};
  EnvVar device{"AUDIODEV", "hw:97"};
  auto r = run_zorbelin("--level 1 --seconds 0.5 --prefs " + prefs, dir.path(), true);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
  std::size_t ours = 0;
  for (std::size_t at = r.err.find("no audio device"); at != std::string::npos;
       at = r.err.find("no audio device", at + 1))
    ++ours;
  EXPECT_EQ(ours, 1u) << r.err;
  // Anything on the terminal is the game's own line.
  std::size_t lines = 0, from = 0;
  for (std::size_t nl; (nl = r.err.find('\n', from)) != std::string::npos; from = nl + 1, ++lines)
    EXPECT_EQ(r.err.compare(from, 10, "zorbelin: "), 0) << r.err.substr(from, nl - from);
  EXPECT_EQ(lines, 1u) << r.err;
}

}  // namespace
