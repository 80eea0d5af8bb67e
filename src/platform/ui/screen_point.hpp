// Where an object appears on screen, for scripted clicks.
#pragma once

#include <optional>

#include "platform/math/vec.hpp"

namespace engine {

class GameObject;

// Screen pixel point (origin top-left) of the object's centre: the centre of its UI rectangle if it
// has one, else its position, through the scene's camera and the window (1280 x 720 headless).
// Nothing if the object is hidden, squashed to nothing by a scale of 0, or outside the window.
std::optional<Vec2> screen_point_of(const GameObject& object);

}  // namespace engine
