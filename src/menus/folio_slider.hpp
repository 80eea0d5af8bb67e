// Turns the level select's scroll view into pages: lays the page containers out edge to edge, opens on
// the page of the highest open level, lets a drag, the previous and next buttons, the mouse wheel and
// the arrow keys slide exactly to a page, keeps one page indicator icon highlighted and shows only the
// current page. Works on the scroll view's content position, in the scroll view's units.
#pragma once

#include <vector>

#include "platform/object/behaviour.hpp"
#include "platform/render/sprite.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/scroll_view.hpp"
#include "platform/ui/ui_rect.hpp"

namespace zorbelin {

class FolioSlider : public engine::Behaviour {
 public:
  int startingPage = 0;
  // A drag must last longer than this (seconds of unscaled time) to count as a swipe ...
  float fastSwipeThresholdTime = 0.05f;
  // ... and move the content farther than this.
  int fastSwipeThresholdDistance = 100;
  engine::Ref<engine::GameObject> prevButton, nextButton;
  engine::Sprite unselectedPage, selectedPage;
  // Its children are the page indicator icons, one per page.
  engine::Ref<engine::GameObject> pageSelectionIcons;

  // A swipe must also move the content less than one page.
  int _fastSwipeThresholdMaxLimit = 0;
  engine::Ref<engine::ScrollView> _scrollRectComponent;
  engine::Ref<engine::UiRect> _scrollRectRect;
  engine::Ref<engine::UiRect> _container;
  bool _horizontal = true;
  int _pageCount = 0;
  int _currentPage = 0;
  bool _lerp = false;
  engine::Vec2 _lerpTo{0, 0};
  std::vector<engine::Vec2> _pagePositions;
  bool _dragging = false;
  float _timeStamp = 0;
  engine::Vec2 _startPosition{0, 0};
  bool _showPageSelection = false;
  int _previousPageSelectionIndex = -1;
  engine::Ref<engine::Button> btnLeft, btnRight;
  // One slot per icon; an icon without an image leaves its slot empty.
  std::vector<engine::Ref<engine::Image>> _pageSelectionImages;

  void on_start() override;
  void on_frame() override;

  void NextScreen();
  void PreviousScreen();
  // Jumps to a page without sliding (the indicator icons' buttons).
  void MoveDownButton(int _page);

  void OnBeginDrag();
  void OnDrag();
  void OnEndDrag();

  bool started() const { return started_; }

 private:
  void SetPagePositions();
  void SetPage(int page);
  void LerpToPage(int page);
  void InitPageSelection();
  void SetPageSelection(int page);
  int GetNearestPage() const;
  // Page container i of the level select at `current_scale` if it is the current page, else at 0.
  void ShowOnlyCurrentPage(float current_scale);
  int icon_count() const;
  engine::Vec2 content_position() const;
  void set_content_position(engine::Vec2 p);
  // The mouse wheel and the paging keys.
  void DesktopPaging();

  bool started_ = false;
};

}  // namespace zorbelin
