#include <gtest/gtest.h>

#include "platform/services/desktop_link.hpp"

namespace {

TEST(DesktopLink, StorePagesOpenOnTheWebAndNothingElseButWebPagesOpens) {
  const std::pair<const char*, const char*> cases[] = {
      {"market://details?id=com.zorbelin.game",
       "https://play.google.com/store/apps/details?id=com.zorbelin.game"},
      {"https://zorbelin.example/help", "https://zorbelin.example/help"},
      {"http://zorbelin.example/", "http://zorbelin.example/"},
      // Only a package name follows the store's prefix: anything else is not sent to the browser.
      {"market://details?id=com.zorbelin.game&x=$(reboot)", ""},
      {"market://details?id=", ""},
      {"market://search?q=zombies", ""},
      {"file:///etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"", ""},
  };
  for (auto [url, opened] : cases) EXPECT_EQ(engine::desktop_url(url), opened) << url;
}

}  // namespace
