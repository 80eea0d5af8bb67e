// The level screen on windows of every shape, and the touches that make it feel finished: coin
// counters that count, coin labels that pop, the weapon in hand on the bar, the tutorial's hints.
#include <gtest/gtest.h>

#include <algorithm>

#include "level/coin_counter.hpp"
#include "level/tutorial_hand.hpp"
#include "platform/render/camera.hpp"
#include "platform/ui/bob.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "platform/ui/ui_rect.hpp"
#include "support/level_fixture.hpp"
#include "weapons/weapon_bar.hpp"
#include "zombies/death_steps.hpp"

using namespace zorbelin;
using engine::GameObject;
using engine::Vec2;

namespace {

struct ScreenRect {
  Vec2 lo, hi;
  bool overlaps(const ScreenRect& o) const {
    return lo.x < o.hi.x && o.lo.x < hi.x && lo.y < o.hi.y && o.lo.y < hi.y;
  }
  bool inside(float w, float h) const {
    return lo.x >= -0.5f && lo.y >= -0.5f && hi.x <= w + 0.5f && hi.y <= h + 0.5f;
  }
};

class Screens : public testing_support::LevelFixture {
 protected:
  // Where a user-interface element's rectangle is drawn, in window pixels.
  ScreenRect on_screen(const GameObject& o) {
    engine::Bounds2 r = engine::ui_rect_of(o);
    const engine::Viewport& v = input().viewport();
    ScreenRect out{{1e9f, 1e9f}, {-1e9f, -1e9f}};
    for (Vec2 c : {r.min, r.max, Vec2{r.min.x, r.max.y}, Vec2{r.max.x, r.min.y}}) {
      Vec2 s = v.world_to_screen(o.transform().transform_point({c.x, c.y, 0}).xy());
      out.lo = {std::min(out.lo.x, s.x), std::min(out.lo.y, s.y)};
      out.hi = {std::max(out.hi.x, s.x), std::max(out.hi.y, s.y)};
    }
    return out;
  }
  void click(GameObject* o) {
    ASSERT_NE(o, nullptr);
    tap(*o);
  }
  // A fresh world whose window has the given shape; the level starts in it.
  void restart_in_window(int w, int h) {
    TearDown();
    SetUp();
    window_w = w;
    window_h = h;
  }
  // The text a label draws now.
  std::string text_of(const std::string& path) { return find(path)->get_component<engine::Label>()->text; }
};

struct Shape {
  const char* what;
  int w, h;
};
const Shape kShapes[] = {
    {"16:9", 1280, 720}, {"4:3", 1024, 768}, {"21:9", 1680, 720}, {"9:16", 720, 1280}, {"1:1", 800, 800}};

TEST_F(Screens, EveryWindowShapeShowsThePlayfieldWithTheHudInsideAndApart) {
  const char* hud[] = {"/Canvas/txt_level",   "/Canvas/coin_bar",           "/Canvas/img_sound",
                       "/Canvas/img_mussic",  "/Canvas/gob_button_mission", "/Canvas/btn_upgrade",
                       "/Canvas/item/bullet", "/Canvas/item/grenade",       "/Canvas/item/molotov",
                       "/Canvas/item/tesla"};
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.what);
    restart_in_window(s.w, s.h);
    prefs->set_int("tutorial7", 1);
    start_level(7);
    // The whole 17.78 x 10 playfield the levels are laid out for is in view, and a wider window
    // shows more at the sides instead of bars.
    const engine::Viewport& v = input().viewport();
    Vec2 top_left = v.screen_to_world({0, 0});
    Vec2 bottom_right = v.screen_to_world({static_cast<float>(s.w), static_cast<float>(s.h)});
    EXPECT_LE(top_left.x, -80.0f / 9 + 1e-3f);
    EXPECT_GE(bottom_right.x, 80.0f / 9 - 1e-3f);
    EXPECT_GE(top_left.y, 5 - 1e-3f);
    EXPECT_LE(bottom_right.y, -5 + 1e-3f);
    EXPECT_TRUE(top_left.x < -80.0f / 9 - 0.1f || top_left.y > 5.1f || s.w * 9 == s.h * 16)
        << "a window of another shape than 16:9 sees more than the playfield on some side";
    // Every element of the screen is inside the window, and none covers another.
    for (std::size_t a = 0; a < std::size(hud); ++a) {
      ScreenRect ra = on_screen(*find(hud[a]));
      EXPECT_TRUE(ra.inside(static_cast<float>(s.w), static_cast<float>(s.h))) << hud[a];
      for (std::size_t b = a + 1; b < std::size(hud); ++b) {
        EXPECT_FALSE(ra.overlaps(on_screen(*find(hud[b])))) << hud[a] << " covers " << hud[b];
      }
    }
    // A tap lands on the button where it is drawn, and a drag aims where the finger is.
    click(find("/Canvas/item/grenade"));
    EXPECT_EQ(ItemManager::mode_cartridge, BOOM);
    seconds(1.1);
    click(find("/Canvas/item/bullet"));
    EXPECT_EQ(ItemManager::mode_cartridge, BULLET);
    seconds(1.1);
    down({3, -1});
    frames(2);
    Vec2 cross = gc().crosshair->transform().position().xy();
    EXPECT_NEAR(cross.x, 3, 0.02f);
    EXPECT_NEAR(cross.y, 1, 0.02f) << "the crosshair sits 2 units above the finger";
    up();
    frames(1);
    EXPECT_EQ(count_events("fire"), 1);
  }
}

