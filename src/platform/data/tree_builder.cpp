/*
 * Turns parsed JSON into live objects in the world. Both entry points call build_node for each top
 * node; it creates an object or expands a template, and apply then walks the node's keys,
 * recursing for children and loading component fields. References to other objects wait in
 * deferred_ until the tree stands, when resolve looks them up. Each build runs between begin_build
 * and end_build, on failure as well, and a failed build drops its pending references before
 * rethrowing. Errors carry the data file and the JSON path of the offending value.
 */
#include "platform/data/tree_builder.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "platform/data/resources.hpp"
#include "platform/data/type_registry.hpp"

namespace engine {

using nlohmann::json;

namespace {
constexpr int kMaxTemplateDepth = 32;  // deeper nesting is a template that includes itself
// Objects below objects, templates' included; the deepest shipped tree has 6 levels. Building is
// recursive, and this keeps it far from the end of the stack.
constexpr int kMaxObjectDepth = 64;

// Where an object can be put, in world units (or canvas units under a canvas, which reach a little over
// 1000), and how much it can be scaled.
constexpr NumberRange kPositionRange{-10000, 10000};
constexpr NumberRange kScaleRange{-1000, 1000};

// The map is made on first use, so handlers can be registered during static initialisation of
// other source files, whatever order those run in.
std::map<std::string, TreeBuilder::SceneSetting, std::less<>>& scene_settings() {
  static std::map<std::string, TreeBuilder::SceneSetting, std::less<>> m;
  return m;
}

// A key outside this set is an error, which catches misspellings. "template" is listed although
// apply does nothing with it, because build_node has already expanded it by then.
const std::set<std::string, std::less<>> kNodeKeys = {"name",     "tag",      "layer",     "active",
                                                      "position", "rotation", "scale",     "components",
                                                      "children", "template", "persistent"};
// Counts the object itself: null gives 0, a root 1, its child 2.
int object_depth(const GameObject* obj) {
  int depth = 0;
  for (; obj; obj = obj->parent()) ++depth;
  return depth;
}

}  // namespace

std::string describe_parse_error(const std::string& text, const std::exception& e, std::size_t byte) {
  std::size_t line = 1, col = 1;
  for (std::size_t i = 0; i + 1 < byte && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  std::string what = e.what();
  // nlohmann's text starts with "[json.exception.parse_error.101] parse error at line 1, column 2: "
  if (auto p = what.find(": "); p != std::string::npos && what.rfind("[json.exception", 0) == 0)
    what = what.substr(what.find(": ", p + 2) == std::string::npos ? p + 2 : what.find(": ", p + 2) + 2);
  return "invalid JSON at line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what;
}

// Registering a key again replaces its earlier handler.
void TreeBuilder::register_scene_setting(std::string key, SceneSetting handler) {
  scene_settings()[std::move(key)] = std::move(handler);
}

GameObject& TreeBuilder::build(const TemplateData& data, GameObject* parent) {
  world_.begin_build();
  GameObject* root = nullptr;
  try {
    root = &build_node(data.tree, data.file, "", parent, 0);
    resolve();
  } catch (...) {
    // Left in the queue, these entries would be resolved by the next build made with this builder.
    deferred_.clear();
    if (root) {
      root->set_active(false);
      world_.destroy(*root);
    } else if (parent) {
      // A node failed half way: its partial object is the last child created under the parent.
    }
    world_.end_build();
    throw;
  }
  world_.end_build();
  return *root;
}

void TreeBuilder::build_scene(const TemplateData& data) {
  const json& tree = data.tree;
  world_.begin_build();
  std::vector<Ref<GameObject>> built;
  try {
    // Settings are handled in a pass of their own, so they take effect before any object of the
    // file is built, wherever "objects" stands in it.
    for (auto& [key, value] : tree.items()) {
      if (key == "name" || key == "objects") continue;
      auto& settings = scene_settings();
      auto it = settings.find(key);
      if (it == settings.end()) throw DataError(data.file, "/" + key, "unknown scene setting '" + key + "'");
      // A FieldContext needs an object to refer to, though a setting belongs to none. The first
      // root is borrowed, or a temporary object is made for the call when the world has no root.
      GameObject* any = world_.roots().empty() ? nullptr : world_.roots().front().get();
      GameObject& holder = any ? *any : world_.create("scene settings");
      FieldContext ctx{*this, holder, data.file, "/" + key};
      it->second(world_, value, ctx);
      if (!any) world_.destroy(holder);
    }
    if (tree.contains("objects")) {
      if (!tree["objects"].is_array()) throw DataError(data.file, "/objects", "expected a list of objects");
      for (std::size_t i = 0; i < tree["objects"].size(); ++i)
        built.emplace_back(
            build_node(tree["objects"][i], data.file, "/objects/" + std::to_string(i), nullptr, 0));
    }
    resolve();
  } catch (...) {
    deferred_.clear();
    for (auto& r : built)
      if (r) {
        r->set_active(false);
        world_.destroy(*r);
      }
    world_.end_build();
    throw;
  }
  world_.end_build();
}

GameObject& TreeBuilder::build_node(const json& node, const std::string& file, const std::string& path,
                                    GameObject* parent, int depth) {
  if (!node.is_object()) throw DataError(file, path, "expected an object");
  // `depth` counts template expansions, not levels of children: it grows only where a template is
  // entered below. A template whose top node includes itself creates no object on the way down, so
  // only this test ends it, at depth 33.
  if (depth > kMaxTemplateDepth)
    throw DataError(file, path, "templates nest too deep (a template includes itself?)");
  // Measured on the live parents, so it includes whatever the tree is being built under. A parent
  // at level 63 can still take a child, which becomes level 64; that child can take none.
  if (object_depth(parent) >= kMaxObjectDepth)
    throw DataError(
        file, path,
        "objects nest too deep (more than " + std::to_string(kMaxObjectDepth) + " levels of children)");
  if (auto t = node.find("template"); t != node.end()) {
    if (!t->is_string()) throw DataError(file, path + "/template", "expected a template name");
    // Holding the pointer here keeps the parsed tree alive while it is being walked, whatever
    // happens to the cache.
    std::shared_ptr<const TemplateData> data;
    try {
      data = Resources::get().template_named(t->get<std::string>());
    } catch (const DataError& e) {
      // A failure to load the template as a whole has no JSON path, so it is reported at the place
      // that asked for it. Errors inside the template's nodes arise after this try block and keep
      // the template's own file and path.
      if (e.file() == t->get<std::string>() || e.json_path().empty())
        throw DataError(file, path + "/template", e.what());
      throw;
    }
    // The template is built in full first and this node is applied on top, so the node's values
    // win. Messages about the override name the including file, not the template.
    GameObject& obj = build_node(data->tree, data->file, "", parent, depth + 1);
    apply(obj, node, file, path, true, depth);
    return obj;
  }
  std::string name = "Object";
  if (auto n = node.find("name"); n != node.end()) {
    if (!n->is_string()) throw DataError(file, path + "/name", "expected a string");
    name = n->get<std::string>();
  }
  GameObject& obj = world_.create(name, parent);
  // The caller has no reference to obj until this returns, so it has to be destroyed here if apply
  // fails.
  try {
    apply(obj, node, file, path, false, depth);
  } catch (...) {
    obj.set_active(false);
    world_.destroy(obj);
    throw;
  }
  return obj;
}

// Parts the data leaves out come from `fill`, not from the object's present value. With the scale
// default {1, 1, 1}, 2 gives {2, 2, 1} and [3, 4] gives {3, 4, 1}; an override position of [3, 4]
// therefore puts z back to 0.
Vec3 TreeBuilder::read_vec3(GameObject& obj, const json& j, const std::string& file, const std::string& path,
                            Vec3 fill, NumberRange range) {
  FieldContext ctx{*this, obj, file, path};
  if (j.is_number()) {
    float v = static_cast<float>(read_number(j, range, ctx));
    return {v, v, fill.z};  // a single number scales the plane; z keeps its default
  }
  if (!j.is_array() || j.size() < 2 || j.size() > 3)
    throw DataError(file, path, "expected a number or a list of 2 or 3 numbers");
  float out[3] = {fill.x, fill.y, fill.z};
  for (std::size_t i = 0; i < j.size(); ++i) {
    FieldContext item{*this, obj, file, path + "/" + std::to_string(i)};
    out[i] = static_cast<float>(read_number(j[i], range, item));
  }
  return {out[0], out[1], out[2]};
}

void TreeBuilder::apply(GameObject& obj, const json& node, const std::string& file, const std::string& path,
                        bool is_override, int depth) {
  // nlohmann::json keeps object keys sorted, so the order in the file has no effect: "children" is
  // handled before "components", and both before "position".
  for (auto& [key, value] : node.items()) {
    std::string kp = path + "/" + key;
    if (!kNodeKeys.count(key)) throw DataError(file, kp, "unknown key '" + key + "'");
    if (key == "name") {
      if (!value.is_string()) throw DataError(file, kp, "expected a string");
      obj.set_name(value.get<std::string>());
    } else if (key == "tag") {
      if (!value.is_string()) throw DataError(file, kp, "expected a string");
      obj.set_tag(value.get<std::string>());
    } else if (key == "layer") {
      if (!value.is_number_integer() || value.get<int>() < 0 || value.get<int>() > 31)
        throw DataError(file, kp, "expected a layer number 0 to 31");
      obj.set_layer(value.get<int>());
    } else if (key == "active") {
      if (!value.is_boolean()) throw DataError(file, kp, "expected true or false");
      obj.set_active(value.get<bool>());
    } else if (key == "persistent") {
      if (!value.is_boolean()) throw DataError(file, kp, "expected true or false");
      obj.set_persistent(value.get<bool>());
    } else if (key == "position") {
      obj.transform().set_local_position(read_vec3(obj, value, file, kp, {0, 0, 0}, kPositionRange));
    } else if (key == "rotation") {
      constexpr NumberRange kAny{-kMaxDataNumber, kMaxDataNumber};
      // A lone number is a turn about z, so it can't go through read_vec3, which would put it in x
      // and y.
      if (value.is_number()) {
        FieldContext ctx{*this, obj, file, kp};
        obj.transform().set_local_euler({0, 0, static_cast<float>(read_number(value, kAny, ctx))});
      } else {
        obj.transform().set_local_euler(read_vec3(obj, value, file, kp, {0, 0, 0}, kAny));
      }
    } else if (key == "scale") {
      obj.transform().set_local_scale(read_vec3(obj, value, file, kp, {1, 1, 1}, kScaleRange));
    } else if (key == "components") {
      add_or_override_components(obj, value, file, kp, is_override);
    } else if (key == "children") {
      if (!value.is_array()) throw DataError(file, kp, "expected a list of objects");
      // Only the children the object had before this list can be changed by name: children the list
      // itself adds are new objects even when several share a name.
      const std::size_t inherited = obj.child_count();
      for (std::size_t i = 0; i < value.size(); ++i) {
        const json& c = value[i];
        std::string cp = kp + "/" + std::to_string(i);
        GameObject* existing = nullptr;
        // In an override, a child without a template that names an existing child changes that child.
        if (is_override && c.is_object() && !c.contains("template") && c.contains("name") &&
            c["name"].is_string()) {
          const std::string& name = c["name"].get_ref<const std::string&>();
          for (std::size_t k = 0; k < inherited && !existing; ++k)
            if (obj.child(k)->name() == name) existing = obj.child(k);
        }
        // The first inherited child with the name is taken, and two entries with the same name
        // both change that one. The override goes on down through its children; with no match the
        // entry becomes a new child.
        if (existing)
          apply(*existing, c, file, cp, true, depth);
        else
          build_node(c, file, cp, &obj, depth);
      }
    }
  }
}

void TreeBuilder::add_or_override_components(GameObject& obj, const json& list, const std::string& file,
                                             const std::string& path, bool is_override) {
  if (!list.is_array()) throw DataError(file, path, "expected a list of components");
  // Behaviours already dealt with by this list, so that entries of one type pair up in order. If
  // the template has two Bullets and the override lists three, the first two entries change them
  // and the third adds a new one.
  std::vector<Behaviour*> overridden;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const json& c = list[i];
    std::string cp = path + "/" + std::to_string(i);
    if (!c.is_object()) throw DataError(file, cp, "expected an object");
    auto t = c.find("type");
    if (t == c.end() || !t->is_string())
      throw DataError(file, cp + "/type", "every component needs a \"type\"");
    const TypeInfo* info = TypeRegistry::get().find(t->get<std::string>());
    if (!info) throw DataError(file, cp + "/type", "unknown component type '" + t->get<std::string>() + "'");
    Behaviour* target = nullptr;
    if (is_override) {
      // The type must be the very same registered one; a behaviour of a derived type does not
      // match.
      for (auto& b : obj.behaviours())
        if (b->type_info() == info &&
            std::find(overridden.begin(), overridden.end(), b.get()) == overridden.end()) {
          target = b.get();
          break;
        }
    }
    bool fresh = !target;
    std::unique_ptr<Behaviour> made;
    if (fresh) {
      made = TypeRegistry::get().make(*info);
      target = made.get();
    }
    for (auto& [key, value] : c.items()) {
      if (key == "type") continue;
      const FieldInfo* f = info->field(key);
      if (!f) throw DataError(file, cp + "/" + key, "unknown field '" + key + "' of " + info->name);
      FieldContext ctx{*this, obj, file, cp + "/" + key};
      f->load(*target, value, ctx);
    }
    // Attached only after its fields have loaded: if one throws, `made` frees the behaviour and
    // the object never holds it.
    if (fresh) obj.attach(std::move(made));
    // New behaviours are noted too, or the next entry of the same type would change this one
    // instead of adding another.
    overridden.push_back(target);
  }
}

void TreeBuilder::resolve() {
  // Setters may defer further references (a reference to a template that is built here is not one);
  // take them in batches.
  while (!deferred_.empty()) {
    // Swapped out so that a setter can add to deferred_ without disturbing this loop; the outer
    // loop takes up what was added.
    std::vector<Deferred> batch;
    batch.swap(deferred_);
    for (auto& d : batch) {
      // The base matters only for relative paths; one starting with '/' is looked up from the
      // world. A relative path whose base is gone ends in the error below.
      GameObject* base = d.base.get();
      GameObject* target = nullptr;
      if (!d.ref.empty() && d.ref.front() == '/')
        target = world_.find_path(d.ref);
      else if (base)
        target = base->find(d.ref);
      if (!target) throw DataError(d.file, d.path, "no object at '" + d.ref + "'");
      d.set(*target);
    }
  }
}

}  // namespace engine
