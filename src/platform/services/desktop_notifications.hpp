// The desktop's reminders outside a game run: listing the schedule and posting what is due through the
// desktop's notification service (freedesktop notifications on the session bus).
#pragma once

#include <iosfwd>

#include "platform/services/desktop_services.hpp"

namespace engine {

// --reminders: one line per pending reminder, earliest first. Returns the exit status.
int list_desktop_reminders(const DesktopServices& desktop, std::ostream& out);

// --deliver-reminders: posts every reminder due by the wall clock and marks it delivered. Tapping one
// starts the game with --from-reminder. Without a session bus or a notification service nothing is
// marked and the schedule stays as it was. Returns the exit status (0 done, 1 not delivered).
int deliver_desktop_reminders(const DesktopServices& desktop, std::ostream& out);

}  // namespace engine