TEST_F(Screens, ACameraKnowsTheViewItShowsWhenTheSceneIsCreated) {
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(s.what);
    restart_in_window(s.w, s.h);
    start_level(7);
    engine::Camera* cam = engine::Camera::main(*world);
    ASSERT_NE(cam, nullptr);
    const float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
    const float seen_h = std::max(10.0f, 160.0f / 9 / aspect);
    EXPECT_NEAR(cam->effective_size(), seen_h / 2, 1e-3f);
    EXPECT_NEAR(cam->visible_size().x, seen_h * aspect, 1e-3f);
    EXPECT_FLOAT_EQ(cam->orthographic_size, 5) << "the scene's own size stays the reference";
  }
}

TEST(CoinCounterTest, CountsToEachNewBalanceInHalfASecond) {
  struct Case {
    const char* what;
    int from, to;
  };
  for (Case c : {Case{"a kill", 40, 70}, Case{"a spend", 900, 150}, Case{"one coin", 0, 1}}) {
    SCOPED_TRACE(c.what);
    CoinCounter counter;
    EXPECT_EQ(counter.shown(c.from, 1.0 / 60), c.from) << "the first frame shows the balance as it is";
    int last = c.from;
    bool between = false;
    for (int frame = 1; frame <= 29; ++frame) {
      int n = counter.shown(c.to, 1.0 / 60);
      EXPECT_TRUE(c.to > c.from ? n >= last && n < c.to : n <= last && n > c.to)
          << "frame " << frame << ": " << n;
      between |= n != c.from;
      last = n;
    }
    EXPECT_TRUE(between || c.to - c.from == 1) << "it counted, it did not jump";
    EXPECT_EQ(counter.shown(c.to, 1.0 / 60), c.to) << "there after half a second";
    EXPECT_EQ(counter.shown(c.to, 1.0 / 60), c.to);
  }
  // A balance that moves again mid-count goes on from the number shown.
  CoinCounter counter;
  counter.shown(0, 0);
  for (int i = 0; i < 15; ++i) counter.shown(100, 1.0 / 60);
  int mid = counter.shown(100, 0);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 100);
  EXPECT_GE(counter.shown(130, 1.0 / 60), mid);
  for (int i = 0; i < 30; ++i) counter.shown(130, 1.0 / 60);
  EXPECT_EQ(counter.shown(130, 0), 130);
}

