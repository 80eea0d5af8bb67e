// Level 5's shop tutorial: the first time the shop is opened from the level's tutorial, the first item
// is lifted above a dark overlay with the hand on its buy button; buying Damage, Ricochetes, Tracer and
// Length in turn moves the hand on, and after Length every item can be bought.
#pragma once

namespace engine {
class GameObject;
}

namespace zorbelin {

class GameController;

// Called by the shop button once the shop is shown; does nothing unless this is that first opening.
void StartShopTutorial(GameController& gc);
// Called by an item of the level's shop after it was bought, before its new level is saved.
void ShopTutorialStep(GameController& gc, engine::GameObject& item);

}  // namespace zorbelin
