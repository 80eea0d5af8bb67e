/*
 * Plays the part of an advertising network with the game's own cards. Each kind of advert has a
 * slot that goes from loading to loaded, and a full-window card also passes through showing. Calls
 * from the game change the slots, while pump, driven by the screen's frame hook, answers due
 * loads, runs the countdown and hands out queued callbacks. The network and its screen point at
 * each other, and each clears the link when it goes away. Whatever changes a slot or the banner's
 * wish ends in update_banner, at once or on the next pump.
 */
#include "platform/services/house_ads.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/data/data_error.hpp"
#include "platform/data/prefab.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/object/world.hpp"
#include "platform/prefs/pref_store.hpp"
#include "platform/time/wall_clock.hpp"
#include "platform/ui/ui_actions.hpp"

namespace engine {

ZB_REGISTER(HouseAdsScreen) {
  f.field("card", &HouseAdsScreen::card);
  f.field("banner", &HouseAdsScreen::banner);
  f.field("btn_close", &HouseAdsScreen::btn_close);
  f.field("art", &HouseAdsScreen::art);
  f.field("banner_art", &HouseAdsScreen::banner_art);
  f.field("title", &HouseAdsScreen::title);
  f.field("text", &HouseAdsScreen::text);
  f.field("countdown", &HouseAdsScreen::countdown);
  f.field("banner_text", &HouseAdsScreen::banner_text);
}

ZB_UI_ACTIONS(HouseAdsScreen) {
  a.add("Close", &HouseAdsScreen::Close);
}

namespace {

constexpr const char* kScreenTemplate = "ads/house_ads";
constexpr const char* kCardsFile = "ads/cards.json";

struct Card {
  std::string title, text, art;
};

// Reports a call or an outcome as a "service" event; without a world it is dropped. Extra fields
// are laid over the basic ones, so one called "name" or "call" would replace them.
void record(const char* call, Json extra = Json::object()) {
  World* w = World::current();
  if (!w) return;
  Json fields{{"name", "ads"}, {"call", call}};
  for (auto& [k, v] : extra.items()) fields[k] = v;
  w->emit("service", std::move(fields));
}

void complain(const std::string& line) {
  std::cerr << "zorbelin: " << line << '\n';
  if (World* w = World::current()) w->log().write(line);
}

// The promotion cards, read once per data folder; a broken file leaves one plain card so the adverts
// still run.
const std::vector<Card>& cards() {
  static std::filesystem::path read_from;
  static std::vector<Card> all;
  const auto path = Resources::get().root() / kCardsFile;
  // The list is never left empty after a read, so a broken file is read and complained about once,
  // not at every card.
  if (!all.empty() && path == read_from) return all;
  read_from = path;
  all.clear();
  try {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot be read");
    nlohmann::json j = nlohmann::json::parse(in);
    for (const auto& c : j.at("cards")) {
      all.push_back({c.at("title").get<std::string>(), c.at("text").get<std::string>(),
                     c.at("art").get<std::string>()});
      if (!is_data_relative(all.back().art))
        throw std::runtime_error("card art '" + all.back().art + "' is outside the data folder");
    }
  } catch (const std::exception& e) {
    complain(path.string() + ": " + e.what() + "; the house adverts show a plain card");
    // Drops cards read before the error too, so a half-read file is not used. A valid file with an
    // empty list also ends up with the plain card below.
    all.clear();
  }
  if (all.empty()) all.push_back({"Zorbelin", "Thanks for playing!", "ads/card_chapter.svg"});
  return all;
}

}  // namespace

// ---- the screen

void HouseAdsScreen::on_frame() {
  if (network) network->pump();
}

void HouseAdsScreen::on_destroyed() {
  network = nullptr;
}

void HouseAdsScreen::Close() {
  if (network) network->close_card();
}

// ---- the network

HouseAds::~HouseAds() {
  // The screen is persistent and can outlive the network; with the pointer cleared its frame hook
  // and close button do nothing.
  if (HouseAdsScreen* s = screen_.get()) s->network = nullptr;
}

// Creates the canvas on first need, and again if it has been destroyed. Returns null without a
// world or a usable template, so callers must check; a failing template is tried again at each
// call but complained about once.
HouseAdsScreen* HouseAds::screen() {
  if (HouseAdsScreen* s = screen_.get()) return s;
  if (!World::current()) return nullptr;
  static bool warned = false;
  try {
    GameObject& root = instantiate(Prefab(Resources::get().template_named(kScreenTemplate)));
    root.set_persistent(true);
    HouseAdsScreen* s = root.get_component<HouseAdsScreen>();
    if (!s) throw std::runtime_error("the template has no HouseAdsScreen");
    s->network = this;
    screen_ = Ref<HouseAdsScreen>(*s);
    // A banner may already be loaded when the canvas is created anew, so its state is applied at
    // once.
    update_banner();
    return s;
  } catch (const std::exception& e) {
    if (!warned) complain(std::string("house adverts: ") + e.what() + "; they run without a screen");
    warned = true;
    return nullptr;
  }
}

bool HouseAds::load_fails(const char* key) const {
  World* w = World::current();
  return w && w->has_prefs() && w->prefs().get_int(key, 0) != 0;
}

// Empty callbacks are dropped here, so callers need not test them and pump can call every queued
// entry.
void HouseAds::post(std::function<void()> event) {
  if (event) queue_.push_back(std::move(event));
}

void HouseAds::start_load(Slot& slot, const std::string& unit, const char* fail_key) {
  slot = Slot{};
  slot.state = State::Loading;
  slot.unit = unit;
  slot.ready_at = WallClock::now() + kLoadSeconds;
  // Decided at the request, not at the answer: changing the store key during the second of loading
  // has no effect on this load.
  slot.fails = load_fails(fail_key);
  screen();  // the frame hook that answers the request
}

void HouseAds::initialize(const std::string& app_id) {
  record("initialize", {{"app", app_id}});
  screen();
}

void HouseAds::load_interstitial(const std::string& unit, std::function<void()> on_closed) {
  record("load_interstitial", {{"unit", unit}});
  on_interstitial_closed_ = std::move(on_closed);
  start_load(interstitial_, unit, kFailFullKey);
}

void HouseAds::show_interstitial() {
  record("show_interstitial");
  if (interstitial_.state != State::Loaded) return;
  show_card(interstitial_, false);
}

void HouseAds::destroy_interstitial() {
  record("destroy_interstitial");
  // Both kinds share one card, so it is taken down only if it is the interstitial's. The closed
  // callback is not posted on this path.
  if (interstitial_.state == State::Showing && !rewarded_card_) hide_card();
  interstitial_ = Slot{};
  on_interstitial_closed_ = nullptr;
}

void HouseAds::load_banner(const std::string& unit, BannerPosition, std::function<void()> on_loaded) {
  record("load_banner", {{"unit", unit}});
  on_banner_loaded_ = std::move(on_loaded);
  start_load(banner_, unit, kFailFullKey);
  banner_visible_ = true;  // a banner shows as soon as it has loaded, unless hidden
}

void HouseAds::show_banner() {
  record("show_banner");
  banner_visible_ = true;
  update_banner();
}

void HouseAds::hide_banner() {
  record("hide_banner");
  // The wish is kept apart from the slot, so a banner hidden while loading still loads but stays
  // out of sight until show_banner.
  banner_visible_ = false;
  update_banner();
}

void HouseAds::destroy_banner() {
  record("destroy_banner");
  banner_ = Slot{};
  on_banner_loaded_ = nullptr;
  update_banner();
}

void HouseAds::set_rewarded_events(RewardedEvents events) {
  record("set_rewarded_events");
  rewarded_events_ = std::move(events);
}

void HouseAds::load_rewarded(const std::string& unit) {
  record("load_rewarded", {{"unit", unit}});
  // A new load would reset the slot and with it the running countdown and the paid mark.
  if (rewarded_.state == State::Showing) return;
  start_load(rewarded_, unit, kFailRewardedKey);
}

void HouseAds::show_rewarded() {
  record("show_rewarded");
  if (rewarded_.state != State::Loaded) return;
  show_card(rewarded_, true);
}

// Works the banner out from the current state alone, so it can be called after any change and any
// number of times.
void HouseAds::update_banner() {
  HouseAdsScreen* s = screen_.get();
  if (!s || !s->banner) return;
  // A full-window card covers everything, the banner too.
  const bool card_up = interstitial_.state == State::Showing || rewarded_.state == State::Showing;
  bool on = banner_.state == State::Loaded && banner_visible_ && !card_up;
  s->banner->set_active(on);
}

void HouseAds::show_card(Slot& slot, bool rewarded) {
  slot.state = State::Showing;
  slot.shown_at = WallClock::now();
  slot.paid = false;
  rewarded_card_ = rewarded;
  const auto& all = cards();
  // Cards take turns across both kinds of advert: with three cards, the fourth showing has 3 % 3 =
  // 0 and starts again at the first.
  const Card& c = all[static_cast<std::size_t>(next_card_++) % all.size()];
  record(rewarded ? "rewarded_shown" : "interstitial_shown", {{"card", c.title}});
  if (HouseAdsScreen* s = screen()) {
    if (s->title) s->title->text = c.title;
    if (s->text) s->text->text = c.text;
    if (s->art) s->art->sprite = Sprite(c.art);
    if (s->countdown) {
      s->countdown->text = rewarded ? "Reward in " + std::to_string(static_cast<int>(kRewardSeconds)) : "";
      s->countdown->game_object().set_active(rewarded);
    }
    // An interstitial can be closed after a moment; a video at once (forgoing its reward).
    if (s->btn_close) s->btn_close->set_active(rewarded);
    if (s->card) s->card->set_active(true);
  }
  update_banner();
  // Cancels the unhide left by a card closed just before; otherwise pump would give the game the
  // screen back under this new card.
  unhide_after_frame_.reset();
  Services::set_game_hidden(true);
}

void HouseAds::hide_card() {
  if (HouseAdsScreen* s = screen_.get(); s && s->card) s->card->set_active(false);
  // The tap that closed the card is the card's: the game gets the screen back on the next frame, so
  // it never reads that release as its own.
  World* w = World::current();
  if (w) {
    // pump compares with a strict >, so a card closed in frame 100 gives the screen back in frame
    // 101 at the earliest.
    unhide_after_frame_ = w->clock().frame();
  } else {
    Services::set_game_hidden(false);
  }
  update_banner();
}

void HouseAds::close_card() {
  if (rewarded_card_ && rewarded_.state == State::Showing) {
    record("rewarded_closed", {{"rewarded", rewarded_.paid}});
    // The paid mark is reported before this reset wipes it, and the reset comes before hide_card,
    // whose banner update must no longer find a card showing.
    rewarded_ = Slot{};
    hide_card();
    post(rewarded_events_.closed);
  } else if (!rewarded_card_ && interstitial_.state == State::Showing) {
    // A card shown at 10.0 ignores a close at 11.5 and accepts one from 12.0 on.
    if (WallClock::now() < interstitial_.shown_at + kCloseAfterSeconds) return;
    record("interstitial_closed");
    interstitial_.state = State::None;
    hide_card();
    post(on_interstitial_closed_);
  }
}

void HouseAds::pump() {
  const double now = WallClock::now();
  if (unhide_after_frame_) {
    World* w = World::current();
    if (!w || w->clock().frame() > *unhide_after_frame_) {
      unhide_after_frame_.reset();
      Services::set_game_hidden(false);
    }
  }
  // Answers a load once its time has come. Leaving the Loading state makes sure each request is
  // answered a single time.
  auto answer = [&](Slot& slot, const char* kind, std::function<void()> on_loaded,
                    std::function<void()> on_failed) {
    if (slot.state != State::Loading || now < slot.ready_at) return;
    if (slot.fails) {
      slot.state = State::None;
      record((std::string(kind) + "_failed").c_str(), {{"unit", slot.unit}});
      post(std::move(on_failed));
    } else {
      slot.state = State::Loaded;
      record((std::string(kind) + "_loaded").c_str(), {{"unit", slot.unit}});
      post(std::move(on_loaded));
    }
  };
  // Interstitials have no load callback; the game asks interstitial_loaded(). The banner's
  // callback is passed as a copy, so it stays set for a later load.
  answer(interstitial_, "interstitial", nullptr, nullptr);
  answer(banner_, "banner", on_banner_loaded_, nullptr);
  answer(rewarded_, "rewarded", nullptr, rewarded_events_.failed_to_load);
  update_banner();

  if (HouseAdsScreen* s = screen_.get()) {
    if (!rewarded_card_ && interstitial_.state == State::Showing && s->btn_close &&
        now >= interstitial_.shown_at + kCloseAfterSeconds)
      s->btn_close->set_active(true);
    if (rewarded_card_ && rewarded_.state == State::Showing && !rewarded_.paid) {
      double left = rewarded_.shown_at + kRewardSeconds - now;
      if (left <= 0) {
        // Set once per showing, which keeps the reward from being posted again on later frames.
        // The card stays up until it is closed.
        rewarded_.paid = true;
        record("rewarded_earned", {{"unit", rewarded_.unit}});
        post(rewarded_events_.earned);
        if (s->countdown) s->countdown->text = "Reward earned!";
      } else if (s->countdown) {
        // Rounds up, so 2.7 seconds left reads 3. The tiny subtraction keeps a rounding error just
        // above 3 from showing as 4.
        s->countdown->text = "Reward in " + std::to_string(static_cast<int>(std::ceil(left - 1e-9)));
      }
    }
  }

  // The game hears of everything on its own loop, in the order it happened.
  std::vector<std::function<void()>> events;
  // The queue is emptied before any callback runs: a callback may post new events without
  // disturbing this loop, and those wait for the next pump.
  events.swap(queue_);
  for (auto& e : events) e();
}

void install_house_ads() {
  Services::install(std::make_unique<HouseAds>(), nullptr, nullptr, nullptr);
}

}  // namespace engine
