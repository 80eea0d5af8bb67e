/*
 * Finds a picture on disk by key and size, or makes it and stores it for the next run. Both ways
 * in, from an SVG file or from a caller's own function, meet in one lookup that reads the entry,
 * and on a miss makes the picture, converts it to RGBA32 and writes it out. A failed write costs
 * only the next run's hit: the picture is still returned and the first error is held until asked
 * for. Threads share the two atomic counters and that error text, which a mutex guards.
 */
#include "platform/render/raster_cache.hpp"

#include <SDL_image.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <utility>

namespace engine {

namespace {

constexpr std::array<char, 8> kMagic = {'Z', 'B', 'R', 'G', 'B', 'A', '0', '2'};

// Written and read as raw bytes, 8 + 4 + 4 + 8 + 8 = 32, so there is no padding and the numbers
// are in the machine's own byte order. A change to this layout needs a new magic, or old entries
// would be misread.
struct Header {
  std::array<char, 8> magic;
  std::uint32_t width, height;
  std::uint64_t source_hash, pixel_hash;
};
static_assert(sizeof(Header) == 32);
// Bounds what a damaged header can make read_entry allocate: at most 8192 x 8192 x 4 bytes, 256
// MiB.
constexpr std::uint32_t kMaxSide = 8192;

std::filesystem::path env_path(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? std::filesystem::path(v) : std::filesystem::path();
}

// An empty file succeeds with an empty string: inserting nothing fails the string stream, not
// `in`.
bool read_file(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  out = std::move(s).str();
  return !in.bad();
}

// Hashing and writing take each row as w * 4 bytes, so other formats must be converted first. Null
// passes through.
SurfacePtr as_rgba32(SurfacePtr s) {
  if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
  return SurfacePtr(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// The image's rows without their padding.
std::uint64_t hash_pixels(const SDL_Surface* s) {
  std::uint64_t h = 0;
  const auto* rows = static_cast<const unsigned char*>(s->pixels);
  // Multiplying before each XOR makes the order of the rows count.
  for (int y = 0; y < s->h; ++y)
    h = h * 0x9E3779B97F4A7C15ull ^
        RasterCache::hash_bytes(rows + y * s->pitch, static_cast<std::size_t>(s->w) * 4);
  return h;
}

}  // namespace

// A variable set to nothing counts as unset, and a relative XDG_CACHE_HOME is passed over for
// HOME.
std::filesystem::path RasterCache::default_folder() {
  if (auto p = env_path("ZORBELIN_CACHE_DIR"); !p.empty()) return p;
  if (auto p = env_path("XDG_CACHE_HOME"); !p.empty() && p.is_absolute()) return p / "zorbelin";
  if (auto p = env_path("HOME"); !p.empty()) return p / ".cache" / "zorbelin";
  return {};
}

RasterCache::RasterCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

// The result names entries and checks their pixels, so any change to the arithmetic turns every
// stored entry into a miss. For 77 bytes, two steps of 32 go through the lanes, one word of 8
// follows, and the last 5 go in singly.
std::uint64_t RasterCache::hash_bytes(const void* data, std::size_t size) {
  // Four lanes of eight bytes each step, independent of one another so that they run side by side:
  // a full-window picture is checked in well under a millisecond.
  const auto* p = static_cast<const unsigned char*>(data);
  constexpr std::uint64_t kMul = 0x100000001B3ull;
  std::uint64_t lane[4] = {0xCBF29CE484222325ull ^ size, 0x84222325CBF29CE4ull, 0x9E3779B97F4A7C15ull,
                           0xC2B2AE3D27D4EB4Full};
  std::size_t i = 0;
  for (; i + 32 <= size; i += 32)
    for (int k = 0; k < 4; ++k) {
      std::uint64_t w;
      // memcpy because `p` need not be aligned for a 64-bit read.
      std::memcpy(&w, p + i + 8 * k, 8);
      lane[k] = (lane[k] ^ w) * kMul;
      lane[k] ^= lane[k] >> 29;
    }
  std::uint64_t h = lane[0] ^ (lane[1] * 0x9E3779B97F4A7C15ull) ^ (lane[2] * 0xC2B2AE3D27D4EB4Full) ^
                    (lane[3] * 0x165667B19E3779F9ull);
  for (; i + 8 <= size; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * kMul;
    h ^= h >> 29;
  }
  for (; i < size; ++i) h = (h ^ p[i]) * kMul;
  return h ^ (h >> 32);
}

// Key 0x2a at 64 x 32 gives 000000000000002a-64x32.rgba. The longest possible name is 45
// characters, well inside the buffer.
std::filesystem::path RasterCache::entry_file(std::uint64_t source_hash, int w, int h) const {
  char name[64];
  std::snprintf(name, sizeof name, "%016llx-%dx%d.rgba", static_cast<unsigned long long>(source_hash), w, h);
  return folder_ / name;
}

SurfacePtr RasterCache::read_entry(const std::filesystem::path& file, std::uint64_t source_hash) const {
  std::ifstream in(file, std::ios::binary);
  if (!in) return nullptr;
  Header head{};
  // The rasteriser may round the size asked for (the name's) to the picture's own proportions: the
  // header holds the size it made.
  if (!in.read(reinterpret_cast<char*>(&head), sizeof head) || head.magic != kMagic || head.width == 0 ||
      head.height == 0 || head.width > kMaxSide || head.height > kMaxSide || head.source_hash != source_hash)
    return nullptr;
  const int w = static_cast<int>(head.width), h = static_cast<int>(head.height);
  SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
  if (!s) return nullptr;
  const auto row = static_cast<std::streamsize>(w) * 4;
  // Without row padding the whole picture is one read; otherwise each row is placed at its own
  // pitch.
  if (s->pitch == row) {
    if (!in.read(static_cast<char*>(s->pixels), row * h)) return nullptr;
  } else {
    for (int y = 0; y < h; ++y)
      if (!in.read(static_cast<char*>(s->pixels) + y * s->pitch, row)) return nullptr;
  }
  // Nothing may follow: a longer file is not the entry it claims to be.
  if (in.peek() != std::ifstream::traits_type::eof()) return nullptr;
  if (hash_pixels(s.get()) != head.pixel_hash) return nullptr;
  return s;
}

void RasterCache::write_entry(const std::filesystem::path& file, std::uint64_t source_hash,
                              SDL_Surface* image) {
  // An error here is not acted on: if the folder is unusable, opening the temporary file fails
  // below.
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Written whole under a name of this thread's own, then renamed over the entry: a start that
  // reads at the same moment sees the old entry or the new one, never half of one.
  std::ostringstream tmp_name;
  tmp_name << file.filename().string() << '.' << getpid() << '-'
           << std::hash<std::thread::id>{}(std::this_thread::get_id()) << ".tmp";
  const std::filesystem::path tmp = folder_ / tmp_name.str();
  Header head{kMagic, static_cast<std::uint32_t>(image->w), static_cast<std::uint32_t>(image->h), source_hash,
              hash_pixels(image)};
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      out.write(reinterpret_cast<const char*>(&head), sizeof head);
      for (int y = 0; y < image->h; ++y)
        out.write(static_cast<const char*>(image->pixels) + y * image->pitch,
                  static_cast<std::streamsize>(image->w) * 4);
      // Buffered bytes must go out before the stream is tested, or a full disk would go unnoticed.
      out.flush();
      ok = static_cast<bool>(out);
    }
  }
  if (ok) {
    // Both names are in one folder, hence one file system, which the rename needs to replace the
    // entry in a single step.
    std::filesystem::rename(tmp, file, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    std::lock_guard lock(error_mutex_);
    if (write_error_.empty() && !write_error_taken_)
      write_error_ = "cannot keep rasterised art in " + folder_.string() + ": " +
                     (ec ? ec.message() : std::string(std::strerror(errno)));
  }
}

// With no folder `file` stays empty, which skips both reading and writing, and the call counts as
// a miss. Two threads that miss on the same key both make the picture, and the later rename wins.
SurfacePtr RasterCache::kept(std::uint64_t key, int w, int h, const std::function<SurfacePtr()>& make) {
  std::filesystem::path file;
  if (!folder_.empty()) {
    file = entry_file(key, w, h);
    if (SurfacePtr s = read_entry(file, key)) {
      ++hits_;
      return s;
    }
  }
  ++misses_;
  SurfacePtr s = as_rgba32(make());
  if (s && !file.empty()) write_entry(file, key, s.get());
  return s;
}

SurfacePtr RasterCache::load(const std::filesystem::path& svg, int w, int h) {
  std::string bytes;
  if (!read_file(svg, bytes)) return nullptr;
  // The stream reads `bytes` in place, so the string has to outlive it; it does, as kept() runs
  // the function before returning. The loader leaves the stream open, so it is closed here.
  return kept(hash_bytes(bytes.data(), bytes.size()), w, h, [&] {
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SurfacePtr s(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    return s;
  });
}

SurfacePtr RasterCache::made(std::uint64_t key, const std::function<SurfacePtr()>& make) {
  // Its size is whatever was made: the name says 0 x 0, the header the size.
  return kept(key, 0, 0, make);
}

std::string RasterCache::take_write_error() {
  std::lock_guard lock(error_mutex_);
  if (write_error_.empty()) return {};
  // From now on write_entry records no further failure, so a caller polling this hears of one at
  // most.
  write_error_taken_ = true;
  return std::exchange(write_error_, {});
}

}  // namespace engine
