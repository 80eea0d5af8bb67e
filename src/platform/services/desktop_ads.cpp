#include "platform/services/desktop_services.hpp"
#include "platform/services/house_ads.hpp"

namespace engine {

// The desktop's network is the game's own promotion cards, in a window and headless alike.
void install_desktop_ads(const DesktopServices&) {
  install_house_ads();
}

}  // namespace engine
