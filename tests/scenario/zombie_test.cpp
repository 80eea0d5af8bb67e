/*
 * Runs the level scene frame by frame and checks what happens when zombies are hit, blasted or
 * touched, and how sound, the win panel and the rate prompt behave. The zombie cases stand a
 * zombie on its own floor far from the room, fire bullets at a chosen height, and then read blood,
 * mission counters, events and preferences. The room must be started before a zombie is spawned,
 * because the helpers work on the running world and on singletons such as the item manager and the
 * laser gun. Preferences that should shape a run are stored before the room starts. Timed checks
 * look just before and just after the expected moment, at 60 frames a second.
 */
#include <gtest/gtest.h>

#include "audio/music_manager.hpp"
#include "core/game_static.hpp"
#include "level/bullet.hpp"
#include "level/button_game.hpp"
#include "level/game_controller.hpp"
#include "missions/mission_entiti.hpp"
#include "platform/data/resources.hpp"
#include "platform/physics/box_collider_2d.hpp"
#include "platform/physics/collider_2d.hpp"
#include "platform/physics/rigidbody_2d.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/screen_point.hpp"
#include "support/level_fixture.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"
#include "zombies/body_zombie.hpp"
#include "zombies/death_steps.hpp"
#include "zombies/zombie_manager.hpp"

using namespace zorbelin;
using engine::Vec2;

namespace {

// Levels 0 to 5 each have their own damage; a level outside the table, below or above, deals
// nothing rather than being clamped to the nearest one.
TEST(ZombieDamage, BulletDamageByUpgradeLevel) {
  const std::pair<int, float> table[] = {{0, 0.3f}, {1, 0.6f}, {2, 1.0f}, {3, 1.5f}, {4, 3.0f},
                                         {5, 5.0f}, {6, 0},    {-1, 0},   {99, 0}};
  for (auto [level, taken] : table) EXPECT_FLOAT_EQ(ZombieManager::BulletDamage(level), taken) << level;
}

// A zombie far from the level, and bullets fired at it level with a chosen height.
struct ZombieRange : testing_support::LevelFixture {
  // The room's walls reach about 9 units from the origin, so nothing in it touches what happens
  // here.
  static constexpr Vec2 kAt{100, 100};
  engine::Ref<ZombieManager> zm;
  engine::Ref<BodyZombie> torso;