TEST_F(Screens, TheCoinDisplaysCountUpToTheStoredBalance) {
  prefs->set_int("coin", 200);
  prefs->set_int("tutorial7", 1);
  start_level(7);
  EXPECT_EQ(text_of("/Canvas/coin_bar/txt_coin_2"), "200");
  prefs->set_int("coin", 230);
  frames(12);
  int shown = std::stoi(text_of("/Canvas/coin_bar/txt_coin_2"));
  EXPECT_GT(shown, 200);
  EXPECT_LT(shown, 230);
  EXPECT_EQ(text_of("/Canvas/pn_shop/txt_coin"), text_of("/Canvas/coin_bar/txt_coin_2"));
  seconds(0.5);
  EXPECT_EQ(text_of("/Canvas/coin_bar/txt_coin_2"), "230");
  EXPECT_EQ(text_of("/Canvas/pn_shop/txt_coin"), "230");
}

TEST_F(Screens, ACoinLabelPopsUpFromSmallFromItsFirstFrame) {
  prefs->set_int("tutorial7", 1);
  start_level(7);
  death::CoinLabel(10, {0, 0, 0}, "bullet");
  GameObject* label = nullptr;
  world->visit([&](GameObject& o) {
    if (o.name() == "prf_coin") label = &o;
    return !label;
  });
  ASSERT_NE(label, nullptr);
  // The frame it was spawned in is drawn with it at this size.
  EXPECT_LT(label->transform().local_scale().x, 0.05f);
  float last = label->transform().local_scale().x;
  for (int i = 0; i < 15; ++i) {
    frames(1);
    float now = label->transform().local_scale().x;
    EXPECT_GE(now, last) << "frame " << i + 1;
    last = now;
  }
  EXPECT_GT(last, 0.5f) << "a quarter of a second on it is well on its way up";
  seconds(1.0);
  EXPECT_EQ(prefs->get_int("coin", 0), 10);
}

TEST_F(Screens, TheWeaponInHandStandsOutOnTheBar) {
  auto check = [&](int mode, const char* note) {
    SCOPED_TRACE(note);
    auto* bar = find("/Canvas/item")->get_component<WeaponBar>();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->buttons.size(), 4u);
    EXPECT_EQ(bar->highlighted(), bar->buttons[static_cast<std::size_t>(mode)].get());
    for (std::size_t i = 0; i < 4; ++i) {
      GameObject* b = bar->buttons[i].get();
      bool lit = static_cast<int>(i) == mode;
      EXPECT_EQ(b->find("glow")->active_self(), lit) << b->name();
      EXPECT_NEAR(b->transform().local_scale().x, lit ? WeaponBar::kScale : 1.0f, 1e-4f) << b->name();
    }
  };
  prefs->set_int("tutorial7", 1);
  start_level(7);
  check(BULLET, "at the start");
  struct Pick {
    const char* button;
    int mode;
  };
  for (Pick p :
       {Pick{"grenade", BOOM}, Pick{"tesla", TESLA}, Pick{"molotov", FIRE}, Pick{"bullet", BULLET}}) {
    click(find(std::string("/Canvas/item/") + p.button));
    seconds(0.3);
    check(p.mode, p.button);
  }
  // A weapon with nothing left is refused: the one in hand keeps its glow.
  gc().number_tesla_current = 0;
  click(find("/Canvas/item/tesla"));
  seconds(0.3);
  check(BULLET, "tesla refused");

  // The tutorial lifts the grenade onto the overlay and puts it back last on the bar.
  TearDown();
  SetUp();
  start_level(2);
  click(find("/Canvas/pn_black/grenade"));
  seconds(0.3);
  ASSERT_EQ(find("/Canvas/item")->child(3)->name(), "grenade");
  check(BOOM, "after the tutorial's hand-off");
}

