/*
 * Draws the aim guide for the weapon in hand and works out the numbers behind it. DrawLaser resets
 * the shared state, moves the crosshair, turns the arm and then hands over to DrawLaserPath for
 * the bullet and tesla or to DrawArc for the two thrown weapons. The laser path is built by
 * casting, reflecting and casting again until its length or its reflections run out. The arc takes
 * its strength from the power gauge through ThrowVelocity, and the later steps read members such
 * as velocity, g and radianAngle that the earlier ones fill, so their order matters.
 */
#include "weapons/laser_gun.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_static.hpp"
#include "core/saved_keys.hpp"
#include "core/vocabulary.hpp"
#include "level/game_controller.hpp"
#include "level/player.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/render/camera.hpp"
#include "platform/render/line_renderer.hpp"
#include "platform/ui/image.hpp"
#include "weapons/item_manager.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;

ZB_REGISTER(LaserGun) {
  f.field("arr_laserRenderer", &LaserGun::arr_laserRenderer);
}

namespace {

// Unsigned angle between two vectors, in degrees.
float angle_between(Vec3 a, Vec3 b) {
  // A vector of almost no length has no direction, and dividing by its length would fail, so the
  // angle is 0.
  float la = a.length(), lb = b.length();
  if (la < 1e-15f || lb < 1e-15f) return 0;
  // Rounding can push the cosine just past 1, for which acos gives no number.
  float c = std::clamp((a.x * b.x + a.y * b.y + a.z * b.z) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * engine::kRadToDeg;
}

}  // namespace

void LaserGun::on_created() {
  instance = engine::Ref<LaserGun>(*this);
}

// Measures how far each arm's art is turned from pointing right while it is still in its starting
// pose. A muzzle straight to the left of the arm gives 180, and DrawLaser then turns that arm by
// 180 + 0 to aim right. A missing arm or muzzle gives 0.
void LaserGun::on_start() {
  Player* p = Player::instance.get();
  if (!p) return;
  auto rest = [](const engine::Ref<GameObject>& arm) {
    if (!arm || !arm->child(0)) return 0.0f;
    return angle_between(arm->transform().position() - arm->child(0)->transform().position(), {-1, 0, 0});
  };
  angle_0 = rest(p->arm_right);
  angle_1 = rest(p->arm_left);
}

void LaserGun::on_frame() {
  if (disLaserCurrent >= GameStatic::laserDistance) disLaserCurrent = GameStatic::laserDistance;
}

void LaserGun::SetLaserRenderersEnabled(bool enabled) {
  for (auto& r : arr_laserRenderer)
    if (r) r->set_enabled(enabled);
}

// Null as soon as one link of the chain is missing, so callers have to test the result.
GameObject* LaserGun::DotContainer() {
  Player* p = Player::instance.get();
  if (!p || !p->arrow || !p->arrow->child(0)) return nullptr;
  return p->arrow->child(0)->child(0);
}

engine::Image* LaserGun::PowerGauge() {
  Player* p = Player::instance.get();
  if (!p || !p->arrow || !p->arrow->child(0)) return nullptr;
  GameObject* holder = p->arrow->child(0)->child(1);
  return holder ? holder->get_component<engine::Image>() : nullptr;
}

Vec2 LaserGun::ThrowVelocity(float factor) {
  GameController* gc = GameController::instance.get();
  LaserGun* lg = instance.get();
  engine::Image* gauge = PowerGauge();
  if (!gc || !gc->crosshair || !lg) return {};
  Vec2 d = gc->crosshair->transform().position().xy() - lg->transform().position().xy();
  float p = gauge ? gauge->fill_amount : 0;
  return d.normalized() * (p + 0.05f) * GameStatic::speed_boom * factor;
}

// The angle passed in is the arm's rest angle, added to the aim direction to get its rotation:
// rest 180 and aim 30 give 210. The laser's length is 6 plus 3 for each saved step, so a saved 2
// gives 12. DrawLaserPath relies on the new list, the zeroed length and hit_2 that are prepared
// here.
void LaserGun::DrawLaser(GameObject& arm, GameObject& bullet_point, float angle) {
  GameController* gc = GameController::instance.get();
  Player* player = Player::instance.get();
  if (!gc || !gc->crosshair) return;
  // 1.
  GameStatic::laserDistance = static_cast<float>(Prefs::get(GameStatic::str_length, 0) * 3 + 6);
  // 2.
  lst_point_bullet = std::make_shared<std::vector<Vec2>>();
  // 3.
  const int mode = ItemManager::mode_cartridge;
  if (mode == BULLET || mode == TESLA)
    SetLaserRenderersEnabled(true);
  else if ((mode == BOOM || mode == FIRE) && player && player->arrow)
    player->arrow->set_active(true);
  // 4.
  disLaserCurrent = 0;
  hit_2 = arm.transform().position().xy();
  // 5. the crosshair sits 2 units above the finger
  if (!GameController::isPressButton) {
    engine::Input& input = engine::Input::of(world());
    Vec2 w = gc->mainCam ? gc->mainCam->screen_to_world(input.screen_position()) : input.world_position();
    gc->crosshair->transform().set_position({w.x, w.y + 2, 0});
  }
  // 6.
  Vec2 dir = gc->crosshair->transform().position().xy() - hit_2;
  // Starts a thousandth of a unit ahead of the muzzle along the aim.
  Vec2 start = bullet_point.transform().position().xy() + dir.normalized() / 1000.0f;
  // 7.
  arm.transform().set_rotation(engine::Quat::from_angle_z(angle + std::atan2(dir.y, dir.x) * 57.29578f));
  // 8.
  if (mode == BULLET)
    DrawLaserPath(start, dir, gc->layermask_bullet);
  else if (mode == TESLA)
    DrawLaserPath(start, dir, gc->layermask_tesla);
  else if (mode == BOOM || mode == FIRE)
    DrawArc(bullet_point, angle);
}

// Each hit uses up length and one reflection. With numberReflectMax at 3 the path ends on its
// third hit, giving at most four points and three segments.
void LaserGun::DrawLaserPath(Vec2 start, Vec2 dir, const engine::LayerMask& mask) {
  Player* player = Player::instance.get();
  if (player && player->arrow) player->arrow->set_active(false);
  auto& physics = world().system<engine::PhysicsWorld>();
  auto& pts = *lst_point_bullet;
  pts.push_back(start);
  Vec2 p = start, d = dir;
  int k = 1;
  while (true) {
    engine::RaycastHit hit = physics.raycast(p, d, GameStatic::laserDistance - disLaserCurrent, mask);
    if (hit.collider) {
      // Measured from the last stored point, so this has to come before the new point is added.
      disLaserCurrent += engine::distance(pts.back(), hit.point);
      pts.push_back(hit.point);
      hit_2 = hit.point;
      d = engine::reflect(d, hit.normal);
      // The next ray starts slightly off the surface, or it could hit the same collider again at
      // once.
      p = hit.point + d.normalized() / 1000.0f;
      // Water ends the path even when reflections are left.
      if (hit.object && hit.object->compare_tag(tags::Water)) break;
      if (k + 1 <= GameStatic::numberReflectMax) {
        ++k;
        continue;
      }
      break;
    }
    // Nothing was hit, so the rest of the length is drawn straight. With a length of 12 and a
    // first hit after 5, this tail is 7 long.
    pts.push_back(hit_2 + d.normalized() * (GameStatic::laserDistance - disLaserCurrent));
    break;
  }
  // The list holds the start and at least one more point by now, so the subtraction can't wrap
  // below zero.
  const std::size_t segments = pts.size() - 1;
  for (std::size_t j = 0; j < arr_laserRenderer.size(); ++j) {
    engine::LineRenderer* r = arr_laserRenderer[j].get();
    if (!r) continue;
    // Segments beyond the number of renderers are not drawn, but their points stay in the list.
    if (j < segments) {
      r->set_enabled(true);
      r->set_colors(engine::Color::white());
      r->start_width = 0.08f;
      r->set_position_count(2);
      r->set_position(0, {pts[j].x, pts[j].y, 0});
      r->set_position(1, {pts[j + 1].x, pts[j + 1].y, 0});
    } else {
      // Clears what a longer path left behind in an earlier drawing.
      r->set_enabled(false);
      r->set_position_count(0);
    }
  }
}

// Relies on DrawLaser having checked the controller and crosshair. The gauge is set before
// ThrowVelocity reads it, and velocity is stored before RenderArc, because CalcuArcPoint reads the
// member.
void LaserGun::DrawArc(GameObject& bullet_point, float angle) {
  GameController* gc = GameController::instance.get();
  Player* player = Player::instance.get();
  if (!player || !player->arrow) return;
  // 1.
  player->arrow->set_active(true);
  player->arrow->set_parent(&bullet_point, true);
  player->arrow->transform().set_local_position({0, 0, 0});
  // Takes the rest angle out again, so that the arrow follows the aim and not the turned art: an
  // arm at 210 with rest 180 leaves 30, if the muzzle has no turn of its own.
  player->arrow->transform().set_local_euler({0, 0, -angle});
  // 2. the gauge measures the 3D distance to the dot container, which the scene places deep in z
  engine::Image* gauge = PowerGauge();
  GameObject* dots = DotContainer();
  if (gauge && dots) {
    float dist = (gc->crosshair->transform().position() - dots->transform().position()).length();
    // A distance of 90 is empty and 90.2 is full. If the depth gap were exactly 90, a crosshair 6
    // units away in the plane would give about 90.2.
    gauge->fill_amount = std::clamp((dist - 90.0f) * 5.0f, 0.0f, 1.0f);
  }
  // 3.
  SetLaserRenderersEnabled(false);
  // 4.
  velocity = ThrowVelocity(ItemManager::mode_cartridge == FIRE ? 1.25f : 1.0f);
  // 5.
  RenderArc(angle, velocity);
}

void LaserGun::RenderArc(float angle, Vec2 velo) {
  resolution = 10;
  std::vector<Vec3> points = CalcuArcArray(angle, velo);
  GameObject* dots = DotContainer();
  if (!dots) return;
  for (std::size_t i = 0; i < 10 && i < points.size(); ++i) {
    GameObject* dot = dots->child(i);
    if (!dot) break;
    dot->transform().set_position(points[i]);
    // Each dot is sized from the one before it, not from its own last size, so repeated drawing
    // does not shrink the row. A first dot at 1 gives 0.93 for the second and 0.37 for the tenth.
    if (i >= 1)
      if (GameObject* prev = dots->child(i - 1))
        dot->transform().set_local_scale(prev->transform().local_scale() - Vec3{0.07f, 0.07f, 0});
  }
}

std::vector<Vec3> LaserGun::CalcuArcArray(float, Vec2 v) {
  GameController* gc = GameController::instance.get();
  std::vector<Vec3> out(static_cast<std::size_t>(std::max(0, resolution)));
  if (!gc || !gc->crosshair) return out;
  g = std::fabs(world().system<engine::PhysicsWorld>().gravity().y);
  Vec2 to = gc->crosshair->transform().position().xy() - transform().position().xy();
  radianAngle = angle_between({1, 0, 0}, {to.x, to.y, 0}) * 0.017453292f;
  // angle_between has no sign, so a crosshair below the gun makes the angle negative here.
  if (gc->crosshair->transform().position().y < transform().position().y) radianAngle = -radianAngle;
  // The range of a throw on level ground, v² sin(2a) / g.
  maxDis = v.length() * v.length() * std::sin(2 * radianAngle) / g;
  engine::Image* gauge = PowerGauge();
  float fill = gauge ? gauge->fill_amount : 0;
  for (int i = 1; i <= resolution; ++i) {
    // At angle 0 the range is 0 and the next line would divide by it.
    if (radianAngle == 0) continue;
    // CalcuArcPoint multiplies by maxDis again, so the range cancels out and the dots are evenly
    // spaced in x. With the gauge at 0.5 and an angle of 60 degrees, the fourth dot lies 0.5 * 0.9
    // * 0.5 * 4 = 0.9 from the start.
    float t = fill * 0.9f * std::fabs(std::cos(radianAngle)) * i / maxDis;
    Vec2 p = CalcuArcPoint(t, maxDis);
    out[static_cast<std::size_t>(i - 1)] = {p.x, p.y, 0};
  }
  return out;
}

// Height follows from x by the throw parabola, using radianAngle, g and velocity as already
// stored. To the left x is negative, and so is the tangent of an angle between 90 and 180 degrees,
// so the arc still rises at first.
Vec2 LaserGun::CalcuArcPoint(float t, float maxDistance) {
  GameController* gc = GameController::instance.get();
  Player* player = Player::instance.get();
  float body_x = 0;
  if (player && player->arm_right && player->arm_right->parent())
    body_x = player->arm_right->parent()->transform().position().x;
  float x = gc && gc->crosshair && gc->crosshair->transform().position().x > body_x ? t * maxDistance
                                                                                    : -t * maxDistance;
  float c = std::cos(radianAngle);
  float y = 0;
  if (c != 0) {
    float vv = velocity.length() * velocity.length();
    y = x * x * g / (-2 * vv * c * c) + x * std::tan(radianAngle);
  }
  // DrawArc has put the arrow at the muzzle, so the arc begins there.
  Vec2 base = player && player->arrow ? player->arrow->transform().position().xy() : Vec2{};
  return base + Vec2{x, y};
}

}  // namespace zorbelin
