// The game's eighteen sound effects, one function per clip, each named after the file it becomes.
// Mono, 44.1 kHz, finished (no DC, faded ends, each at its own loudness in the mix, no peak over
// -1 dBFS).
#pragma once

#include "dsp.hpp"

namespace sound_gen {

constexpr int kEffectRate = 44100;

Buffer button();
Buffer bullet();
Buffer bullet_wall();
Buffer bullet_shield();
Buffer boom();
Buffer tnt();
Buffer molotov();
Buffer electricity();
Buffer hetdan();
Buffer nem_bom();
Buffer nem_molotov();
Buffer tesla();
Buffer die_1();
Buffer die_2();
Buffer die_acid();
Buffer glass_explosion();
Buffer level_complete();
Buffer acid();

}  // namespace sound_gen
