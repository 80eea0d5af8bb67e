/*
 * Reads JSON values into fields and, when a tree is instantiated, copies the fields that refer to
 * objects. Plain values are written at once; object paths are queued on the TreeBuilder through
 * defer_object() and filled in when the tree is complete. A bad value ends the load with a
 * DataError carrying the file and JSON path held by the FieldContext. Copying sends each object
 * pointer through remap_target(), so references inside the copied tree lead to the copies.
 */
#include "platform/data/field_traits.hpp"

#include <cstdio>

#include "platform/data/resources.hpp"
#include "platform/data/tree_builder.hpp"

namespace engine {

std::string show_number(double v) {
  char buf[32];
  // %g keeps six significant digits, so 0.1234567 is shown as 0.123457; the longest result fits
  // the buffer easily.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

namespace {

std::string describe_range(NumberRange r) {
  return "expected a number from " + show_number(r.lo) + " to " + show_number(r.hi);
}

void check_number(double v, NumberRange range, FieldContext& ctx) {
  // Written so that NaN fails too.
  if (!(v >= range.lo && v <= range.hi))
    ctx.fail("the number " + show_number(v) + " is out of range (" + describe_range(range) + ")");
}

}  // namespace

double read_number(const nlohmann::json& j, NumberRange range, FieldContext& ctx) {
  if (!j.is_number()) ctx.fail("expected a number");
  double v = j.get<double>();
  check_number(v, range, ctx);
  return v;
}

void load_vector(const nlohmann::json& j, float* out, int min_n, int max_n, FieldContext& ctx) {
  // Anything but a list counts as -1, which falls below min_n and gets the same message as a wrong
  // length.
  int n = j.is_array() ? static_cast<int>(j.size()) : -1;
  if (n < min_n || n > max_n)
    ctx.fail(min_n == max_n ? "expected a list of " + std::to_string(min_n) + " numbers"
                            : "expected a list of " + std::to_string(min_n) + " to " + std::to_string(max_n) +
                                  " numbers");
  for (int i = 0; i < n; ++i) {
    FieldContext item{ctx.builder, ctx.owner, ctx.file, ctx.path + "/" + std::to_string(i)};
    if (!j[i].is_number()) ctx.fail("expected a number at index " + std::to_string(i));
    // Elements past n keep what the caller put there, which is how an omitted z or alpha gets its
    // default.
    out[i] = static_cast<float>(read_number(j[i], {-kMaxDataNumber, kMaxDataNumber}, item));
  }
}

void check_numbers(const nlohmann::json& j, NumberRange range, FieldContext& ctx) {
  // A number, a vector or a list of vectors: nothing a field takes is nested deeper, and the field's
  // own loader refuses what is.
  auto walk = [&](auto& self, const nlohmann::json& v, const std::string& path, int depth) -> void {
    if (v.is_number()) {
      FieldContext here{ctx.builder, ctx.owner, ctx.file, path};
      check_number(v.get<double>(), range, here);
    } else if (v.is_array() && depth < 2) {
      // Depth 0 is the field's value, 1 a vector in a list and 2 that vector's numbers, so a list
      // at depth 2 is not entered.
      for (std::size_t i = 0; i < v.size(); ++i) self(self, v[i], path + "/" + std::to_string(i), depth + 1);
    }
  };
  // The lambda is handed to itself because it cannot name itself while being defined.
  walk(walk, j, ctx.path, 0);
}

static int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void FieldTraits<Color>::load(const nlohmann::json& j, Color& v, FieldContext& ctx) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
      float c[4] = {1, 1, 1, 1};
      bool ok = true;
      // The digits at i + 1 and i + 2 fill c[i / 2]: "#ff8000" gives 1, 128 / 255 (about 0.502)
      // and 0, then stops at i = 6 with alpha still 1.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
        // One bad digit rejects the whole string; v is assigned only after every pair has been
        // read.
        if (hi < 0 || lo < 0) ok = false;
        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        v = {c[0], c[1], c[2], c[3]};
        return;
      }
    }
    ctx.fail("expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
  }
  float c[4] = {1, 1, 1, 1};
  load_vector(j, c, 3, 4, ctx);
  v = {c[0], c[1], c[2], c[3]};
}

