// Owning handles for SDL_mixer objects, and the open mixer itself.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <string>

namespace engine {

struct ChunkDeleter {
  void operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }
};
struct MusicDeleter {
  void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// SDL's audio subsystem with SDL_mixer open on it, for as long as this lives. Chunks and music must be
// freed before it goes: they were converted to this session's output format.
class MixerSession {
 public:
  // Null when no device can be opened; `error` then says why.
  static std::unique_ptr<MixerSession> open(int channels, std::string& error);
  ~MixerSession();
  MixerSession(const MixerSession&) = delete;
  MixerSession& operator=(const MixerSession&) = delete;

 private:
  MixerSession() = default;
};

}  // namespace engine
