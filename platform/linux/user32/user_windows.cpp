// Window classes and windows.
//
// Implements: RegisterClassExW, CreateWindowExW, DestroyWindow, IsWindow,
// ShowWindow, EnableWindow, IsWindowEnabled, GetClientRect, GetWindowRect,
// SetWindowPos, PtInRect, LoadCursorW, LoadIconW,
// GetLastError and SetLastError; the window table the other parts share.
// Limits: top-level windows only (a parent is validated but not used); no
// window extra bytes, menus or non-client messages beyond WM_NCCREATE and
// WM_NCDESTROY; the frame is a fixed 16 x 39 pixels. Handles are never
// reused, so a stale handle always fails. While minimised GetWindowRect
// gives the parked rectangle Windows gives (-32000, -32000, 160 x 28).
#include <algorithm>
#include <cwctype>
#include <map>
#include <memory>

#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

struct UserState {
  std::vector<WindowClass> classes;
  std::map<uintptr_t, std::unique_ptr<Window>> windows;  // key order = creation order
  uintptr_t nextHandle = 0x10010;                        // stays clear of HWND_* values
  int nextAtom = 0xC000;
  int cascade = 0;  // CW_USEDEFAULT positions
  // The record found last: every tick and paint looks up the same window.
  // Handles are never reused, so it stays right until its record goes.
  uintptr_t lastKey = 0;
  Window* lastRecord = nullptr;
};

UserState& UserRecords() {
  static UserState state;
  return state;
}

thread_local DWORD lastError = 0;

void EraseWindowRecord(HWND handle) {
  UserState& u = UserRecords();
  u.lastKey = 0;
  u.lastRecord = nullptr;
  u.windows.erase(reinterpret_cast<uintptr_t>(handle));
}

bool SameName(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  return i == a.size() && b[i] == 0;
}

// A class name can be an atom in its low 16 bits, as MAKEINTATOM makes it.
WindowClass* FindClass(LPCWSTR name) {
  auto value = reinterpret_cast<uintptr_t>(name);
  for (auto& c : UserRecords().classes) {
    if (value < 0x10000 ? c.atom == value : SameName(c.name, name)) return &c;
  }
  return nullptr;
}

LONG ClampSide(long long value, long long low, long long high) {
  return static_cast<LONG>(std::clamp(value, low, std::max(low, high)));
}

// The outer size after the tracking limits, as every resize applies them.
POINT TrackedSize(const Window& w, long long width, long long height) {
  return {ClampSide(width, std::max<LONG>(w.minTrack.x, kFrameWidth), w.maxTrack.x),
          ClampSide(height, std::max<LONG>(w.minTrack.y, kFrameHeight), w.maxTrack.y)};
}

// Positions far off any screen are pulled in so that edges never overflow.
int ClampCoord(int value) { return std::clamp(value, -1000000, 1000000); }

void PlaceInitial(Window& w, int x, int y, int width, int height) {
  const POINT screen = CurrentBackend().screen();
  if (width == CW_USEDEFAULT) {
    width = screen.x * 3 / 4;
    height = screen.y * 3 / 4;
  }
  if (x == CW_USEDEFAULT) {
    x = y = 26 * (1 + UserRecords().cascade++ % 8);
  }
  x = ClampCoord(x);
  y = ClampCoord(y);
  w.outer = {x, y, x + std::clamp(width, 0, kMaxSide), y + std::clamp(height, 0, kMaxSide)};
}

// Where a window can be seen whole: the work area of its monitor, else the
// monitor, else the screen.
RECT WorkAreaOf(const Window& w) {
  const Backend& backend = CurrentBackend();
  const POINT size = backend.screen();
  const RECT screen{0, 0, size.x, size.y};
  RECT area = backend.workAreaOf  ? backend.workAreaOf(w.handle)
              : backend.monitorOf ? backend.monitorOf(w.handle)
                                  : screen;
  if (area.right - area.left <= 0 || area.bottom - area.top <= 0) area = screen;
  return area;
}

