/*
 * Runs one attempt at a level, from spawning it to the win or lose panel. on_start loads the level
 * and hands out ammunition; on_frame then refreshes the displays, checks for a loss and, while
 * play is on, turns a pointer release into a shot through ReadPointer and Fire. Delayed steps run
 * as routines, several of which check the state again after their wait. Frame code and routines
 * meet in static flags: mode_gameplay gates the pointer, isEndGame marks the attempt as over, and
 * the two mission flags tell the panel's routine what to pay.
 */
#include "level/game_controller.hpp"

#include <cstdlib>
#include <vector>
#include "audio/music_manager.hpp"
#include "audio/sound_manager.hpp"
#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/visibility.hpp"
#include "core/vocabulary.hpp"
#include "level/backdrop.hpp"
#include "level/bullet.hpp"
#include "level/button_game.hpp"
#include "level/end_game.hpp"
#include "level/player.hpp"
#include "level/show_me.hpp"
#include "menus/home_controller.hpp"
#include "menus/level_controller.hpp"
#include "menus/menu_rate.hpp"
#include "missions/mission_entiti.hpp"

#include "platform/data/data_error.hpp"
#include "platform/data/resources.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/render/sprite_renderer.hpp"
#include "platform/services/services.hpp"
#include "platform/time/tween.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/label.hpp"
#include "platform/ui/notice.hpp"
#include "services/ads_manager.hpp"
#include "services/analytics_manager.hpp"
#include "weapons/item_manager.hpp"
#include "weapons/laser_gun.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Ref;
using engine::Vec3;

// Binds names to members so that their values can come from data. The members left out get theirs
// in code: SpawnLevel sets level, ReadPointer sets head, and on_start sets openTutorial and the
// four ammunition counts.
ZB_REGISTER(GameController) {
  f.field("canvas", &GameController::canvas);
  f.field("crosshair", &GameController::crosshair);
  f.field("pn_pause", &GameController::pn_pause);
  f.field("pn_win", &GameController::pn_win);
  f.field("pn_lose", &GameController::pn_lose);
  f.field("pn_mission", &GameController::pn_mission);
  f.field("pn_shop", &GameController::pn_shop);
  f.field("txt_level", &GameController::txt_level);
  f.field("txt_mission_1", &GameController::txt_mission_1);
  f.field("txt_mission_2", &GameController::txt_mission_2);
  f.field("txt_number_bullet", &GameController::txt_number_bullet);
  f.field("txt_number_grenades", &GameController::txt_number_grenades);
  f.field("txt_number_molotov", &GameController::txt_number_molotov);
  f.field("txt_number_tesla", &GameController::txt_number_tesla);
  f.field("gob_button_mission", &GameController::gob_button_mission);
  f.field("star_yelow_1", &GameController::star_yelow_1);
  f.field("star_yelow_2", &GameController::star_yelow_2);
  f.field("item", &GameController::item);
  f.field("pn_black", &GameController::pn_black);
  f.field("handMission", &GameController::handMission);
  f.field("handItem", &GameController::handItem);
  f.field("handMove", &GameController::handMove);
  f.field("txt_coin", &GameController::txt_coin);
  f.field("eff_die_black", &GameController::eff_die_black);
  f.field("eff_destroy_wood", &GameController::eff_destroy_wood);
  f.field("eff_destroy_brick", &GameController::eff_destroy_brick);
  f.field("eff_wood_tesla", &GameController::eff_wood_tesla);
  f.field("eff_destroy_glass", &GameController::eff_destroy_glass);
  f.field("eff_destroy_glass_hor", &GameController::eff_destroy_glass_hor);
  f.field("img_mussic", &GameController::img_mussic);
  f.field("img_sound", &GameController::img_sound);
  f.field("txt_coin_2", &GameController::txt_coin_2);
  f.field("txt_coin_mission_1", &GameController::txt_coin_mission_1);
  f.field("txt_coin_mission_2", &GameController::txt_coin_mission_2);
  f.field("prf_coin", &GameController::prf_coin);
  f.field("txt_outofbullet", &GameController::txt_outofbullet);
  f.field("pn_showAds", &GameController::pn_showAds);
  f.field("cantLoadAds", &GameController::cantLoadAds);
  f.field("mainCam", &GameController::mainCam);
  f.field("background", &GameController::background);
  f.field("btn_upgrade", &GameController::btn_upgrade);
  f.field("pn_black_shop", &GameController::pn_black_shop);
  f.field("btn_shop_1", &GameController::btn_shop_1);
  f.field("btn_shop_2", &GameController::btn_shop_2);
  f.field("btn_shop_win", &GameController::btn_shop_win);
  f.field("btn_shop_lose", &GameController::btn_shop_lose);
  f.field("layermask_bullet", &GameController::layermask_bullet);
  f.field("layermask_tesla", &GameController::layermask_tesla);
}

