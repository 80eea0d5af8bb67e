// Rasterised art kept on disk between runs, so that a second start reads pixels instead of parsing
// and rasterising SVG again. An entry is keyed by a hash of the SVG file's bytes and the pixel size:
// an edited file simply misses. Every entry carries its own size, the source hash and a checksum of
// its pixels; one that does not check out (cut short, scribbled over, from another build) is
// rasterised again and replaced, never shown.
//
// The folder is $ZORBELIN_CACHE_DIR when set (tests point it at a folder of their own), else the
// XDG cache folder ($XDG_CACHE_HOME, or ~/.cache) under zorbelin/. Without one, or when it cannot be
// written, the art is rasterised as if there were no cache.
//
// load() may be called from several threads at once.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/render/sdl_handles.hpp"

namespace engine {

class RasterCache {
 public:
  static std::filesystem::path default_folder();

  // An empty folder keeps nothing.
  explicit RasterCache(std::filesystem::path folder = default_folder());

  // The SVG file rasterised at w x h pixels (RGBA32), from the cache when it holds a sound entry.
  // Null when the file cannot be read or rasterised.
  SurfacePtr load(const std::filesystem::path& svg, int w, int h);

  // Any other picture: the one kept under `key` (a hash of everything it is made from), else what
  // `make` makes, kept for next time. Null when `make` makes nothing.
  SurfacePtr made(std::uint64_t key, const std::function<SurfacePtr()>& make);

  const std::filesystem::path& folder() const { return folder_; }
  // Where an entry for these bytes at this size is kept.
  std::filesystem::path entry_file(std::uint64_t source_hash, int w, int h) const;
  static std::uint64_t hash_bytes(const void* data, std::size_t size);

  int hits() const { return hits_; }
  int misses() const { return misses_; }
  // The first failure to store an entry, once; empty when none (or already taken).
  std::string take_write_error();

 private:
  // The entry under `key` at w x h, else what `make` makes, kept.
  SurfacePtr kept(std::uint64_t key, int w, int h, const std::function<SurfacePtr()>& make);
  SurfacePtr read_entry(const std::filesystem::path& file, std::uint64_t source_hash) const;
  void write_entry(const std::filesystem::path& file, std::uint64_t source_hash, SDL_Surface* image);

  std::filesystem::path folder_;
  std::atomic<int> hits_{0}, misses_{0};
  std::mutex error_mutex_;
  std::string write_error_;
  bool write_error_taken_ = false;
};

}  // namespace engine
