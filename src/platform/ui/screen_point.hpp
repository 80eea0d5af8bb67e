// Where an object appears on screen, for scripted clicks.
#pragma once

#include <optional>

#include "platform/math/vec.hpp"

namespace engine {

class GameObject;

// Screen pixel point of the object's centre (origin top-left), or nothing if it cannot be shown.
std::optional<Vec2> screen_point_of(const GameObject& object);

}  // namespace engine