namespace {

// Ignores an empty reference, so callers need not check whether the scene has the label.
void set_text(const Ref<engine::Label>& l, std::string text) {
  if (l) l->text = std::move(text);
}

}  // namespace

// Publishes this controller, then hides shop buttons according to progress. With level 3 as the
// highest unlocked and level 5's tutorial key unset, all four are hidden; with level 5 unlocked,
// only btn_shop_1 is. Past level 5, or once that key is set, none are hidden here.
void GameController::on_created() {
  instance = Ref<GameController>(*this);
  int unlock = Prefs::get(GameStatic::str_level_unlock, 1);
  if (unlock > 5) return;
  if (Prefs::get(keys::tutorial(5), 0) != 0) return;
  set_shown(btn_shop_1, false);
  if (unlock > 4) return;
  set_shown(btn_shop_2, false);
  set_shown(btn_shop_win, false);
  set_shown(btn_shop_lose, false);
}

// If the level can't be spawned, this stops right after SpawnLevel, which has already asked for
// the menu scene, and the ammunition counts stay at zero.
void GameController::on_start() {
  const int N = LevelController::levelCurrent;
  // 1. switches and banner
  if (SoundManager* sm = SoundManager::_instance.get()) sm->CheckSound();
  AdsManager::hideBanner();
  if (MusicManager* mm = MusicManager::instance.get()) mm->CheckMusic();
  // 2. the level's tutorial key, read and written back so that it exists from now on
  openTutorial = Prefs::get(keys::tutorial(N), 0);
  Prefs::set(keys::tutorial(N), openTutorial);
  // 3.
  isEndGame = false;
  // These flags are static and outlive the controller, so each attempt has to clear them. An
  // isEndGame left over from the last one would keep CheckFailed from declaring a loss and
  // ChangStatus from turning play on.
  isShowMissionComplete_1 = false;
  isShowMissionComplete_2 = false;
  // 4.
  set_shown(crosshair, false);
  // 5. the level itself
  level_current = N;
  SetBackdrop(N);
  GameObject* copy = SpawnLevel(N);
  if (!copy) return;
  start_routine(SetParentGob(Ref<GameObject>(*copy)));
  // 6.
  set_text(txt_level, "Level: " + std::to_string(N));
  // 7.
  GameStatic::ApplyUpgrades();
  // 8. the frame-rate target is the engine's own 60 fps
  ItemManager::mode_cartridge = BULLET;
  // 9.
  if (N >= 6) SetStandardCounts();
  // Levels 1 to 5 open paused while their tutorial key is still 0. Levels 1 to 4 then offer a
  // single weapon: level 3 gives 5 molotovs and nothing else. With the key set, the last branch
  // gives the standard counts, as from level 6 on.
  if (N >= 1 && N <= 5 && openTutorial == 0) {
    mode_gameplay = PAUSE;
    switch (N) {
      case 1:
        number_bullet_current = 5, number_grenades_current = 0, number_molotov_current = 0,
        number_tesla_current = 0;
        set_shown(pn_black, true);
        set_shown(handMission, true);
        if (gob_button_mission && pn_black) {
          // The index has to be read before the move to the overlay, because a new parent gives
          // the button a new place. SetupTutorial uses it to put the button back.
          mission_button_index_ = gob_button_mission->sibling_index();
          gob_button_mission->set_parent(pn_black.get(), true);
        }
        break;
      case 2:
      case 3:
      case 4:
        number_bullet_current = 0;
        number_grenades_current = N == 2 ? 5 : 0;
        number_molotov_current = N == 3 ? 5 : 0;
        number_tesla_current = N == 4 ? 5 : 0;
        // Level N points at child N - 1 of the weapon bar, so level 2 shows the second button.
        WeaponBarPointerStep(N - 1);
        break;
      case 5:
        // The counts come straight from their own keys here, with 4, 2, 1 and 1 as fallbacks, and
        // the game stays paused, unlike in SetStandardCounts.
        number_bullet_current = Prefs::get(GameStatic::str_number_bullet, 4);
        number_grenades_current = Prefs::get(GameStatic::str_number_grenades, 2);
        number_molotov_current = Prefs::get(GameStatic::str_number_molotov, 1);
        number_tesla_current = Prefs::get(GameStatic::str_number_tesla, 1);
        set_shown(pn_black, true);
        set_shown(handMission, true);
        if (handMission && btn_upgrade) {
          // The hand goes under the upgrade button before the button goes onto the overlay, so it
          // is carried along.
          handMission->set_parent(&btn_upgrade->game_object(), true);
          handMission->transform().set_position(btn_upgrade->transform().position());
        }
        if (btn_upgrade && pn_black) btn_upgrade->game_object().set_parent(pn_black.get(), true);
        break;
    }
  } else if (N >= 1 && N <= 5) {
    SetStandardCounts();
  }
  // 10.
  isPressButton = false;
  WriteCounters();
}

