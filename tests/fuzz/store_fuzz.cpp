// The preference store's open path fed arbitrary bytes as the store file, or as the log of writes a
// killed run left beside it (the bytes after a first "W"). Whatever the bytes, the store opens (moving
// a bad file aside, playing back what of the log is whole), takes a write, and a second open reads
// that write back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "platform/prefs/pref_store.hpp"

namespace fs = std::filesystem;

namespace {

fs::path g_dir;

void remove_dir() {
  std::error_code ec;
  fs::remove_all(g_dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "zorbelin-fuzz-store-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  g_dir = pattern;
  std::atexit(remove_dir);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(g_dir)) fs::remove_all(entry.path(), ec);
  const fs::path path = g_dir / "prefs.db";
  const bool as_log = size > 0 && data[0] == 'W';
  if (as_log) {
    ++data;
    --size;
  }
  std::ofstream(as_log ? fs::path(path.string() + "-writes") : path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

  // A store that cannot be written (one left for a newer game, say) says so, when it opens or when a
  // write is refused; only a writable one is held to giving back what it took.
  bool read_only = false;
  const auto note = [&](const std::string& line) {
    if (line.find("will not be saved") != std::string::npos ||
        line.find("could not save") != std::string::npos)
      read_only = true;
  };
  int written = 0;
  {
    engine::PrefStore store(path, note);
    const int coin = store.get_int("coin", 0);
    written = coin == std::numeric_limits<int>::max() ? 0 : coin + 1;
    store.set_int("coin", written);
    store.commit();
    if (store.get_int("coin", 0) != written) __builtin_trap();
  }
  engine::PrefStore reopened(path, note);
  if (!read_only && reopened.get_int("coin", 0) != written) __builtin_trap();
  return 0;
}
