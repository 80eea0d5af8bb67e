/*
 * Keeps a random bolt shape in the object's space and turns it into triangle strips when drawn.
 * The shape is laid out at the start and again whenever elapsed time enters a new step, and it
 * stores bolt ends and relative kinks rather than finished points. Drawing places those points
 * through the current transform and rebuilds the strips from scratch. The kinks lie in one flat
 * array, bolt after bolt, so the writer and the reader must use the same stride.
 */
#include "platform/render/electric_arc.hpp"

#include <algorithm>
#include <bit>
#include <cmath>

#include "platform/data/type_registry.hpp"
#include "platform/math/scatter.hpp"

namespace engine {

ZB_REGISTER(ElectricArc) {
  f.field("to", &ElectricArc::to);
  f.field("radius", &ElectricArc::radius);
  f.field("bolts", &ElectricArc::bolts);
  f.field("segments", &ElectricArc::segments);
  f.field("jitter", &ElectricArc::jitter);
  f.field("width", &ElectricArc::width);
  f.field("color", &ElectricArc::color);
  f.field("glowColor", &ElectricArc::glow_color);
  f.field("rate", &ElectricArc::rate);
  f.field("order", &ElectricArc::sorting_order);
}

namespace {

// A kink never reaches further off the line than this share of the bolt's length, so that short bolts
// around a charge stay bolts rather than scribbles.
constexpr float kMaxKink = 0.35f;
// Around a charge: where the bolts start and end, as shares of the radius, and how far round from their
// start they may end (radians, both ways together).
constexpr float kInnerMin = 0.1f, kInnerMax = 0.4f, kOuterMin = 0.7f, kReach = 1.6f;
}  // namespace

// Step 0 is marked as done along with this first layout, so the first frame does not lay the shape
// out again unless a full step has passed.
void ElectricArc::on_start() {
  elapsed_ = 0;
  step_ = 0;
  rejitter();
}

void ElectricArc::on_frame() {
  elapsed_ += world().clock().delta_time();
  // The allowance keeps a step due exactly on a frame boundary (every third frame at 20 a second)
  // on that frame whatever the rounding.
  std::int64_t step = rate > 0 ? static_cast<std::int64_t>(std::floor(elapsed_ * rate + 1e-4)) : 0;
  // Compared for change, not counted: a long frame that crosses several steps causes one new
  // layout.
  if (step != step_) {
    step_ = step;
    rejitter();
  }
}

void ElectricArc::rejitter() {
  ++generation_;
  Vec3 at = transform().position();
  std::uint64_t seed = (std::uint64_t{std::bit_cast<std::uint32_t>(at.x)} << 32) ^
                       std::bit_cast<std::uint32_t>(at.y) ^
                       (static_cast<std::uint64_t>(world().clock().frame()) * 0x100000001B3ull);
  Scatter rng(seed);
  int count = bolt_count(), per = points_per_bolt();
  shape_.resize(static_cast<std::size_t>(count));
  kinks_.resize(static_cast<std::size_t>(count * per));
  for (int b = 0; b < count; ++b) {
    Bolt& bolt = shape_[static_cast<std::size_t>(b)];
    if (radius > 0) {
      float a = rng.next() * 2 * kPi;
      float inner = radius * lerp(kInnerMin, kInnerMax, rng.next());
      // The bolt ends near the direction it started in: a draw of 0.5 turns it by 0.5 * 1.6 * 0.5
      // = 0.4 radians, about 23 degrees.
      float b_angle = a + rng.signed_next() * kReach * 0.5f;
      float outer = radius * lerp(kOuterMin, 1.0f, rng.next());
      bolt.from = Vec2{std::cos(a), std::sin(a)} * inner;
      bolt.to = Vec2{std::cos(b_angle), std::sin(b_angle)} * outer;
    } else {
      bolt.from = {0, 0};
      bolt.to = to;
    }
    // The two end points get no kink, so a bolt always meets its ends exactly. They take no random
    // number either.
    for (int k = 0; k < per; ++k)
      kinks_[static_cast<std::size_t>(b * per + k)] = (k == 0 || k == per - 1) ? 0 : rng.signed_next();
  }
}

Vec2 ElectricArc::point(int b, int k) const {
  const Bolt& bolt = shape_[static_cast<std::size_t>(b)];
  int per = points_per_bolt();
  Vec2 d = bolt.to - bolt.from;
  float length = d.length();
  // A bolt of no length has no sideways direction; the zero vector avoids dividing by zero.
  Vec2 side = length > 0 ? Vec2{-d.y, d.x} / length : Vec2{};
  // With the default jitter of 0.12, a bolt 0.2 long is capped at 0.07, while one 1 long could
  // reach 0.35 and so keeps the full 0.12.
  float reach = std::min(jitter, length * kMaxKink);
  // There are at least two points per bolt, so the divisor is never 0.
  Vec2 local = bolt.from + d * (static_cast<float>(k) / static_cast<float>(per - 1)) +
               side * (kinks_[static_cast<std::size_t>(b * per + k)] * reach);
  return transform().transform_point(Vec3(local)).xy();
}

std::vector<Vec2> ElectricArc::world_points() const {
  std::vector<Vec2> out;
  int per = points_per_bolt();
  for (int b = 0; b < static_cast<int>(shape_.size()); ++b)
    for (int k = 0; k < per; ++k) out.push_back(point(b, k));
  return out;
}

void ElectricArc::strip(const Viewport& view, int b, float half, SDL_Color c) {
  int per = points_per_bolt();
  line_.clear();
  for (int k = 0; k < per; ++k) line_.push_back(point(b, k));
  Vec2 normal;
  for (int k = 0; k < per; ++k) {
    // Both directions point back towards the start, so their sum runs along the middle of the
    // bend. At either end one of them is zero and the other decides alone.
    Vec2 in = k > 0 ? (line_[k - 1] - line_[k]).normalized() : Vec2{};
    Vec2 out = k + 1 < per ? (line_[k] - line_[k + 1]).normalized() : Vec2{};
    Vec2 d = (in + out).normalized();
    // Where no direction results, the previous point's normal is kept so the strip does not
    // collapse there.
    if (d.length_squared() > 0) normal = Vec2{-d.y, d.x};
    Vec2 l = view.world_to_screen(line_[k] + normal * half);
    Vec2 r = view.world_to_screen(line_[k] - normal * half);
    // Taken before the two pushes, so it names this point's left vertex; base + 2 and base + 3 are
    // the next point's pair. Eight segments make 18 vertices and 48 indices.
    int base = static_cast<int>(vertices_.size());
    vertices_.push_back({{l.x, l.y}, c, {0.5f, 0.5f}});
    vertices_.push_back({{r.x, r.y}, c, {0.5f, 0.5f}});
    if (k + 1 < per)
      for (int j : {base, base + 1, base + 3, base, base + 3, base + 2}) indices_.push_back(j);
  }
}

void ElectricArc::build(const Viewport& view) {
  vertices_.clear();
  indices_.clear();
  Vec3 s = transform().lossy_scale();
  // The points are already in world space but the widths are not, so they need one factor for both
  // axes: a scale of (4, 1) gives 2.
  float scale = std::sqrt(std::fabs(s.x * s.y));
  // The lists are cleared before this return, so a squashed or zero-width arc leaves no indices
  // and draw adds nothing.
  if (shape_.empty() || scale <= 1e-6f || width <= 0) return;
  int count = static_cast<int>(shape_.size());
  // The glow first, under every bolt's core.
  if (glow_color.a > 0)
    for (int b = 0; b < count; ++b)
      strip(view, b, width * kGlowWidth * scale * 0.5f, to_sdl_color(glow_color));
  if (color.a > 0)
    for (int b = 0; b < count; ++b) strip(view, b, width * scale * 0.5f, to_sdl_color(color));
}

void ElectricArc::draw(RenderContext& ctx) {
  build(ctx.view);
  if (indices_.empty()) return;
  ctx.batch.add(ctx.textures.white(), vertices_.data(), static_cast<int>(vertices_.size()), indices_.data(),
                static_cast<int>(indices_.size()));
}

}  // namespace engine
