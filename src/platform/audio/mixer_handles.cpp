#include "platform/audio/mixer_handles.hpp"

#include <SDL.h>

#if defined(__linux__) && !defined(__ANDROID__)
#include <alsa/asoundlib.h>
#define ZB_QUIET_ALSA 1
#endif

namespace engine {

namespace {

#ifdef ZB_QUIET_ALSA
// ALSA prints every step of failing to find a sound card straight to standard error, a dozen lines
// that say nothing to a player; the game says it once in its own words ("no audio device ...").
void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}
#endif

// 44.1 kHz stereo with a 1024-frame buffer: about 23 ms from a shot to its sound.
constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;
}  // namespace

std::unique_ptr<MixerSession> MixerSession::open(int channels, std::string& error) {
#ifdef ZB_QUIET_ALSA
  // SDL loads the same libasound, so the handler set here is the one its calls meet.
  snd_lib_error_set_handler(ignore_alsa_error);
#endif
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