// A missing resource and one that raises DataError, while being read or while being spawned, end
// the same way but with different notices. Other exceptions are not caught here.
GameObject* GameController::SpawnLevel(int N) {
  const std::string path = level_resource(N);
  std::string message;
  if (!engine::Resources::get().resource_exists(path)) {
    world().log().write("level " + std::to_string(N) + " is not built yet (no resource \"" + path +
                        "\"): back to the level select");
    message = "Level " + std::to_string(N) + " is coming soon!";
  } else {
    try {
      level = engine::Prefab(engine::Resources::get().resource(path));
      return &engine::instantiate(level, nullptr);
    } catch (const engine::DataError& e) {
      world().log().write("level " + std::to_string(N) +
                          " did not load, back to the level select: " + e.what());
      message = "Level " + std::to_string(N) + " could not be loaded.";
    }
  }
  // Nothing of the attempt is saved yet, so the progress stays as the last win left it.
  mode_gameplay = PAUSE;
  // on_start leaves all counts at zero on this path, which CheckFailed takes for spent ammunition.
  // The end flag keeps it from opening the lose panel.
  isEndGame = true;
  HomeController::hidePnLevel = true;
  engine::Notice::show(world(), message);
  world().load_scene(std::string(scenes::Menu));
  return nullptr;
}

// A problem with the picture is only logged. The sprite is still set from what BackdropFor
// returned, and the level goes on.
void GameController::SetBackdrop(int N) {
  Backdrop b = BackdropFor(engine::Resources::get().root(), N);
  if (!b.problem.empty()) world().log().write(b.problem);
  // The renderer keeps its size, so the scaler's fit holds for every chapter's picture.
  if (background) background->sprite = engine::Sprite(b.sprite);
}

// Moves child k of the weapon bar onto the overlay with the hand at it. It relies on the bar's
// original order, since lifting one button out shifts the indices of those after it.
void GameController::WeaponBarPointerStep(int k) {
  set_shown(pn_black, true);
  set_shown(handItem, true);
  GameObject* button = item ? item->child(static_cast<std::size_t>(k)) : nullptr;
  if (!button || !handItem) return;
  // Parenting the hand first makes it travel with the button to the overlay. Only its x is taken
  // from the button; it keeps its own height.
  handItem->set_parent(button, true);
  Vec3 hp = handItem->transform().position();
  handItem->transform().set_position({button->transform().position().x, hp.y, 0});
  if (pn_black) button->set_parent(pn_black.get(), true);
}

