/*
 * Maps a link the game asks for to an address a desktop browser can take, then opens it through
 * SDL. With a current world, the request is reported before the check, so a refused link still
 * leaves an event, with "opened" empty.
 */
#include "platform/services/desktop_link.hpp"

#include <SDL.h>

#include <cctype>
#include <string_view>

#include "platform/object/world.hpp"

namespace engine {

namespace {

constexpr std::string_view kMarketDetails = "market://details?id=";
constexpr std::string_view kStoreWebPage = "https://play.google.com/store/apps/details?id=";

bool starts_with(std::string_view s, std::string_view prefix) {
  // The view's substr stops at the end, so a string shorter than the prefix compares unequal
  // instead of throwing.
  return s.substr(0, prefix.size()) == prefix;
}

// Package identifiers are dotted names of letters, digits and underscores.
bool is_package_id(std::string_view id) {
  // ".foo" and "foo." fail here; a character such as '&' fails in the loop, so an id cannot add
  // parameters to the store page's query.
  if (id.empty() || id.front() == '.' || id.back() == '.') return false;
  for (char c : id)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.')) return false;
  return true;
}

class DesktopLink : public LinkService {
 public:
  void open_url(const std::string& url) override {
    World* w = World::current();
    const std::string target = desktop_url(url);
    if (w) w->emit("service", Json{{"name", "link"}, {"call", "open_url"}, {"url", url}, {"opened", target}});
    if (target.empty()) {
      if (w) w->log().write("link not opened (not a web or store page): " + url);
      return;
    }
    if (SDL_OpenURL(target.c_str()) != 0 && w)
      w->log().write("the browser did not open " + target + ": " + SDL_GetError());
  }
};

}  // namespace

std::string desktop_url(const std::string& url) {
  if (starts_with(url, kMarketDetails)) {
    std::string_view id = std::string_view(url).substr(kMarketDetails.size());
    return is_package_id(id) ? std::string(kStoreWebPage) + std::string(id) : std::string();
  }
  if (starts_with(url, "https://") || starts_with(url, "http://")) return url;
  return {};
}

std::unique_ptr<LinkService> make_desktop_link() {
  return std::make_unique<DesktopLink>();
}

}  // namespace engine