  // The floor is half a unit thick and centred 1.1 below the spawn point, so its top lies 0.85
  // below it. Needs a started room, and replaces the zombie that `zm` and `torso` referred to
  // before.
  void spawn_zombie(float total_blood) {
    // A zombie stands: it gets a floor to stand on, far from the level, and a moment to settle on it.
    auto& floor = engine::instantiate(engine::Prefab(engine::Resources::get().template_named("level/wall")),
                                      {kAt.x, kAt.y - 1.1f, 0}, engine::Quat{});
    floor.transform().set_local_scale({8, 0.5f, 1});
    auto& z = engine::instantiate(engine::Prefab(engine::Resources::get().template_named("zombies/zombie_1")),
                                  {kAt.x, kAt.y, 0}, engine::Quat{});
    zm = engine::Ref<ZombieManager>(z.get_component<ZombieManager>());
    // Body parts are found by their position among the template's children: 4 is the torso here
    // and 0 the head in head_y(). Reordering the children in the template would make the shots aim
    // at, and the checks read, the wrong part.
    torso = engine::Ref<BodyZombie>(z.child(4)->get_component<BodyZombie>());
    // Set before any frame runs, so that the zombie's life starts from this total; the tests count
    // current_blood down from it.
    zm->total_blood = total_blood;
    frames(20);
  }
  float head_y() { return zm->game_object().child(0)->transform().position().y; }
  // Fires one bullet from the left at height `y` and lets it play out; returns the bullet.
  engine::Ref<engine::GameObject> fire_at(float y, int bounces = 4, int frames_after = 30) {
    // The cartridge mode is static and outlives a single shot, so it is set for each bullet rather
    // than assumed.
    ItemManager::mode_cartridge = BULLET;
    Vec2 from{kAt.x - 3, y};
    // The aim guide normally supplies the bullet's path; here it is a single point, the muzzle,
    // and the direction is set by hand before the first frame.
    LaserGun::instance->lst_point_bullet = std::make_shared<std::vector<Vec2>>(std::vector<Vec2>{from});
    auto& b = engine::instantiate(ItemManager::instance->it_bullet, {from.x, from.y, 0}, engine::Quat{});
    b.get_component<Bullet>()->_direction = {1, 0};
    engine::Ref<engine::GameObject> ref(b);
    frames(1);
    // Given only after the launch frame, so that nothing the bullet sets up in that frame replaces
    // it. The bullet starts 3 units short of the zombie and must still exist at this point.
    b.get_component<Bullet>()->number_life = bounces;
    // With `frames_after` at 0 only the launch frame has run, and the caller steps the flight
    // itself to catch the exact frame of the hit.
    frames(frames_after);
    return ref;
  }
  int kills_paying(int amount) {
    int n = 0;
    for (auto& e : world->events().events())
      if (e["type"] == "kill" && e["reward"] == amount) ++n;
    return n;
  }
};

// The store is fresh, so damage is that of level 0: 1 - 3 x 0.3 = 0.1 leaves the zombie alive, and
// the fourth hit brings it to -0.2.
TEST_F(ZombieRange, ThreeBodyHitsLeaveATenthAndTheFourthKillsForTen) {
  start_room();
  spawn_zombie(1);
  float body_y = torso->transform().position().y;
  for (int i = 0; i < 3; ++i) fire_at(body_y);
  EXPECT_NEAR(zm->current_blood, 0.1f, 1e-4);
  EXPECT_FALSE(zm->isDie);
  fire_at(body_y);
  EXPECT_TRUE(zm->isDie);
  EXPECT_EQ(kills_paying(GameStatic::reward_die), 1);
  EXPECT_EQ(MissionEntiti::instance->deaths_headshot, 0);
}

// A hit at head height costs the bullet's 0.3 plus 5, so 5 blood ends at -0.3: blood is not
// clamped at zero. The same 0.3 on the body would have left 4.7.
TEST_F(ZombieRange, HeadHeightHitTakesFiveMoreCountsAndPaysThirty) {
  start_room();
  spawn_zombie(5);
  fire_at(head_y() - 0.02f);
  EXPECT_TRUE(zm->isDie);
  EXPECT_NEAR(zm->current_blood, 5 - 5.3f, 1e-4);
  EXPECT_EQ(MissionEntiti::instance->deaths_headshot, 1);
  EXPECT_EQ(kills_paying(GameStatic::reward_headshot), 1);
}

// The mark is spawned tilted (-90 degrees about x) so that its sparks fly up; its picture must still
// face the player, not be turned edge-on.
TEST_F(ZombieRange, TheHeadshotMarkFacesThePlayer) {
  start_room();
  spawn_zombie(5);
  fire_at(head_y() - 0.02f, 4, 16);
  engine::GameObject* mark = world->find_by_name("eff_headshot");
  ASSERT_NE(mark, nullptr);
  auto* sprite = mark->get_component<engine::SpriteRenderer>();
  engine::Bounds2 b = sprite->bounds();
  // A picture turned edge-on has bounds that shrink to almost nothing along one axis, whatever its
  // own size. Half the local size on both axes leaves room for scaling effects but not for that.
  EXPECT_GT(b.max.y - b.min.y, 0.5f * sprite->local_size().y);
  EXPECT_GT(b.max.x - b.min.x, 0.5f * sprite->local_size().x);
}

// Upgrade level 1 deals 0.6, so each head hit takes 5.6 and 20 - 2 x 5.6 = 8.8. The headshot
// counter rises per hit, not per kill: it reads 2 while the zombie still lives.
TEST_F(ZombieRange, TwoHeadHitsAtDamageOneOnTwentyLeaveEightPointEight) {
  prefs->set_int("Damage", 1);
  start_room();
  spawn_zombie(20);
  fire_at(head_y() - 0.02f);
  fire_at(head_y() - 0.02f);
  EXPECT_NEAR(zm->current_blood, 8.8f, 1e-4);
  EXPECT_FALSE(zm->isDie);
  EXPECT_EQ(MissionEntiti::instance->deaths_headshot, 2);
  EXPECT_TRUE(zm->isHeadshot);
}

TEST_F(ZombieRange, SpentBulletDiesOnTheZombieABouncingOneFliesOn) {
  start_room();
  // Enough blood to outlast both shots, so each bullet meets a living zombie.
  spawn_zombie(50);
  float body_y = torso->transform().position().y;
  auto spent = fire_at(body_y, 0, 20);
  EXPECT_FALSE(spent) << "no bounces left: destroyed on the zombie";
  auto bouncing = fire_at(body_y, 2, 20);
  ASSERT_TRUE(bouncing) << "flies on";
  EXPECT_EQ(bouncing->get_component<Bullet>()->number_life, 1);
  EXPECT_LT(bouncing->get_component<engine::Rigidbody2D>()->velocity().x, 0) << "sent back off the zombie";
}

// 0.2 blood is less than one body hit of 0.3, so a single bullet kills. Frames are then stepped
// one by one until the death, which makes it the zero point of the times below.
TEST_F(ZombieRange, ZombieDieUntagsTriggersFreezesAndRemovesOnTime) {
  start_room();
  spawn_zombie(0.2f);
  float body_y = torso->transform().position().y;
  engine::Ref<engine::GameObject> z(zm->game_object());
  fire_at(body_y, 4, 0);
  for (int i = 0; i < 30 && !zm->isDie; ++i) frames(1);
  ASSERT_TRUE(zm->isDie);
  EXPECT_EQ(z->tag(), "Untagged") << "untagged at once";
  auto* box = torso->box2d.get();
  EXPECT_FALSE(box->is_trigger());
  seconds(0.1);
  EXPECT_TRUE(box->is_trigger());
  // 2.05 s after the death the body is still free; the next check, at 2.15 s, finds it frozen but
  // present, and the one at 2.25 s finds it gone.
  seconds(1.95);
  EXPECT_NE(torso->rigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);
  seconds(0.1);
  EXPECT_EQ(torso->rigidbody->constraints(), engine::RigidbodyConstraints::FreezeAll);
  EXPECT_TRUE(z);
  seconds(0.1);
  EXPECT_FALSE(z) << "gone at 2.2 s";
}

TEST_F(ZombieRange, BlastOnAZombieAlreadyDeadNeitherCountsNorDecrements) {
  start_room();
  spawn_zombie(0.2f);
  fire_at(torso->transform().position().y, 4, 0);
  for (int i = 0; i < 30 && !zm->isDie; ++i) frames(1);
  ASSERT_TRUE(zm->isDie);
  engine::instantiate(ItemManager::instance->explosion_bom, zm->transform().position(), engine::Quat{});
  // Read after the kill, so the comparison covers only what the blast does. The 1.6 s that follow
  // end before the body is removed at 2.2 s, so the blast has a dead zombie to touch throughout.
  int before = GameController::numberZombieCurrent;
  seconds(1.6);
  EXPECT_EQ(MissionEntiti::instance->deaths_grenades, 0);
  EXPECT_GE(GameController::numberZombieCurrent, before - 0) << "no decrement of its own";
}

// Three payments fall due in the same moment and must add up: 5 + 3 x 10 = 35. If each label
// remembered the balance from its kill and wrote it back a second later, the result would be 15.
TEST_F(ZombieRange, CoinsLandOneSecondAfterTheKillThreeAtOnceAddThirty) {
  start_room();
  prefs->set_int("coin", 5);
  for (int i = 0; i < 3; ++i) death::CoinLabel(GameStatic::reward_die, {kAt.x + i, kAt.y, 0}, "bullet");
  seconds(0.95);
  EXPECT_EQ(prefs->get_int("coin", 0), 5);
  seconds(0.1);
  EXPECT_EQ(prefs->get_int("coin", 0), 35);
  EXPECT_EQ(count_events("coin"), 3);
}

}  // namespace

