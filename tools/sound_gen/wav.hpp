// 16-bit PCM WAV files, the format SDL and SDL_mixer read on every platform without a decoder library.
#pragma once

#include <filesystem>

#include "dsp.hpp"

namespace sound_gen {

// Rounds to the nearest step (no dither: the output must not depend on anything but the samples).
// False if the file cannot be written.
bool write_wav(const std::filesystem::path& path, const Buffer& mono);

}  // namespace sound_gen
