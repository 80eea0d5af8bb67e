// The store link on a desktop: the system's browser, through SDL_OpenURL. A desktop has no app store
// to take "market://details?id=X", so that opens the store's web page of the same app instead.
#pragma once

#include <memory>
#include <string>

#include "platform/services/services.hpp"

namespace engine {

// The address a desktop browser opens for `url`; empty when it is no link a player should be sent to
// (only web pages and store pages are).
std::string desktop_url(const std::string& url);

std::unique_ptr<LinkService> make_desktop_link();

}  // namespace engine
