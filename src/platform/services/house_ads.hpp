// The desktop's advertising network: the game's own promotion cards ("house adverts"). Loading takes
// a fixed second of wall-clock time and can be made to fail from the store; the network's events are
// queued and handed to the game once a frame, on the main loop, the way a phone SDK's callbacks have
// to be. The cards are engine objects on a persistent canvas above every scene, so a real click and a
// script's `click` both reach their close button. Headless they run the same way, undrawn.
//
// Store keys (write them with --set or a script's `set` line):
//   "house_ads_fail" = 1       interstitial and banner loads fail
//   "house_rewarded_fail" = 1  rewarded-video loads fail
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"

namespace engine {

class HouseAdsScreen;

class HouseAds : public AdService {
 public:
  static constexpr double kLoadSeconds = 1.0;
  static constexpr double kCloseAfterSeconds = 2.0;
  static constexpr double kRewardSeconds = 5.0;
  static constexpr const char* kFailFullKey = "house_ads_fail";
  static constexpr const char* kFailRewardedKey = "house_rewarded_fail";

  ~HouseAds() override;

  void initialize(const std::string& app_id) override;
  void load_interstitial(const std::string& unit, std::function<void()> on_closed) override;
  bool interstitial_loaded() const override { return interstitial_.state == State::Loaded; }
  void show_interstitial() override;
  void destroy_interstitial() override;
  void load_banner(const std::string& unit, BannerPosition position,
                   std::function<void()> on_loaded) override;
  void show_banner() override;
  void hide_banner() override;
  void destroy_banner() override;
  void set_rewarded_events(RewardedEvents events) override;
  void load_rewarded(const std::string& unit) override;
  bool rewarded_loaded() const override { return rewarded_.state == State::Loaded; }
  void show_rewarded() override;

  // Once a frame: finishes loads that are due, runs the shown card's clock, hands queued events over.
  void pump();
  // The shown card's close button.
  void close_card();

 private:
  enum class State { None, Loading, Loaded, Showing };
  struct Slot {
    State state = State::None;
    std::string unit;
    double ready_at = 0;  // loading: when the network answers
    bool fails = false;   // loading: the answer is "no fill"
    double shown_at = 0;  // showing
    bool paid = false;    // rewarded: the countdown ran out
  };

  HouseAdsScreen* screen();
  bool load_fails(const char* key) const;
  void start_load(Slot& slot, const std::string& unit, const char* fail_key);
  void show_card(Slot& slot, bool rewarded);
  void hide_card();
  void post(std::function<void()> event);
  void update_banner();

  Slot interstitial_, rewarded_, banner_;
  std::function<void()> on_interstitial_closed_;
  std::function<void()> on_banner_loaded_;
  RewardedEvents rewarded_events_;
  bool banner_visible_ = false;
  bool rewarded_card_ = false;  // which kind the card on screen is
  int next_card_ = 0;
  std::vector<std::function<void()>> queue_;
  Ref<HouseAdsScreen> screen_;
  std::optional<std::int64_t> unhide_after_frame_;
};

// The persistent canvas with the card and the banner strip; its frame hook drives the network.
class HouseAdsScreen : public Behaviour {
 public:
  Ref<GameObject> card, banner, btn_close;
  Ref<Image> art, banner_art;
  Ref<Label> title, text, countdown, banner_text;

  HouseAds* network = nullptr;

  void on_frame() override;
  void on_destroyed() override;
  void Close();
};

void install_house_ads();

}  // namespace engine
