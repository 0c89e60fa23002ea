/*
 * Turns window messages into state changes and repaints. The timer, clicks and the wheel update
 * gApp and invalidate the window; OnPaint later draws the whole frame from that state. Painting
 * also leaves the hit regions in gRender, and a click is matched against them, so it resolves to
 * what was last drawn. The class must be registered before the window is created, and creation
 * sets up the state and starts the timer before the message loop runs.
 */
#include "app/main_window.h"

#include <cassert>

#include "app/actions.h"
#include "app/app_state.h"
#include "app/page_table.h"
#include "render/kit.h"

namespace {

constexpr const WCHAR* WindowClassName = L"MarbelquistClockWindow";
constexpr const WCHAR* WindowTitle = L"MarbelquistClock - Time Studio";
constexpr UINT_PTR TickTimerId = 1;
constexpr UINT TickPeriodMs = 50;

// Invariants of every completed paint: the navigation entries come first and
// the primitives have deleted every brush and pen they made.
void CheckPaintInvariants() {
#ifndef NDEBUG
  assert(gRender.hitRegions.size() >= PageCount);
  // Entry i must select page i: the third entry, for example, carries SelectPage with argument 2.
  for (int32_t i = 0; i < PageCount; ++i) {
    assert(gRender.hitRegions[i].action == static_cast<int32_t>(Action::SelectPage));
    assert(gRender.hitRegions[i].argument == i);
  }
  assert(KitObjectsAlive() == 0);
#endif
}

LRESULT OnCreate(HWND window) {
  // The state comes before the timer, so the first tick finds the alarms and zones set up.
  InitAppState(window);
  SetTimer(window, TickTimerId, TickPeriodMs, nullptr);
  return 0;
}

LRESULT OnDestroy(HWND window) {
  KillTimer(window, TickTimerId);
  ClearFontCache();
  // Makes GetMessageW return 0, which ends RunMessageLoop with exit code 0.
  PostQuitMessage(0);
  return 0;
}

LRESULT OnSize(HWND window) {
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

// Composes the picture off-screen and copies it in one block.
void PaintOffscreen(HDC target, int32_t w, int32_t h) {
  HDC memory = CreateCompatibleDC(target);
  // Made from the target, not from the memory DC: a new memory DC holds a 1 x 1 monochrome bitmap,
  // and a bitmap compatible with it would be monochrome too.
  HBITMAP bitmap = CreateCompatibleBitmap(target, w, h);
  if (memory == nullptr || bitmap == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  PaintAppFrame(memory, w, h);
  BitBlt(target, 0, 0, w, h, memory, 0, 0, SRCCOPY);
  // A bitmap must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  CheckPaintInvariants();
}

LRESULT OnPaint(HWND window) {
  PAINTSTRUCT paint = {};
  HDC target = BeginPaint(window, &paint);
  RECT client = {};
  GetClientRect(window, &client);
  int32_t w = client.right - client.left;
  int32_t h = client.bottom - client.top;
  // A minimised window has an empty client area and draws nothing, but BeginPaint and EndPaint
  // still run, or WM_PAINT would keep coming back.
  if (w > 0 && h > 0) PaintOffscreen(target, w, h);
  EndPaint(window, &paint);
  return 0;
}

// The paint covers every pixel, so there is nothing to erase.
LRESULT OnEraseBkgnd() { return 1; }

LRESULT OnGetMinMaxInfo(LPARAM lParam) {
  MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
  info->ptMinTrackSize.x = 1050;
  info->ptMinTrackSize.y = 750;
  return 0;
}

// Normally true once a second, on the first tick that sees a new one. While a running stopwatch or
// countdown is the page shown, it is true on each tick, about 20 times a second.
bool RepaintDue(WORD second) {
  if (second != gApp.lastPaintedSecond) return true;
  if (gApp.stopwatch.running && gApp.currentPage == Page::Stopwatch) return true;
  return gApp.countdown.running && gApp.currentPage == Page::Countdown;
}

LRESULT OnTimer(HWND window, WPARAM id) {
  if (id != TickTimerId) return 0;
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  if (RepaintDue(local.wSecond)) {
    // Recorded and invalidated before CheckTimers, which can hold this tick up while a box is
    // open.
    gApp.lastPaintedSecond = local.wSecond;
    InvalidateRect(window, nullptr, FALSE);
  }
  CheckTimers(local);
  return 0;
}

// Later regions win, so the list is searched from its end.
LRESULT OnLButtonDown(LPARAM lParam) {
  POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  // Counting down to 1 and indexing with i - 1 keeps the unsigned index from wrapping, and an
  // empty list runs no step. PtInRect leaves out the right and bottom edges, so touching regions
  // do not both claim a pixel.
  for (size_t i = gRender.hitRegions.size(); i > 0; --i) {
    const HitRegion& region = gRender.hitRegions[i - 1];
    if (PtInRect(&region.rect, point)) {
      HandleAction(region.action, region.argument);
      break;
    }
  }
  return 0;
}

LRESULT OnMouseWheel(HWND window, WPARAM wParam) {
  if (gApp.currentPage != Page::Alarms) return 0;
  ScrollAlarmsByWheel(gApp.alarms, GET_WHEEL_DELTA_WPARAM(wParam));
  InvalidateRect(window, nullptr, FALSE);
  return 0;
}

}  // namespace

void CheckTimers(const SYSTEMTIME& local) {
  if (CheckCountdown(gApp.countdown, gApp.mainWindow)) {
    // If the box opened at 07:29 and was closed at 07:31, the alarms are checked for 07:31.
    SYSTEMTIME after = {};
    GetLocalTime(&after);
    CheckAlarms(gApp.alarms, gApp.mainWindow, after);
    return;
  }
  CheckAlarms(gApp.alarms, gApp.mainWindow, local);
}

void CheckTimers() {
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  CheckTimers(local);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: return OnDestroy(window);
    case WM_SIZE: return OnSize(window);
    case WM_PAINT: return OnPaint(window);
    case WM_ERASEBKGND: return OnEraseBkgnd();
    case WM_GETMINMAXINFO: return OnGetMinMaxInfo(lParam);
    case WM_TIMER: return OnTimer(window, wParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(lParam);
    case WM_MOUSEWHEEL: return OnMouseWheel(window, wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

bool RegisterMainWindowClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass = {};
  windowClass.cbSize = sizeof(windowClass);
  // Without CS_HREDRAW and CS_VREDRAW a resize does not invalidate the whole client area; OnSize
  // does that.
  windowClass.style = 0;
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = WindowClassName;
  return RegisterClassExW(&windowClass) != 0;
}

HWND CreateMainWindow(HINSTANCE instance) {
  return CreateWindowExW(0, WindowClassName, WindowTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                         CW_USEDEFAULT, 1210, 850, nullptr, nullptr, instance, nullptr);
}

int RunMessageLoop() {
  MSG message = {};
  BOOL result;
  // GetMessageW returns -1 on failure, which a plain truth test would take for a message, hence
  // the comparison with 0.
  while ((result = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  // On failure the message was never filled, so its wParam means nothing.
  return result < 0 ? 1 : static_cast<int>(message.wParam);
}