// Each count is the upgrade level plus a base: two bullet upgrades give 2 + 4 = 6 bullets. This
// also switches play on, so it must not be called while a tutorial step should hold the game.
void GameController::SetStandardCounts() {
  number_bullet_current = Prefs::get(keys::upgrade_level(GameStatic::str_number_bullet), 0) + 4;
  number_grenades_current = Prefs::get(keys::upgrade_level(GameStatic::str_number_grenades), 0) + 2;
  number_molotov_current = Prefs::get(keys::upgrade_level(GameStatic::str_number_molotov), 0) + 1;
  number_tesla_current = Prefs::get(keys::upgrade_level(GameStatic::str_number_tesla), 0) + 1;
  mode_gameplay = PLAY;
}

void GameController::WriteCounters() {
  set_text(txt_number_bullet, std::to_string(number_bullet_current));
  set_text(txt_number_grenades, std::to_string(number_grenades_current));
  set_text(txt_number_molotov, std::to_string(number_molotov_current));
  set_text(txt_number_tesla, std::to_string(number_tesla_current));
}

int GameController::CountZombies() const {
  return static_cast<int>(world().find_all_with_tag(tags::Zombie_1).size());
}

void GameController::on_frame() {
  if (engine::Input::of(world()).key("back"))
    if (ButtonGame* buttons = game_object().get_component<ButtonGame>()) buttons->BackKey();
  // 1. the displays follow the saved balance every frame, counting their way to a new one
  const int coins =
      coins_shown_.shown(Prefs::get(GameStatic::str_coin, 0), world().clock().unscaled_delta_time());
  // Both labels get the same value, and the unscaled time lets it go on counting even when game
  // time is slowed or stopped.
  set_text(txt_coin_2, std::to_string(coins));
  set_text(txt_coin, std::to_string(coins));
  // 2.
  start_routine(CheckFailed());
  // 3. (not while an advert covers the screen: its taps are its own)
  if (mode_gameplay == PLAY && !engine::Services::game_hidden() && !ReadPointer()) return;
  // 4.
  WriteCounters();
}

// Holding the pointer aims and releasing it fires.
bool GameController::ReadPointer() {
  engine::Input& input = engine::Input::of(world());
  if (input.held()) {
    set_shown(crosshair, true);
    if (ItemManager* im = ItemManager::instance.get()) im->ApplyAimingPose();
    const int N = LevelController::levelCurrent;
    if (N == 1) {
      GameObject* h = world().find_with_tag(tags::Head_Zombie);
      head = Ref<GameObject>(h);
      if (h && h->child(0)) h->child(0)->set_active(false);
      // The key is saved as soon as the player aims, before any shot, so starting level 1 again
      // gives the standard counts and no tutorial.
      Prefs::set(keys::tutorial(1), 1);
    } else if (N >= 2 && N <= 4) {
      set_shown(handMove, false);
      Prefs::set(keys::tutorial(N), 1);
    }
  }
  if (input.released()) {
    // With the flag set, the release belongs to a button: it clears the flag instead of firing,
    // and the next release shoots as usual.
    if (isPressButton) {
      isPressButton = false;
      return false;
    }
    Fire();
  }
  return true;
}

// Shows the message until hideOutofbullet takes it away a second later. The event goes out even
// when the scene has no label for the text.
void GameController::Refuse(const char* message) {
  ZB_SOUND(HetDan);
  if (txt_outofbullet) {
    txt_outofbullet->text = message;
    txt_outofbullet->game_object().set_active(true);
  }
  world().emit("message", engine::Json{{"text", message}});
  start_routine(hideOutofbullet());
}

