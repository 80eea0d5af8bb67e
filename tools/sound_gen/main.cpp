// sound_gen OUT_DIR: synthesises the game's sound effects and its music and writes them into OUT_DIR
// as <clip>.wav. The build runs it; the same binary always writes the same bytes.
#include <filesystem>
#include <iostream>
#include <string>

#include "effects.hpp"
#include "music.hpp"
#include "wav.hpp"

namespace {

struct Entry {
  // File stem without the extension: "boom" ends up as OUT_DIR/boom.wav, so names must be unique
  // or two clips would share one path.
  const char* name;
  // Held as a pointer so that nothing is synthesised until the loop in main reaches the entry.
  sound_gen::Buffer (*make)();
};

// Only clips listed here get written, in this order; a new generator needs a row as well as its
// declaration.
constexpr Entry kSounds[] = {
    {"button", sound_gen::button},
    {"bullet", sound_gen::bullet},
    {"bullet_wall", sound_gen::bullet_wall},
    {"bullet_shield", sound_gen::bullet_shield},
    {"boom", sound_gen::boom},
    {"tnt", sound_gen::tnt},
    {"molotov", sound_gen::molotov},
    {"electricity", sound_gen::electricity},
    {"hetdan", sound_gen::hetdan},
    {"nem_bom", sound_gen::nem_bom},
    {"nem_molotov", sound_gen::nem_molotov},
    {"tesla", sound_gen::tesla},
    {"die_1", sound_gen::die_1},
    {"die_2", sound_gen::die_2},
    {"die_acid", sound_gen::die_acid},
    {"glass_explosion", sound_gen::glass_explosion},
    {"level_complete", sound_gen::level_complete},
    {"acid", sound_gen::acid},
    {"music", sound_gen::music},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: sound_gen OUT_DIR\n";
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  // Missing parents are made too, and a directory that already exists is not an error. Passing ec
  // turns a filesystem failure into the message and exit code 1 below instead of an exception.
  std::filesystem::create_directories(dir, ec);
  if (ec) {
    std::cerr << "sound_gen: cannot create " << dir.string() << ": " << ec.message() << "\n";
    return 1;
  }
  for (const Entry& e : kSounds) {
    auto file = dir / (std::string(e.name) + ".wav");
    // The first failure ends the run and removes nothing: if "tnt", the sixth row, fails, the five
    // clips before it stay in the directory.
    if (!sound_gen::write_wav(file, e.make())) {
      std::cerr << "sound_gen: cannot write " << file.string() << "\n";
      return 1;
    }
  }
  return 0;
}