void AskMinMax(Window& w) {
  MINMAXINFO info{};
  const POINT screen = CurrentBackend().screen();
  info.ptMaxSize = {screen.x + kFrameWidth, screen.y + kFrameHeight};
  info.ptMaxPosition = {-kFrameLeft, -kFrameLeft};
  info.ptMinTrackSize = {136, 39};
  info.ptMaxTrackSize = {std::min(screen.x + 2 * kFrameWidth, kMaxSide),
                         std::min(screen.y + 2 * kFrameHeight, kMaxSide)};
  CallProc(w.handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  Window* again = PeekWindowRecord(w.handle);
  if (!again) return;
  // A minimum larger than the work area would push the window's frame off
  // the screen for good: it is held to the work area, and the picture is
  // cut at the bottom and right, as in any window smaller than its content.
  const RECT work = WorkAreaOf(*again);
  again->minTrack = {
      std::clamp<LONG>(info.ptMinTrackSize.x, 0, std::min(kMaxSide, work.right - work.left)),
      std::clamp<LONG>(info.ptMinTrackSize.y, 0, std::min(kMaxSide, work.bottom - work.top))};
  again->maxTrack = {std::clamp<LONG>(info.ptMaxTrackSize.x, again->minTrack.x, kMaxSide),
                     std::clamp<LONG>(info.ptMaxTrackSize.y, again->minTrack.y, kMaxSide)};
}

}  // namespace

POINT TrackedClientSize(const Window& w, long long width, long long height) {
  const POINT outer = TrackedSize(w, width + kFrameWidth, height + kFrameHeight);
  return {outer.x - kFrameWidth, outer.y - kFrameHeight};
}