// Spends one round of the selected weapon. Whatever can refuse the shot comes before the
// projectile is created, so a missing player or crosshair, an unknown mode or an empty count costs
// no ammunition and adds nothing to the mission statistics.
void GameController::Fire() {
  Player* player = Player::instance.get();
  ItemManager* im = ItemManager::instance.get();
  if (!player || !im || !crosshair) return;
  const int mode = ItemManager::mode_cartridge;
  // Holding the counter by address lets the check and the decrement further down work on the same
  // weapon without another switch.
  int* counter = nullptr;
  const char* message = nullptr;
  const char* weapon = nullptr;
  switch (mode) {
    case BULLET:
      counter = &number_bullet_current, message = "Out of bullet.", weapon = "BULLET";
      break;
    case BOOM:
      counter = &number_grenades_current, message = "Out of grenades.", weapon = "BOOM";
      break;
    case FIRE:
      counter = &number_molotov_current, message = "Out of molotov.", weapon = "FIRE";
      break;
    case TESLA:
      counter = &number_tesla_current, message = "Out of tesla.", weapon = "TESLA";
      break;
    default:
      return;
  }
  if (*counter < 1) {
    Refuse(message);
    return;
  }
  switch (mode) {
    case BULLET:
      ZB_SOUND(Bullet);
      break;
    case BOOM:
      ZB_SOUND(NemBoom);
      break;
    case FIRE:
      ZB_SOUND(NemMolotov);
      break;
    case TESLA:
      ZB_SOUND(Tesla);
      break;
  }
  // Bullets and tesla shots leave from an arm towards the crosshair. Grenades and molotovs start
  // at the player's arrow and are given no direction here.
  const bool straight = mode == BULLET || mode == TESLA;
  // The firing arm is chosen against the head, the pose against the body: the two can differ.
  GameObject* arm = nullptr;
  if (straight) {
    // A crosshair at x 2 with the head at x 1 picks arm_left. One at exactly the head's x, or a
    // player without a head, picks arm_right.
    bool right_of_head =
        player->head && crosshair->transform().position().x > player->head->transform().position().x;
    arm = (right_of_head ? player->arm_left : player->arm_right).get();
  }
  Vec3 at;
  if (straight) {
    // The shot starts at the arm's first child, or at the controller's own position if there is no
    // such child.
    GameObject* muzzle = arm ? arm->child(0) : nullptr;
    at = muzzle ? muzzle->transform().position() : transform().position();
  } else {
    at = player->arrow ? player->arrow->transform().position() : transform().position();
  }
  GameObject& shot = engine::instantiate(im->projectile(mode), at, transform().rotation());
  if (straight) {
    if (Bullet* b = shot.get_component<Bullet>()) {
      // The direction runs from the arm, not from the muzzle, and is not normalised: from an arm
      // at (1, 1) to a crosshair at (4, 5) it is (3, 4).
      Vec3 d = crosshair->transform().position() - (arm ? arm->transform().position() : at);
      b->_direction = {d.x, d.y};
    }
    if (LaserGun* lg = LaserGun::instance.get()) lg->SetLaserRenderersEnabled(false);
  } else {
    // The arrow can be hidden only now, after its position has served as the starting point.
    set_shown(player->arrow, false);
  }
  --*counter;
  if (MissionEntiti* me = MissionEntiti::instance.get()) {
    switch (mode) {
      case BULLET:
        ++me->number_use_bullets;
        break;
      case BOOM:
        ++me->number_use_grenades;
        break;
      case FIRE:
        ++me->number_use_molotov;
        break;
      case TESLA:
        ++me->number_use_tesla;
        break;
    }
  }
  world().emit("fire", engine::Json{{"weapon", weapon}});
  WriteCounters();
}

// May be called more than once for the same win, as win_shown_ lets a single LoadWin through to
// the unlocking.
void GameController::ShowWin() {
  start_routine(LoadWin());
}

// Opens no panel, unlike the overload without a parameter: after t seconds it refreshes the zombie
// count and logs it.
engine::Routine GameController::ShowWin(float t) {
  co_await engine::wait(t);
  numberZombieCurrent = CountZombies();
  world().log().write(std::to_string(numberZombieCurrent));
}

// Declares the loss 8 seconds after finding the ammunition gone, if a zombie is left. The count is
// taken after the wait, so what the last shot does in that time still matters.
engine::Routine GameController::CheckFailed() {
  if (number_bullet_current != 0 || number_grenades_current != 0 || number_molotov_current != 0 ||
      number_tesla_current != 0)
    co_return;
  co_await engine::wait(8);
  numberZombieCurrent = CountZombies();
  // A demonstration ends with its script, never on the lose panel.
  if (ShowMe::demonstrating) co_return;
  if (numberZombieCurrent >= 1 && !isEndGame) {
    set_shown(pn_lose, true);
    EndGameLevelFailed();
  }
}