namespace {

using WinAndSound = testing_support::LevelFixture;

// The stored highest open level before and after winning level 99: winning the highest one opens
// 100, while 120 stays as it is instead of being lowered.
struct WinCase {
  int unlock_before;
  int unlock_after;
};

TEST_F(WinAndSound, WinShowsThePanelPaysAndOpensTheNextLevelOnlyFromTheHighest) {
  for (WinCase c : {WinCase{99, 100}, WinCase{120, 120}}) {
    SCOPED_TRACE("level_unlock " + std::to_string(c.unlock_before));
    // The framework has already set the fixture up once, so each case takes it down first and
    // starts on an empty store and a new world.
    TearDown();
    SetUp();
    prefs->set_int("level_unlock", c.unlock_before);
    prefs->set_int("mission_2_99", 1);
    start_room();
    int coins = prefs->get_int("coin", 0);
    // The room holds a single target, so killing it wins the level.
    engine::GameObject* z = world->find_with_tag("Zombie_1");
    ASSERT_NE(z, nullptr);
    engine::instantiate(ItemManager::instance->explosion_bom, z->transform().position(), engine::Quat{});
    // The panel is due 2 s after the blast: still closed at 1.95 s, open at 2.05 s.
    seconds(1.5 + 0.45);
    EXPECT_FALSE(find("/Canvas/pn_win")->active_self()) << "not before half a second after the death";
    seconds(0.1);
    EXPECT_TRUE(find("/Canvas/pn_win")->active_self());
    EXPECT_EQ(count_events("sound", "name", "Win"), 1);
    EXPECT_EQ(GameController::mode_gameplay, PAUSE);
    EXPECT_EQ(prefs->get_int("star99", 0), 2) << "one for the win, one for the mission done";
    EXPECT_EQ(prefs->get_int("level_unlock", 0), c.unlock_after);
    EXPECT_EQ(count_events("service", "event", "Level_" + std::to_string(c.unlock_before)), 1)
        << "the analytics event carries the value read before it was raised";
    // Two stars: 2 x 0.5 + 0.4 + five win pieces x 0.1 = 1.9 s until the payment.
    seconds(1.8);
    EXPECT_EQ(prefs->get_int("coin", 0), coins + GameStatic::reward_die) << "only the kill coin so far";
    // The payment is due 1.9 s after the panel, about 3.9 s after the blast. The balance is read
    // at 3.85 s and again at 4.05 s, on either side of it.
    seconds(0.2);
    EXPECT_EQ(prefs->get_int("coin", 0), coins + GameStatic::reward_die + GameStatic::reward_win);
    EXPECT_EQ(find("/Canvas/pn_win/txt_reward_win")->get_component<engine::Label>()->text, "Spoil: 300");
  }
}

TEST_F(WinAndSound, SoundComesBackOnAtEveryStartMusicKeepsItsSwitch) {
  prefs->set_int("sound", 0);
  prefs->set_int("music", 0);
  start_room();
  // The default of -1 tells a missing key apart from a stored 0.
  EXPECT_EQ(prefs->get_int("sound", -1), 1) << "every run begins with effects on";
  EXPECT_EQ(prefs->get_int("music", -1), 0);
  auto* music = MusicManager::instance.get();
  ASSERT_NE(music, nullptr);
  EXPECT_EQ(find("/Canvas/img_mussic")->get_component<engine::Image>()->sprite, music->spr_mussic_off);
  EXPECT_EQ(find("/Canvas/img_sound")->get_component<engine::Image>()->sprite.path(), "ui/icon_sound_on.svg");
}

}  // namespace

