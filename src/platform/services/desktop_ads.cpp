#include "platform/services/desktop_services.hpp"

namespace engine {

// Until the desktop backend exists the recording one stays in place.
void install_desktop_ads(const DesktopServices&) {}

}  // namespace engine