namespace {

void ApplyOuterSize(Window& w, POINT size) {
  w.outer.right = w.outer.left + size.x;
  w.outer.bottom = w.outer.top + size.y;
}

// A window the system places starts whole in the work area: no larger, and
// moved in where its place would push it out.
void FitInWorkArea(Window& w) {
  const RECT work = WorkAreaOf(w);
  const LONG width = std::min(w.outer.right - w.outer.left, work.right - work.left);
  const LONG height = std::min(w.outer.bottom - w.outer.top, work.bottom - work.top);
  const LONG left = std::clamp(w.outer.left, work.left, work.right - width);
  const LONG top = std::clamp(w.outer.top, work.top, work.bottom - height);
  w.outer = {left, top, left + width, top + height};
}

void SendSize(HWND window) {
  Window* w = PeekWindowRecord(window);
  if (!w) return;
  if (w->minimized) {
    CallProc(window, WM_SIZE, SIZE_MINIMIZED, 0);
  } else {
    CallProc(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(ClientWidth(*w), ClientHeight(*w)));
  }
}

// Returns the new window, or null after destroying it when creation was refused.
HWND RunCreationMessages(HWND handle, CREATESTRUCTW& cs) {
  const auto param = reinterpret_cast<LPARAM>(&cs);
  if (!CallProc(handle, WM_NCCREATE, 0, param)) {
    if (PeekWindowRecord(handle)) CallProc(handle, WM_NCDESTROY, 0, 0);
    if (Window* w = PeekWindowRecord(handle)) {
      CurrentBackend().destroyWindow(*w);
      EraseWindowRecord(handle);
    }
    return nullptr;
  }
  if (!PeekWindowRecord(handle) || CallProc(handle, WM_CREATE, 0, param) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  if (!PeekWindowRecord(handle)) return nullptr;
  SendSize(handle);
  return PeekWindowRecord(handle) ? handle : nullptr;
}

}  // namespace

// ---- Shared with the other parts -------------------------------------------------------
Window* PeekWindowRecord(HWND handle) {
  UserState& u = UserRecords();
  const auto key = reinterpret_cast<uintptr_t>(handle);
  if (key == u.lastKey && key != 0) return u.lastRecord;
  auto it = u.windows.find(key);
  if (it == u.windows.end()) return nullptr;
  u.lastKey = key;
  u.lastRecord = it->second.get();
  return u.lastRecord;
}

Window* FindWindowRecord(HWND handle) {
  Window* w = PeekWindowRecord(handle);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

const std::map<uintptr_t, std::unique_ptr<Window>>& WindowTable() { return UserRecords().windows; }

std::vector<HWND> AllWindows() {
  std::vector<HWND> list;
  for (auto& [key, w] : UserRecords().windows) list.push_back(w->handle);
  return list;
}

int ClientWidth(const Window& w) {
  return w.minimized ? 0 : std::max<LONG>(0, w.outer.right - w.outer.left - kFrameWidth);
}

int ClientHeight(const Window& w) {
  return w.minimized ? 0 : std::max<LONG>(0, w.outer.bottom - w.outer.top - kFrameHeight);
}

void InvalidateWhole(Window& w, bool erase) {
  if (ClientWidth(w) == 0 || ClientHeight(w) == 0) return;  // nothing there to paint
  w.invalid = true;
  w.erase = w.erase || erase;
  w.update = {0, 0, ClientWidth(w), ClientHeight(w)};
}

void InvalidateShownWindows() {
  for (const auto& [key, w] : UserRecords().windows) {
    if (w->visible) InvalidateWhole(*w, false);
  }
}

void ResizeClient(HWND window, int width, int height) {
  // As on Windows, the limits are asked for again on every resize: the
  // screen may have changed since.
  if (Window* w = PeekWindowRecord(window)) AskMinMax(*w);
  Window* w = PeekWindowRecord(window);
  if (!w) return;
  const POINT size = TrackedSize(*w, static_cast<long long>(width) + kFrameWidth,
                                 static_cast<long long>(height) + kFrameHeight);
  const bool changed =
      size.x != w->outer.right - w->outer.left || size.y != w->outer.bottom - w->outer.top;
  ApplyOuterSize(*w, size);
  if (changed) w->resizes++;
  CurrentBackend().applyGeometry(*w);
  if (w->minimized) return;
  InvalidateWhole(*w, false);
  SendSize(window);
}

void SetMinimized(HWND window, bool minimized) {
  Window* w = PeekWindowRecord(window);
  if (!w || w->minimized == minimized) return;
  w->minimized = minimized;
  CurrentBackend().setMinimized(*w);
  if (minimized) w->invalid = false;  // an empty client area has nothing to update
  if (!minimized) InvalidateWhole(*w, false);
  SendSize(window);
}

void DestroyAllWindowsAndClasses() {
  std::vector<HWND> list = AllWindows();
  for (auto it = list.rbegin(); it != list.rend(); ++it) DestroyWindow(*it);
  for (auto& [key, w] : UserRecords().windows) CurrentBackend().destroyWindow(*w);
  UserRecords().windows.clear();
  UserRecords().lastKey = 0;
  UserRecords().lastRecord = nullptr;
  UserRecords().classes.clear();
  UserRecords().cascade = 0;
}

}  // namespace w32

using namespace w32;

// ---- Errors ------------------------------------------------------------------------
DWORD GetLastError(void) { return lastError; }
void SetLastError(DWORD error) { lastError = error; }

HCURSOR LoadCursorW(HINSTANCE, LPCWSTR name) {
  static char cursor;
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  return reinterpret_cast<HCURSOR>(&cursor);
}

HICON LoadIconW(HINSTANCE, LPCWSTR name) {
  static char icon;
  if (!name) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  return reinterpret_cast<HICON>(&icon);
}

// ---- Classes --------------------------------------------------------------------------------
ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (!wc || wc->cbSize != sizeof(WNDCLASSEXW) || !wc->lpfnWndProc || !wc->lpszClassName ||
      reinterpret_cast<uintptr_t>(wc->lpszClassName) < 0x10000 || !wc->lpszClassName[0]) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (FindClass(wc->lpszClassName)) {
    SetLastError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  if (UserRecords().nextAtom > 0xFFFF) {
    SetLastError(8);  // ERROR_NOT_ENOUGH_MEMORY: the atom table is full
    return 0;
  }
  WindowClass c;
  c.name = wc->lpszClassName;
  c.atom = static_cast<ATOM>(UserRecords().nextAtom++);
  c.proc = wc->lpfnWndProc;
  c.instance = wc->hInstance;
  c.background = wc->hbrBackground;
  UserRecords().classes.push_back(c);
  return c.atom;
}

// ---- Windows ----------------------------------------------------------------------------------
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x,
                     int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                     LPVOID param) {
  WindowClass* wc = className ? FindClass(className) : nullptr;
  if (!wc) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  if (parent && !FindWindowRecord(parent)) return nullptr;
  if (!CurrentBackend().init()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto record = std::make_unique<Window>();
  Window& w = *record;
  w.handle = reinterpret_cast<HWND>(UserRecords().nextHandle);
  UserRecords().nextHandle += 0x10;
  w.proc = wc->proc;
  w.className = wc->name;
  w.title = windowName ? windowName : L"";
  w.style = style & ~static_cast<DWORD>(WS_VISIBLE);
  w.exStyle = exStyle;
  w.owner = parent;
  w.background = wc->background;
  w.topmost = (exStyle & WS_EX_TOPMOST) != 0;
  w.enabled = (style & WS_DISABLED) == 0;
  PlaceInitial(w, x, y, width, height);
  const HWND handle = w.handle;
  UserRecords().windows.emplace(reinterpret_cast<uintptr_t>(handle), std::move(record));

  AskMinMax(w);
  Window* again = PeekWindowRecord(handle);
  if (!again) return nullptr;
  ApplyOuterSize(*again, TrackedSize(*again, again->outer.right - again->outer.left,
                                     again->outer.bottom - again->outer.top));
  if (x == CW_USEDEFAULT) FitInWorkArea(*again);
  if (!CurrentBackend().createWindow(*again)) {
    EraseWindowRecord(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = again->outer.right - again->outer.left;
  cs.cy = again->outer.bottom - again->outer.top;
  cs.x = again->outer.left;
  cs.y = again->outer.top;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  HWND created = RunCreationMessages(handle, cs);
  if (created && (style & WS_VISIBLE)) ShowWindow(created, SW_SHOW);
  return created;
}

BOOL DestroyWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (w->destroying) return TRUE;
  w->destroying = true;
  for (HWND other : AllWindows()) {  // owned windows go first, as on Windows
    Window* o = PeekWindowRecord(other);
    if (o && o->owner == window) DestroyWindow(other);
  }
  if (PeekWindowRecord(window) && PeekWindowRecord(window)->visible) {
    PeekWindowRecord(window)->visible = false;
    CurrentBackend().showWindow(*PeekWindowRecord(window), false);
  }
  CallProc(window, WM_DESTROY, 0, 0);
  CallProc(window, WM_NCDESTROY, 0, 0);
  // After WM_DESTROY, as on Windows, so that the window can still kill its own.
  KillTimersOf(window);
  DropMessagesFor(window);
  if (Window* gone = PeekWindowRecord(window)) {
    if (gone->paintDc) EndPaint(window, nullptr);
    CurrentBackend().destroyWindow(*gone);
    EraseWindowRecord(window);
  }
  return TRUE;
}

BOOL IsWindow(HWND window) { return PeekWindowRecord(window) != nullptr; }

BOOL ShowWindow(HWND window, int command) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  const BOOL wasVisible = w->visible;
  const bool show = command != SW_HIDE;
  const bool minimize = command == SW_MINIMIZE || command == SW_SHOWMINIMIZED ||
                        command == SW_SHOWMINNOACTIVE || command == 11;  // SW_FORCEMINIMIZE
  const bool activate = show && command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                        command != SW_SHOWMINNOACTIVE && command != SW_MINIMIZE;
  if (show && !w->visible) {
    w->visible = true;
    CurrentBackend().showWindow(*w, true);
    InvalidateWhole(*w, true);
  } else if (!show && w->visible) {
    w->visible = false;
    CurrentBackend().showWindow(*w, false);
  }
  if (activate) w->activations++;
  if (minimize) {
    SetMinimized(window, true);
  } else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWDEFAULT) {
    SetMinimized(window, false);
  }
  return wasVisible;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  const BOOL wasDisabled = !w->enabled;
  if (w->enabled != (enable != FALSE)) {
    w->enabled = enable != FALSE;
    CallProc(window, WM_ENABLE, enable != FALSE, 0);
  }
  return wasDisabled;
}