namespace {

// Something tagged as a level object touches the torso: how the zombie dies, and what it counts.
struct TouchCase {
  const char* tag;
  bool trigger;
  bool moving;  // the object moves into the zombie (a falling box) rather than appearing on it
  // The cause expected in the kill event; null means the touch must not kill.
  const char* cause;
  int tesla, electricity, grenades, gear;
};

TEST_F(ZombieRange, EachTagThatTouchesTheTorsoKillsItsOwnWay) {
  // A gear kill raises the grenade counter as well as its own, whether the gear is solid or a
  // trigger.
  const TouchCase cases[] = {
      {"IronBox", false, true, "crush", 0, 0, 0, 0},
      {"Gear", false, false, "gear", 0, 0, 1, 1},
      {"Gear", true, false, "gear", 0, 0, 1, 1},
      {"Trigger_Tesla", true, false, "tesla", 1, 0, 0, 0},
      {"Electricity", true, false, "electricity", 0, 1, 0, 0},
      {"Explosion_Bom", true, false, "blast", 0, 0, 1, 0},
      {"iron_box", false, true, nullptr, 0, 0, 0, 0},  // a tag differing in case means nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + (c.trigger ? " trigger" : " solid"));
    TearDown();
    SetUp();
    start_room();
    spawn_zombie(1);
    engine::Ref<engine::GameObject> z(zm->game_object());
    auto& thing = world->create("thing");
    thing.set_tag(c.tag);
    engine::Vec3 torso_at = torso->transform().position();
    // A falling box starts two units above the torso and arrives under gravity; the others appear
    // on the torso and, without gravity, stay there.
    thing.transform().set_position(c.moving ? torso_at + engine::Vec3{0, 2, 0} : torso_at);
    auto& body = thing.add_component<engine::Rigidbody2D>();
    body.set_gravity_scale(c.moving ? 1 : 0);
    auto& box = thing.add_component<engine::BoxCollider2D>();
    box.set_size({0.5f, 0.5f});
    box.set_trigger(c.trigger);
    // Long enough for the fall and for the death routine to remove the body.
    seconds(3);
    if (!c.cause) {
      EXPECT_FALSE(zm && zm->isDie);
      EXPECT_EQ(count_events("kill"), 0);
      continue;
    }
    EXPECT_GE(count_events("kill", "cause", c.cause), 1);
    EXPECT_FALSE(z) << "the zombie is gone after its routine";
    auto& me = *MissionEntiti::instance;
    EXPECT_EQ(me.deaths_tesla, c.tesla);
    EXPECT_EQ(me.deaths_electricity, c.electricity);
    EXPECT_EQ(me.deaths_grenades, c.grenades);
    EXPECT_EQ(me.deaths_gear, c.gear);
  }
}

TEST_F(ZombieRange, APlankStopsOnTheZombieAndAMolotovBreaksOnIt) {
  start_room();
  spawn_zombie(1);
  auto& plank = world->create("plank");
  plank.set_tag("Wood");
  plank.transform().set_position(torso->transform().position() + engine::Vec3{-1, 0, 0});
  auto& pb = plank.add_component<engine::Rigidbody2D>();
  pb.set_gravity_scale(0);
  // A trigger is not pushed back by the physics, so the plank can only stop if the game code stops
  // it. At 5 units a second it would otherwise travel 2.5 units, well past the zombie one unit
  // away.
  plank.add_component<engine::BoxCollider2D>().set_trigger(true);
  pb.set_velocity({5, 0});
  seconds(0.5);
  EXPECT_LT(pb.velocity().length(), 1e-3) << "stopped on the zombie";
  EXPECT_FALSE(zm->isDie);

  ItemManager::mode_cartridge = FIRE;
  auto& molotov =
      engine::instantiate(ItemManager::instance->it_fire,
                          torso->transform().position() + engine::Vec3{0, 1.2f, 0}, engine::Quat{});
  engine::Ref<engine::GameObject> m(molotov);
  seconds(1);
  EXPECT_FALSE(m) << "broken on the torso";
  EXPECT_EQ(count_events("sound", "name", "MolotovExplosion"), 1);
}

}  // namespace

