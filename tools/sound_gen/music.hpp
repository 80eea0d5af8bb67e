// The background music: a looping cartoon track, cheerful and a little spooky. Its last sample runs
// straight into its first, so it can repeat for as long as a level lasts.
#pragma once

#include "dsp.hpp"

namespace sound_gen {

// Music is the one long file; at half the effects' rate it stays small and still sounds full.
constexpr int kMusicRate = 22050;

Buffer music();

}  // namespace sound_gen