void FieldTraits<LayerMask>::load(const nlohmann::json& j, LayerMask& v, FieldContext& ctx) {
  if (j.is_number_integer()) {
    v.bits = j.get<std::uint32_t>();
    return;
  }
  if (!j.is_array()) ctx.fail("expected a bit mask or a list of layers");
  v.bits = 0;
  for (auto& l : j) {
    if (!l.is_number_integer() || l.get<int>() < 0 || l.get<int>() > 31) ctx.fail("layers are 0 to 31");
    // [0, 3] gives 1 | 8 = 9. A repeated layer changes nothing, and an empty list leaves a mask
    // that contains no layer.
    v.bits |= 1u << l.get<int>();
  }
}

Tracked* remap_target(const Tracked* t, const RemapTable& remap) {
  auto it = remap.find(t);
  // An object outside the copied tree has no entry, so the copy goes on sharing the original
  // target.
  return it == remap.end() ? const_cast<Tracked*>(t) : it->second;
}

void FieldContext::defer_object(const std::string& ref, std::function<void(GameObject&)> set) {
  builder.deferred_.push_back({ref, Ref<GameObject>(owner), std::move(set), file, path});
}

std::shared_ptr<const TemplateData> FieldContext::load_template(const std::string& name) {
  try {
    return Resources::get().template_named(name);
  } catch (const DataError& e) {
    // A template that is missing or does not parse is this reference's fault: say where it is.
    if (e.file() == name || e.json_path().empty()) fail(e.what());
    // Other data errors keep their own file and path, which point closer to the fault than this
    // reference does.
    throw;
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void FieldTraits<Ref<GameObject>>::load(const nlohmann::json& j, Ref<GameObject>& v, FieldContext& ctx) {
  v.reset();
  if (j.is_null()) return;
  if (!j.is_string()) ctx.fail("expected an object path or null");
  // The setter holds the field by reference, so the field must stay at the same address until the
  // queue has run; until then it is null.
  ctx.defer_object(j.get<std::string>(), [&v](GameObject& target) { v = Ref<GameObject>(target); });
}

void FieldTraits<Ref<GameObject>>::copy(const Ref<GameObject>& src, Ref<GameObject>& dst,
                                        const RemapTable& remap) {
  GameObject* s = src.get();
  dst = s ? Ref<GameObject>(static_cast<GameObject*>(remap_target(s, remap))) : Ref<GameObject>();
}

void FieldTraits<Prefab>::load(const nlohmann::json& j, Prefab& v, FieldContext& ctx) {
  v = Prefab();
  if (j.is_null()) return;
  if (!j.is_string()) ctx.fail("expected \"template:NAME\", an object path or null");
  std::string s = j.get<std::string>();
  constexpr std::string_view kPrefix = "template:";
  // Searching back from position 0 tests only the start of the string: "template:effects/puff"
  // loads "effects/puff" right away, while any other string waits as an object path.
  if (s.rfind(kPrefix, 0) == 0) {
    v = Prefab(ctx.load_template(s.substr(kPrefix.size())));
    return;
  }
  ctx.defer_object(s, [&v](GameObject& target) { v = Prefab(target); });
}

void FieldTraits<Prefab>::copy(const Prefab& src, Prefab& dst, const RemapTable& remap) {
  // A prefab made from a live object follows that object into the copied tree; one without an
  // original is copied as it is.
  if (GameObject* o = src.original())
    dst = Prefab(*static_cast<GameObject*>(remap_target(o, remap)));
  else
    dst = src;
}

}  // namespace engine