namespace {

TEST_F(WinAndSound, SwitchesToggleInTheirOrder) {
  start_room();
  // Press and release go into separate frames, so the button sees a full click.
  auto click = [&](const char* path) {
    auto p = engine::screen_point_of(*find(path));
    input().queue({engine::PointerEvent::Kind::Down, *p});
    frames(1);
    input().queue({engine::PointerEvent::Kind::Up, *p});
    frames(1);
  };
  // Clicks are counted from the event log, so they can be checked although audio output is
  // disabled. The three toggles build on each other: sound must be back on before the music switch
  // can be heard.
  int clicks = count_events("sound", "name", "Button");
  click("/Canvas/img_sound");
  EXPECT_EQ(prefs->get_int("sound", -1), 0);
  EXPECT_EQ(count_events("sound", "name", "Button"), clicks) << "turning sound off: no click heard";
  click("/Canvas/img_sound");
  EXPECT_EQ(prefs->get_int("sound", -1), 1);
  EXPECT_EQ(count_events("sound", "name", "Button"), clicks + 1) << "turning it on: the click is heard";
  click("/Canvas/img_mussic");
  EXPECT_EQ(prefs->get_int("music", -1), 0);
  EXPECT_EQ(count_events("sound", "name", "Button"), clicks + 2) << "the click comes before the music stops";
  EXPECT_EQ(find("/Canvas/img_mussic")->get_component<engine::Image>()->sprite.path(),
            "ui/icon_music_off.svg");
}

}  // namespace