void GameController::ShowLose() {
  set_shown(pn_lose, true);
}

void GameController::ShowLevelFailed() {
  start_routine(CheckFailed());
}

// The end flag is read after the wait, so an attempt that ended in between is not set back to
// play.
engine::Routine GameController::ChangStatus(float t) {
  co_await engine::wait(t);
  if (!isEndGame) mode_gameplay = PLAY;
}

engine::Routine GameController::hideOutofbullet() {
  co_await engine::wait(1);
  if (txt_outofbullet) {
    txt_outofbullet->game_object().set_active(false);
    txt_outofbullet->transform().set_position({0, 0, 0});
  }
}

// Makes the level the canvas's second child, which fixes its place in the drawing order. Both
// references are tested after the wait because either object may be gone when the routine resumes.
engine::Routine GameController::SetParentGob(Ref<GameObject> abc) {
  co_await engine::wait(0.001);
  if (!abc || !canvas) co_return;
  abc->set_parent(canvas.get(), true);
  abc->set_sibling_index(1);
  Vec3 p = abc->transform().position();
  abc->transform().set_local_position({p.x, p.y, 0});
}

// Gives up if the mission panel is still up after half a second; the routine that closes the panel
// then clears the end flag so that the win can come again.
engine::Routine GameController::LoadWin() {
  co_await engine::wait(0.5);
  if (shown(pn_mission)) co_return;
  // A demonstration's win pays nothing, opens nothing and is not a level played: it offers a go.
  if (ShowMe::demonstrating) {
    if (ShowMe* demo = ShowMe::instance.get()) demo->Finished(true);
    co_return;
  }
  if (win_shown_) co_return;
  win_shown_ = true;
  if (!shown(pn_win)) ZB_SOUND(Win);
  set_shown(pn_win, true);
  int a = Prefs::get("showRate", 1);
  // Integer division makes the prompt's levels 6, 14, 20 and 28 for a = 1 to 4; at a = 3 it is 18
  // + 2 * 1 = 20. The step moves on only when its level is won, and a stored value below 1 turns
  // the prompt off.
  if (a >= 1 && level_current == 6 * a + 2 * (a / 2)) {
    Prefs::set("showRate", a + 1);
    if (MenuRate* mr = MenuRate::instance.get()) set_shown(mr->panelRate, true);
  }
  EndGameLevelComplete();
  mode_gameplay = PAUSE;
  int u = Prefs::get(GameStatic::str_level_unlock, 1);
  AnalyticsManager::logEventLevel(u);
  // Only a win on the highest unlocked level opens the next: with u = 7, winning level 7 stores 8,
  // while winning level 3 again changes nothing.
  if (u == LevelController::levelCurrent) Prefs::set(GameStatic::str_level_unlock, u + 1);
}

// --- the mission panel

namespace {
// The panel slides out to x = -20 and is then parked, hidden, at x = 15, so the next opening
// slides in from 15.
constexpr float kPanelClosedX = -20;
constexpr float kPanelParkedX = 15;

// Only a stored 1 counts as done; a missing key reads as 0.
bool mission_done(int number, int level) {
  const std::string& prefix =
      number == 1 ? GameStatic::str_prefab_mission_1 : GameStatic::str_prefab_mission_2;
  return Prefs::get(prefix + std::to_string(level), 0) == 1;
}

// Hides the panel before moving it, so that the jump across the screen is not seen.
void park(GameObject& panel) {
  panel.set_active(false);
  Vec3 p = panel.transform().position();
  panel.transform().set_position({kPanelParkedX, p.y, p.z});
}

const char* true_false(bool b) {
  return b ? "True" : "False";
}
}  // namespace

// Follows the upgrade button: with the button at x = 3 the panel stops at 2.55.
float GameController::MissionPanelOpenX() const {
  return (btn_upgrade ? btn_upgrade->transform().position().x : 0.0f) - 0.45f;
}

