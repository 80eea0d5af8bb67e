#include "platform/audio/mixer_handles.hpp"

#include <SDL.h>

namespace engine {

namespace {
// 44.1 kHz stereo with a 1024-frame buffer: about 23 ms from a shot to its sound.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

std::unique_ptr<MixerSession> MixerSession::open(int channels, std::string& error) {
  // The subsystem is reference-counted by SDL, so the window's own SDL_Init is left alone.
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  // Decoders that are missing only make their files unreadable; that is reported per file.
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferFrames) != 0) {
    error = Mix_GetError();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(channels);
  return std::unique_ptr<MixerSession>(new MixerSession());
}

MixerSession::~MixerSession() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace engine