namespace {

TEST_F(WinAndSound, WinPanelButtonsLeaveThroughTheGate) {
  start_room();
  ButtonGame* buttons = find("/GameController")->get_component<ButtonGame>();
  ASSERT_NE(buttons, nullptr);
  // Replay rebuilds the scene on the next frame, so `buttons` must not be used after it; the
  // component is looked up again for the next press.
  buttons->ButtonReplay();
  frames(1);
  EXPECT_EQ(world->scene_name(), "Game");
  EXPECT_EQ(LevelController::levelCurrent, 99) << "the same level again";
  EXPECT_EQ(count_events("scene", "name", "Game"), 2) << "the level scene was built again";
  // Level 99 lies past the last level that can be opened: "next" goes back to the menu.
  find("/GameController")->get_component<ButtonGame>()->ButtonNext();
  frames(1);
  EXPECT_EQ(world->scene_name(), "Level");
  EXPECT_EQ(LevelController::levelCurrent, 99);
}

}  // namespace

namespace {

// The rate prompt that a win opens: each of its buttons closes it; rate and never stop it for good,
// and only rate opens the store page.
TEST_F(WinAndSound, TheRatePromptsButtonsCloseItAndRateOrNeverEndIt) {
  // `show_rate_after` is the stored value expected after the click: -1 ends the prompt, while
  // "later" leaves the 2 it started with.
  struct Case {
    const char* button;
    int show_rate_after;
    int links;
  };
  for (Case c : {Case{"btn_rate", -1, 1}, Case{"btn_later", 2, 0}, Case{"btn_never", -1, 0}}) {
    SCOPED_TRACE(c.button);
    TearDown();
    SetUp();
    prefs->set_int("showRate", 2);
    start_room();
    engine::GameObject* panel = find("/Canvas/panelRate");
    panel->set_active(true);
    frames(1);
    auto p = engine::screen_point_of(*find(std::string("/Canvas/panelRate/") + c.button));
    ASSERT_TRUE(p);
    input().queue({engine::PointerEvent::Kind::Down, *p});
    frames(1);
    input().queue({engine::PointerEvent::Kind::Up, *p});
    frames(2);
    EXPECT_FALSE(panel->active_self());
    // The default of 0 matches no expected value, so a key that had vanished would fail the check.
    EXPECT_EQ(prefs->get_int("showRate", 0), c.show_rate_after);
    EXPECT_EQ(count_events("service", "name", "link"), c.links);
  }
}

}  // namespace