BOOL IsWindowEnabled(HWND window) {
  Window* w = FindWindowRecord(window);
  return w && w->enabled;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (!rect) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  *rect = {0, 0, ClientWidth(*w), ClientHeight(*w)};
  return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (!rect) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  *rect = w->minimized ? RECT{-32000, -32000, -32000 + 160, -32000 + 28} : w->outer;
  return TRUE;
}

BOOL PtInRect(const RECT* rect, POINT point) {
  return rect && point.x >= rect->left && point.x < rect->right && point.y >= rect->top &&
         point.y < rect->bottom;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (!(flags & SWP_NOZORDER) && (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)) {
    const bool topmost = insertAfter == HWND_TOPMOST;
    if (w->topmost != topmost) {
      w->topmost = topmost;
      CurrentBackend().setTopmost(*w);
    }
  }
  x = ClampCoord(x);
  y = ClampCoord(y);
  if (!(flags & SWP_NOMOVE) && (x != w->outer.left || y != w->outer.top)) {
    const LONG width = w->outer.right - w->outer.left, height = w->outer.bottom - w->outer.top;
    w->outer = {x, y, x + width, y + height};
    w->moves++;
    CurrentBackend().applyGeometry(*w);
  }
  if (!(flags & SWP_NOACTIVATE)) w->activations++;
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  if (!(flags & SWP_NOSIZE)) {
    ResizeClient(window, std::max(cx, 0) - kFrameWidth, std::max(cy, 0) - kFrameHeight);
  }
  return TRUE;
}

// ---- Shared helpers ------------------------------------------------------------------------
namespace w32 {

void RequestCloseAll() {
  for (HWND window : AllWindows()) {
    Window* w = PeekWindowRecord(window);
    if (w && !w->isMessageBox) PostMessageW(window, WM_CLOSE, 0, 0);
  }
}

}  // namespace w32