TEST_F(Screens, TheHeadHintShowsOnlyWhileTheTutorialWaitsForTheShot) {
  auto hint_shown = [&] {
    GameObject* head = world->find_with_tag("Head_Zombie");
    return head && head->child(0) && head->child(0)->active_in_hierarchy();
  };
  prefs->set_int("tutorial1", 1);
  start_level(1);
  EXPECT_FALSE(hint_shown()) << "a replay of level 1 shows no hint";

  TearDown();
  SetUp();
  start_level(1);
  EXPECT_FALSE(hint_shown()) << "not while the mission hand waits";
  click(gc().gob_button_mission.get());
  seconds(0.2);
  click(gc().gob_button_mission.get());
  seconds(0.7);
  EXPECT_FALSE(hint_shown()) << "not while the weapon hand waits";
  click(find("/Canvas/pn_black/bullet"));
  seconds(0.3);
  EXPECT_TRUE(hint_shown()) << "the bullet in hand: aim at the head";
  down({2, -1});
  frames(2);
  EXPECT_FALSE(hint_shown());
  EXPECT_EQ(prefs->get_int("tutorial1", 0), 1);
}

TEST_F(Screens, TutorialHandsSayWhatToDoWithoutCoveringTheirButton) {
  struct Case {
    int level;
    const char* hand;
    const char* target;  // what the hand points at
    const char* text;
  };
  for (Case c : {Case{1, "handMission", "/Canvas/pn_black/gob_button_mission", "Tap to see your missions"},
                 Case{2, "handItem", "/Canvas/pn_black/grenade", "Tap this weapon"},
                 Case{5, "handMission", "/Canvas/pn_black/btn_upgrade", "Tap to open the shop"}}) {
    SCOPED_TRACE(c.text);
    for (const Shape& s : {kShapes[0], kShapes[1], kShapes[3]}) {
      SCOPED_TRACE(s.what);
      restart_in_window(s.w, s.h);
      start_level(c.level);
      GameObject* hand = c.hand == std::string("handItem") ? gc().handItem.get() : gc().handMission.get();
      ASSERT_TRUE(hand->active_in_hierarchy());
      GameObject* caption = hand->find("text");
      EXPECT_EQ(caption->get_component<engine::Label>()->text, c.text);
      // The line stays put while the hand taps, inside the window, off the button.
      float y0 = caption->transform().position().y, hand_y0 = hand->transform().position().y;
      bool hand_moved = false;
      for (int i = 0; i < 30; ++i) {
        frames(1);
        EXPECT_NEAR(caption->transform().position().y, y0, 1e-4f);
        hand_moved |= std::abs(hand->transform().position().y - hand_y0) > 1e-3f;
        ScreenRect r = on_screen(*caption);
        EXPECT_TRUE(r.inside(static_cast<float>(s.w), static_cast<float>(s.h)));
        EXPECT_FALSE(r.overlaps(on_screen(*find(c.target))));
      }
      EXPECT_TRUE(hand_moved) << "the hand itself taps";
    }
  }
  // The mission panel opens under the mission hand: the hand points on, without its line over the panel.
  TearDown();
  SetUp();
  start_level(1);
  GameObject* line = gc().handMission->find("text");
  ASSERT_TRUE(line->active_in_hierarchy());
  click(gc().gob_button_mission.get());
  seconds(0.6);
  ASSERT_TRUE(find("/Canvas/pn_mission")->active_self());
  EXPECT_TRUE(gc().handMission->active_in_hierarchy());
  EXPECT_FALSE(line->active_in_hierarchy());

  // In the level's shop the weapon hand points at an upgrade to buy.
  TearDown();
  SetUp();
  start_level(2);
  GameObject* hand = gc().handItem.get();
  GameObject* caption = hand->find("text");
  GameObject* shop = find("/Canvas/pn_shop");
  shop->set_active(true);
  hand->set_parent(shop, false);
  frames(1);
  EXPECT_EQ(caption->get_component<engine::Label>()->text, "Buy an upgrade");
  // The drag hint of levels 2 to 4, written as it shows.
  gc().handMove->set_active(true);
  EXPECT_EQ(gc().handMove->find("text")->get_component<engine::Label>()->text,
            "Drag to aim, release to fire");
}

}  // namespace
