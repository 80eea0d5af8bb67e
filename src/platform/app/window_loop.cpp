#include "platform/app/app.hpp"

#include <iostream>

namespace engine {

int run_windowed(World&, PrefStore&, const AppOptions&, const GameHooks&) {
  std::cerr << "zorbelin: this build has no window yet; use --headless\n";
  return 2;
}

}  // namespace engine