// Sets the star without animation, at the size PopStarAndPay ends with. For a mission not yet done
// only the star is hidden, and the reward group is left as it is.
void GameController::SetUpStar(int number) {
  const Ref<GameObject>& star = number == 1 ? star_yelow_1 : star_yelow_2;
  const Ref<engine::Label>& reward = number == 1 ? txt_coin_mission_1 : txt_coin_mission_2;
  if (mission_done(number, level_current)) {
    if (star) {
      star->set_active(true);
      star->transform().set_local_scale({0.8f, 0.8f, 0});
    }
    if (reward)
      if (GameObject* group = reward->game_object().parent()) group->set_active(false);
  } else {
    set_shown(star, false);
  }
}

void GameController::SetUpStars() {
  SetUpStar(1);
  SetUpStar(2);
}

// Opening pauses play. Closing leaves it to SetupTutorial whether play comes back, so that a
// tutorial step can keep the game held.
void GameController::ShowMission() {
  if (!pn_mission) return;
  if (shown(pn_mission)) {
    isPressButton = false;
    set_shown(handMission, false);
    world().tweens().move_x(*pn_mission, kPanelClosedX, 0.5f).ease(engine::Ease::InOutExpo);
    // HidePn waits the same 0.5 seconds as the slide. The two have to change together, or the
    // panel would vanish midway or linger.
    start_routine(HidePn());
    SetupTutorial();
  } else {
    isPressButton = true;
    pn_mission->set_active(true);
    mode_gameplay = PAUSE;
    SetUpStars();
    world().tweens().move_x(*pn_mission, MissionPanelOpenX(), 0.5f).ease(engine::Ease::InOutExpo);
  }
}

engine::Routine GameController::HidePn() {
  co_await engine::wait(0.5);
  world().log().write("Hide mission");
  if (pn_mission) park(*pn_mission);
  // Clearing the end flag lets a win held back by the open panel go ahead. With the win panel
  // already up, the flag stays.
  if (isEndGame && !shown(pn_win)) isEndGame = isShowMissionComplete_1 = isShowMissionComplete_2 = false;
  world().log().write(std::string("isendgame   ") + true_false(isEndGame));
}

// A panel that is already open stays where it is, and only the paying routine is started. That
// routine's first wait of 1 second matches the slide-in.
void GameController::ShowMissionComplete() {
  if (pn_mission && !shown(pn_mission)) {
    mode_gameplay = PAUSE;
    world().log().write("Show complete mission");
    pn_mission->set_active(true);
    set_shown(handMission, false);
    SetUpStars();
    world().tweens().move_x(*pn_mission, MissionPanelOpenX(), 1.0f).ease(engine::Ease::InOutExpo);
  }
  start_routine(HidePnMissionComplete());
}

// The reward group is hidden last because the payment reads its amount and takes its coin icons
// from there.
engine::Routine GameController::PopStarAndPay(int number) {
  const Ref<GameObject>& star = number == 1 ? star_yelow_1 : star_yelow_2;
  co_await engine::wait(0.1);
  if (star) {
    star->set_active(true);
    world().tweens().scale_from(*star, {0, 0, 0}, 0.25f);
  }
  co_await engine::wait(0.25);
  if (star) world().tweens().scale_to(*star, {0.8f, 0.8f, 0}, 0.15f);
  co_await PayMissionReward(number);
  const Ref<engine::Label>& reward = number == 1 ? txt_coin_mission_1 : txt_coin_mission_2;
  if (reward)
    if (GameObject* group = reward->game_object().parent()) group->set_active(false);
}

