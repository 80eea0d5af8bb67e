/*
 * Turns a scroll view into a pager that comes to rest on whole pages. on_start finds the parts,
 * lays the pages out and records in _pagePositions the content position that centres each one; the
 * paging, dragging and icon code all work from that list. Buttons, keys, the wheel and the end of
 * a drag go through LerpToPage, which sets a target that on_frame then approaches, while
 * MoveDownButton jumps there directly. _currentPage names the page being headed for, so it changes
 * before the content arrives.
 */
#include "menus/folio_slider.hpp"

#include <algorithm>
#include <string>

#include "menus/level_controller.hpp"
#include "platform/data/type_registry.hpp"
#include "platform/input/input.hpp"
#include "platform/object/world.hpp"
#include "platform/ui/ui_actions.hpp"

namespace zorbelin {

using engine::FieldBinder;
using engine::GameObject;
using engine::Ref;
using engine::Vec2;

ZB_REGISTER(FolioSlider) {
  f.field("startingPage", &FolioSlider::startingPage);
  f.field("fastSwipeThresholdTime", &FolioSlider::fastSwipeThresholdTime);
  f.field("fastSwipeThresholdDistance", &FolioSlider::fastSwipeThresholdDistance);
  f.field("prevButton", &FolioSlider::prevButton);
  f.field("nextButton", &FolioSlider::nextButton);
  f.field("unselectedPage", &FolioSlider::unselectedPage);
  f.field("selectedPage", &FolioSlider::selectedPage);
  f.field("pageSelectionIcons", &FolioSlider::pageSelectionIcons);
}

ZB_UI_ACTIONS(FolioSlider) {
  a.add("NextScreen", &FolioSlider::NextScreen);
  a.add("PreviousScreen", &FolioSlider::PreviousScreen);
  a.add("MoveDownButton", &FolioSlider::MoveDownButton);
}

namespace {
float squared(Vec2 v) {
  return v.x * v.x + v.y * v.y;
}
}  // namespace

Vec2 FolioSlider::content_position() const {
  return _scrollRectComponent ? _scrollRectComponent->content_position() : Vec2{0, 0};
}

void FolioSlider::set_content_position(Vec2 p) {
  if (_scrollRectComponent) _scrollRectComponent->set_content_position(p);
}

int FolioSlider::icon_count() const {
  return pageSelectionIcons ? static_cast<int>(pageSelectionIcons->child_count()) : 0;
}

void FolioSlider::on_start() {
  // 1.
  _scrollRectComponent = Ref<engine::ScrollView>(game_object().get_component<engine::ScrollView>());
  _scrollRectRect = Ref<engine::UiRect>(game_object().get_component<engine::UiRect>());
  GameObject* content = _scrollRectComponent ? _scrollRectComponent->content.get() : nullptr;
  // SetPagePositions writes the content's size through this rectangle and returns early without
  // one, which would leave no positions to page to.
  if (content && !content->get_component<engine::UiRect>()) content->add_component<engine::UiRect>();
  _container = Ref<engine::UiRect>(content ? content->get_component<engine::UiRect>() : nullptr);
  _pageCount = content ? static_cast<int>(content->child_count()) : 0;
  btnLeft = Ref<engine::Button>(prevButton ? prevButton->get_component<engine::Button>() : nullptr);
  btnRight = Ref<engine::Button>(nextButton ? nextButton->get_component<engine::Button>() : nullptr);
  // 2.
  const bool h = _scrollRectComponent && _scrollRectComponent->horizontal;
  const bool v = _scrollRectComponent && _scrollRectComponent->vertical;
  // Exactly one axis must be enabled to choose a direction; both or neither falls through to
  // horizontal with a log line.
  if (h && !v) {
    _horizontal = true;
  } else if (v && !h) {
    _horizontal = false;
  } else {
    world().log().write("Confusing setting of horizontal/vertical direction. Default set to horizontal.");
    _horizontal = true;
  }
  // 3.
  _lerp = false;
  // 4.
  const int unlock = LevelController::level_unlock;
  // Opens on the page that holds the newest unlocked level: 30 gives page 0, 31 gives page 1 and
  // 61 gives page 2. Above 90 the registered startingPage stays as it is.
  if (unlock < 31)
    startingPage = 0;
  else if (unlock <= 60)
    startingPage = 1;
  else if (unlock <= 90)
    startingPage = 2;
  // 5.
  SetPagePositions();
  // The order matters here: SetPage indexes the positions just computed, and InitPageSelection
  // must build the icon list before SetPageSelection can mark one.
  SetPage(startingPage);
  InitPageSelection();
  SetPageSelection(startingPage);
  // 6.
  ShowOnlyCurrentPage(0.93f);
  // 7.
  Ref<FolioSlider> self(*this);
  // The handlers hold a Ref and test it, so an event that comes after this slider is gone does
  // nothing.
  if (btnRight)
    btnRight->on_click.add([self] {
      if (self) self->NextScreen();
    });
  if (btnLeft)
    btnLeft->on_click.add([self] {
      if (self) self->PreviousScreen();
    });
  if (_scrollRectComponent) {
    _scrollRectComponent->on_begin_drag.add([self] {
      if (self) self->OnBeginDrag();
    });
    _scrollRectComponent->on_drag.add([self] {
      if (self) self->OnDrag();
    });
    _scrollRectComponent->on_end_drag.add([self] {
      if (self) self->OnEndDrag();
    });
  }
  started_ = true;
}

void FolioSlider::SetPagePositions() {
  if (!_scrollRectRect || !_container) return;
  // Page sizes are cut to whole units, and the integer halves below build on them.
  const int w = static_cast<int>(_scrollRectRect->size.x);
  const int h = static_cast<int>(_scrollRectRect->size.y);
  int W = 0, H = 0;
  if (_horizontal) {
    W = _pageCount * w;
    _fastSwipeThresholdMaxLimit = w;
  } else {
    H = _pageCount * h;
    _fastSwipeThresholdMaxLimit = h;
  }
  _container->size = {static_cast<float>(W), static_cast<float>(H)};
  engine::Transform& ct = _container->game_object().transform();
  ct.set_local_position({static_cast<float>(W / 2), static_cast<float>(H / 2), ct.local_position().z});
  _pagePositions.clear();
  GameObject& c = _container->game_object();
  for (int i = 0; i < _pageCount; ++i) {
    // Offsets are from the content's centre. Three pages 800 wide make W 2400 and put the pages at
    // -800, 0 and 800. Vertical pages run downwards, so three of height 600 sit at 600, 0 and
    // -600.
    Vec2 p = _horizontal ? Vec2{static_cast<float>(i * w + w / 2 - W / 2), 0}
                         : Vec2{0, static_cast<float>(H / 2 - h / 2 - i * h)};
    engine::Transform& pt = c.child(static_cast<std::size_t>(i))->transform();
    pt.set_local_position({p.x, p.y, pt.local_position().z});
    // Negated because the content moves opposite to the page it brings into view: the page at 800
    // is centred when the content is at -800.
    _pagePositions.push_back({-p.x, -p.y});
  }
}

void FolioSlider::SetPage(int page) {
  if (_pageCount <= 0) return;
  page = std::clamp(page, 0, _pageCount - 1);
  set_content_position(_pagePositions[static_cast<std::size_t>(page)]);
  _currentPage = page;
}

// Only sets the target; on_frame does the moving. As _currentPage changes at once, a second call
// during a slide counts on from the new target. Past either end the page is clamped, so the slide
// goes to the end page.
void FolioSlider::LerpToPage(int page) {
  if (_pageCount <= 0) return;
  page = std::clamp(page, 0, _pageCount - 1);
  _lerpTo = _pagePositions[static_cast<std::size_t>(page)];
  _lerp = true;
  _currentPage = page;
}

void FolioSlider::InitPageSelection() {
  _showPageSelection = unselectedPage && selectedPage;
  if (_showPageSelection) {
    // Icons are matched to pages by index, so a differing count turns the icons off rather than
    // marking the wrong one.
    if (!pageSelectionIcons || icon_count() != _pageCount) {
      world().log().write("Different count of pages and selection icons - will not show page selection");
      _showPageSelection = false;
    } else {
      // No icon is marked yet; -1 lets the first SetPageSelection through and leaves it no old
      // icon to reset.
      _previousPageSelectionIndex = -1;
      _pageSelectionImages.clear();
      for (int i = 0; i < icon_count(); ++i) {
        engine::Image* img =
            pageSelectionIcons->child(static_cast<std::size_t>(i))->get_component<engine::Image>();
        if (!img)
          world().log().write("Page selection icon at position " + std::to_string(i) +
                              " is missing Image component");
        // A missing image is stored as null to keep the later indexes in line with their pages;
        // SetPageSelection skips it.
        _pageSelectionImages.push_back(Ref<engine::Image>(img));
      }
    }
  }
}

void FolioSlider::SetPageSelection(int page) {
  // Called on every frame of a slide, so it returns at once while the nearest page is unchanged.
  if (!_showPageSelection || page == _previousPageSelectionIndex) return;
  auto slot = [&](int i) -> engine::Image* {
    return i >= 0 && i < static_cast<int>(_pageSelectionImages.size())
               ? _pageSelectionImages[static_cast<std::size_t>(i)].get()
               : nullptr;
  };
  if (_previousPageSelectionIndex >= 0)
    if (engine::Image* old = slot(_previousPageSelectionIndex)) {
      old->sprite = unselectedPage;
      old->transform().set_local_scale({1, 1, 1});
    }
  if (engine::Image* now = slot(page)) {
    now->sprite = selectedPage;
    now->transform().set_local_scale({1.25f, 1.25f, 1.25f});
  }
  _previousPageSelectionIndex = page;
}

int FolioSlider::GetNearestPage() const {
  // Without positions there is nothing to measure, so the current page stands.
  if (_pagePositions.empty()) return _currentPage;
  const Vec2 at = content_position();
  int nearest = 0;
  float best = squared(_pagePositions[0] - at);
  for (std::size_t i = 1; i < _pagePositions.size(); ++i) {
    float d = squared(_pagePositions[i] - at);
    // Squared distances order the same as real ones. Halfway between two pages the lower index
    // wins, since an equal distance does not replace it.
    if (d < best) {
      best = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

// Hides the other pages by scaling them to zero; they stay active. It goes by _currentPage, so a
// slide shows its target page from the first frame, before the content gets there.
void FolioSlider::ShowOnlyCurrentPage(float current_scale) {
  LevelController* lc = LevelController::instance.get();
  if (!lc) return;
  for (int i = 0; i < icon_count() && i < static_cast<int>(lc->lst_page.size()); ++i) {
    GameObject* page = lc->lst_page[static_cast<std::size_t>(i)].get();
    if (!page) continue;
    page->transform().set_local_scale(i == _currentPage ? engine::Vec3{current_scale, current_scale, 1}
                                                        : engine::Vec3{0, 0, 0});
  }
}

void FolioSlider::on_frame() {
  DesktopPaging();
  if (!_lerp) return;
  // 1. A fixed share per frame, whatever the frame's length.
  Vec2 p = content_position();
  // A gap of 100 units becomes 90, then 81, and falls under half a unit on the 51st step.
  p = p + (_lerpTo - p) * 0.1f;
  set_content_position(p);
  // 2.
  if (squared(p - _lerpTo) < 0.25f) {
    // The limit of 0.25 is a squared distance, so this is reached within half a unit. The steps
    // shrink with the gap, so the last bit is closed by placing the content exactly.
    set_content_position(_lerpTo);
    _lerp = false;
    // Clears the scroll view's remaining speed so that it does not carry the content off the page.
    if (_scrollRectComponent) _scrollRectComponent->velocity = {0, 0};
  }
  // 3.
  if (_showPageSelection) SetPageSelection(GetNearestPage());
  // 4.
  ShowOnlyCurrentPage(0.9f);
  // 5.
  if (btnLeft) btnLeft->interactable = _currentPage != 0;
  if (btnRight) btnRight->interactable = _currentPage != icon_count() - 1;
}

void FolioSlider::DesktopPaging() {
  const engine::Input& in = engine::Input::of(world());
  // While the content is being dragged, keys and the wheel are ignored, so they cannot start a
  // slide against the drag.
  if (_scrollRectComponent && _scrollRectComponent->dragging()) return;
  int step = 0;
  for (const char* k : {"left", "pageup"})
    if (in.key(k)) step = -1;
  // Checked after the backward keys, so forward wins when both are down.
  for (const char* k : {"right", "pagedown"})
    if (in.key(k)) step = 1;
  // One page per turn of the wheel: the notches of a turn come over several frames, and a slide under
  // way takes none of them.
  const Vec2 wheel = in.wheel();
  // A horizontal slider prefers sideways wheel movement and otherwise uses the vertical one. The
  // vertical sign is flipped: a wheel.y of -1 gives a turn of 1, which is the next page.
  const float turn = _horizontal ? (wheel.x != 0 ? wheel.x : -wheel.y) : -wheel.y;
  if (step == 0 && turn != 0 && !_lerp) step = turn > 0 ? 1 : -1;
  if (step > 0) NextScreen();
  if (step < 0) PreviousScreen();
}

void FolioSlider::NextScreen() {
  LerpToPage(_currentPage + 1);
}

void FolioSlider::PreviousScreen() {
  LerpToPage(_currentPage - 1);
}

void FolioSlider::MoveDownButton(int _page) {
  // Ignored during a slide, which would otherwise pull the content away from the page set here.
  if (_lerp) return;
  SetPage(_page);
  SetPageSelection(_page);
  ShowOnlyCurrentPage(0.9f);
}

void FolioSlider::OnBeginDrag() {
  // Stops a slide under way, so that on_frame does not move the content against the drag.
  _lerp = false;
  _dragging = false;
}

void FolioSlider::OnDrag() {
  // The start time and position are taken at the first drag event, not in OnBeginDrag; later
  // events move the icon mark to the nearest page.
  if (!_dragging) {
    _dragging = true;
    _timeStamp = static_cast<float>(world().clock().unscaled_time());
    _startPosition = content_position();
  } else if (_showPageSelection) {
    SetPageSelection(GetNearestPage());
  }
}

void FolioSlider::OnEndDrag() {
  const Vec2 at = content_position();
  // Positive means towards the next page on either axis. Content pulled left from 800 to 650 gives
  // 150, and vertical content raised from -600 to -450 gives 150 too.
  const float d = _horizontal ? _startPosition.x - at.x : at.y - _startPosition.y;
  const float held = static_cast<float>(world().clock().unscaled_time()) - _timeStamp;
  const float ad = d < 0 ? -d : d;
  if (held > fastSwipeThresholdTime && ad > static_cast<float>(fastSwipeThresholdDistance) &&
      ad < static_cast<float>(_fastSwipeThresholdMaxLimit)) {
    if (d > 0)
      NextScreen();
    else
      PreviousScreen();
  } else {
    // The nearest page can be the one the drag began on, and then the content slides back to it.
    LerpToPage(GetNearestPage());
  }
  _dragging = false;
}

}  // namespace zorbelin
