// The headless script parser fed arbitrary bytes. The script stands among the shipped solutions, so
// an `include` of one of them is read for real.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/app/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string file = (std::filesystem::path(ZB_DATA_DIR) / "solutions" / "fuzz.txt").string();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    engine::Script script = engine::Script::parse(text, file);
    // What the player does with a parsed script: its times must be in order and its sets whole.
    for (std::size_t i = 1; i < script.commands.size(); ++i) {
      const auto& a = script.commands[i - 1];
      const auto& b = script.commands[i];
      if (a.section == b.section && b.at < a.at) __builtin_trap();
    }
  } catch (const engine::ScriptError&) {
    // A bad line is the expected outcome for most inputs.
  }
  return 0;
}