// The label's text is the amount, and each icon pays a fifth of it, rounded down: 50 adds 10 per
// icon, and so does 52. The total thus depends on the number of icons, and without a label or
// icons nothing is paid.
engine::Routine GameController::PayMissionReward(int number) {
  const Ref<engine::Label>& label = number == 1 ? txt_coin_mission_1 : txt_coin_mission_2;
  if (!label) co_return;
  const int R = std::atoi(label->text.c_str());
  if (number == 2) world().log().write("reward1" + std::to_string(R));
  GameObject* group = label->game_object().parent();
  GameObject* icons = group ? group->child(1) : nullptr;
  if (!icons) co_return;
  std::vector<Ref<GameObject>> coins;
  // The icons are collected first, since each may move to another parent below, which would upset
  // a loop over the live child list.
  for (std::size_t i = 0; i < icons->child_count(); ++i) coins.emplace_back(icons->child(i));
  GameObject* counter = txt_coin_2 ? txt_coin_2->game_object().parent() : nullptr;
  for (Ref<GameObject>& coin : coins) {
    co_await engine::wait(0.1);
    if (!coin) continue;
    // Saving the balance coin by coin makes the counter on the screen climb while they fly. An
    // icon that has gone is skipped, and its share is not added.
    Prefs::set(GameStatic::str_coin, Prefs::get(GameStatic::str_coin, 0) + R / 5);
    world().emit("coin", engine::Json{{"amount", R / 5}});
    label->text = std::to_string(R);
    coin->set_active(true);
    // It flies over everything to the counter, leaving the reward group that is hidden behind it.
    if (GameObject* ui = pn_mission ? pn_mission->parent() : nullptr) coin->set_parent(ui, true);
    if (counter) world().tweens().move(*coin, counter->transform().position(), 0.75f);
    world().tweens().scale_to(*coin, {0.3f, 0.3f, 0}, 1.0f);
    world().destroy(*coin, 0.7f);
  }
}

// Pays the missions flagged as completed, then turns play back on, unless the attempt has ended,
// just before the panel slides out.
engine::Routine GameController::HidePnMissionComplete() {
  co_await engine::wait(1);
  for (int number : {1, 2}) {
    bool& flag = number == 1 ? isShowMissionComplete_1 : isShowMissionComplete_2;
    if (flag) {
      // Cleared before the payment, which takes several waits: another run of this routine in the
      // meantime finds the flag off and does not pay again.
      flag = false;
      co_await PopStarAndPay(number);
    } else {
      SetUpStar(number);
    }
  }
  co_await engine::wait(2);
  // A flag that is up again means another mission came in meanwhile, so the panel stays 2 seconds
  // longer, 4 in all.
  if (isShowMissionComplete_1 || isShowMissionComplete_2) co_await engine::wait(2);
  if (!isEndGame) mode_gameplay = PLAY;
  if (pn_mission) world().tweens().move_x(*pn_mission, kPanelClosedX, 0.5f).ease(engine::Ease::InOutExpo);
  co_await engine::wait(0.5);
  // Clearing the end flag lets a win that came while the panel was up go ahead in the next frame —
  // once: a win already shown (another mission's routine let it through) is not set off again.
  if (isEndGame && !shown(pn_win)) isEndGame = isShowMissionComplete_1 = isShowMissionComplete_2 = false;
  // No wait separates this from clearing the end flag, so LoadWin finds the panel hidden and does
  // not turn back.
  if (pn_mission) park(*pn_mission);
}

// Decides what follows the closing of the mission panel. On level 1 the first close starts the
// bullet step and leaves the game paused. Later closes there, like those on levels 2 to 4, resume
// play only if the overlay is gone.
void GameController::SetupTutorial() {
  const int N = LevelController::levelCurrent;
  if (N > 4 || mission_done(1, N) || mission_done(2, N)) {
    // The pointer is not read for another 0.1 seconds, so the release of a quick closing tap fires
    // nothing.
    start_routine(ChangStatus(0.1f));
    return;
  }
  if (N == 1 && openTutorial == 0) {
    // Marks the step as given for this attempt only; the saved key is written when the player
    // first aims.
    openTutorial = 1;
    set_shown(pn_black, true);
    set_shown(handItem, true);
    // The mission button was lifted onto the overlay for the first step; it goes back to the screen
    // before the bullet button takes its place there (the bullet's selection puts back the overlay's
    // first child).
    if (gob_button_mission && pn_black && gob_button_mission->parent() == pn_black.get()) {
      GameObject* ui = pn_black->parent();
      gob_button_mission->set_parent(ui, true);
      // Back to its own place among the screen's objects: at the end it would be drawn over the panels.
      if (mission_button_index_ >= 0) gob_button_mission->set_sibling_index(mission_button_index_);
    }
    WeaponBarPointerStep(0);
    return;
  }
  if (N >= 1 && N <= 4) {
    if (shown(pn_black))
      mode_gameplay = PAUSE;
    else
      start_routine(ChangStatus(0.1f));
  }
}

}  // namespace zorbelin
