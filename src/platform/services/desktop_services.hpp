// The desktop's own backends for the outside services, installed by the application before the first
// scene: house adverts, analytics lines in the user data folder, reminders through the desktop's
// notifications. Each keeps the recording backend's "service" report events.
#pragma once

#include <filesystem>

namespace engine {

struct AppOptions;

struct DesktopServices {
  const AppOptions& options;
  // Where the player's saved files live (the folder of the preference store).
  std::filesystem::path user_folder;
};

void install_desktop_ads(const DesktopServices& desktop);
void install_desktop_analytics(const DesktopServices& desktop);
void install_desktop_notifications(const DesktopServices& desktop);

}  // namespace engine
