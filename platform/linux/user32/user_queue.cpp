// The message queue, timers and painting.
//
// Implements: SendMessageW, PostMessageW, PostQuitMessage, GetMessageW,
// PeekMessageW, TranslateMessage, DispatchMessageW, DefWindowProcW, SetTimer,
// KillTimer, InvalidateRect, BeginPaint, EndPaint; the wait, through the
// backend, and on the test build's fake clock when it is installed.
// Retrieval order is Windows': posted, then the quit flag, then input, then
// WM_PAINT, then WM_TIMER (sent messages never wait: they are calls). Paint
// and timers are states, not queued messages: invalidations coalesce, and a
// timer due several times over fires once and is rescheduled from now.
// Limits: one thread, so messages sent from other threads do not exist; the
// update region is its bounding rectangle; clicks, keys and close requests
// to a disabled window are dropped when they are retrieved. When nothing can
// ever arrive (the backend's wait says so) GetMessageW fails with -1 instead
// of hanging.
#include <algorithm>
#include <deque>
#include <optional>

#include "platform/linux/hooks.h"
#include "platform/linux/internal.h"
#include "platform/linux/user32/user_internal.h"

namespace w32 {
namespace {

struct Timer {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT period = 0;
  ULONGLONG due = 0;
  TIMERPROC proc = nullptr;
};

struct QueueState {
  std::deque<MSG> posted;
  std::deque<InputEvent> input;
  std::vector<Timer> timers;
  bool quit = false;  // PostQuitMessage was called
  int quitCode = 0;
  UINT_PTR nextThreadTimer = 0x7F00;
};

QueueState& TheQueue() {
  static QueueState state;
  return state;
}

bool Matches(HWND filter, UINT low, UINT high, HWND window, UINT message) {
  if (filter && window != filter) return false;
  return (low == 0 && high == 0) || (message >= low && message <= high);
}

MSG MakeMsg(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{};
  m.hwnd = window;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = static_cast<DWORD>(GetTickCount64());
  return m;
}

bool TakePosted(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  auto& posted = TheQueue().posted;
  for (auto it = posted.begin(); it != posted.end(); ++it) {
    if (!Matches(filter, low, high, it->hwnd, it->message)) continue;
    *msg = *it;
    if (remove) posted.erase(it);
    return true;
  }
  return false;
}

bool IsMouseMessage(UINT message) { return message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL; }

// Applies size and state events on the way; returns the first deliverable message.
bool TakeInput(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  auto& input = TheQueue().input;
  for (size_t i = 0; i < input.size();) {
    const InputEvent e = input[i];
    Window* w = PeekWindowRecord(e.window);
    // A disabled window takes no clicks, keys or close requests, but the
    // window manager still sizes, minimises and restores it, as on Windows.
    const bool refused =
        !w || (!w->enabled && (e.kind == InputKind::Message || e.kind == InputKind::Close));
    if (refused || e.kind == InputKind::Resize || e.kind == InputKind::Minimize ||
        e.kind == InputKind::Restore) {
      input.erase(input.begin() + static_cast<long>(i));
      if (refused) continue;
      if (e.kind == InputKind::Resize) ResizeClient(e.window, e.width, e.height);
      if (e.kind == InputKind::Minimize) SetMinimized(e.window, true);
      if (e.kind == InputKind::Restore) SetMinimized(e.window, false);
      i = 0;  // a window procedure may have changed the queue
      continue;
    }
    const UINT message = e.kind == InputKind::Close ? WM_CLOSE : e.message;
    if (!Matches(filter, low, high, e.window, message)) {
      ++i;
      continue;
    }
    *msg = MakeMsg(e.window, message, e.wParam, e.lParam);
    if (message == WM_MOUSEWHEEL) {  // its point is on the screen already
      msg->pt = {GET_X_LPARAM(e.lParam), GET_Y_LPARAM(e.lParam)};
    } else if (IsMouseMessage(message)) {
      msg->pt = {w->outer.left + kFrameLeft + GET_X_LPARAM(e.lParam),
                 w->outer.top + kFrameTop + GET_Y_LPARAM(e.lParam)};
    }
    if (remove) input.erase(input.begin() + static_cast<long>(i));
    return true;
  }
  return false;
}

bool TakePaint(MSG* msg, HWND filter, UINT low, UINT high) {
  for (const auto& [key, w] : WindowTable()) {
    if (w->visible && w->invalid && Matches(filter, low, high, w->handle, WM_PAINT)) {
      *msg = MakeMsg(w->handle, WM_PAINT, 0, 0);
      return true;
    }
  }
  return false;
}

Timer* DueTimer(HWND filter, UINT low, UINT high, ULONGLONG now) {
  Timer* best = nullptr;
  for (Timer& t : TheQueue().timers) {
    if (t.due <= now && Matches(filter, low, high, t.window, WM_TIMER) &&
        (!best || t.due < best->due)) {
      best = &t;
    }
  }
  return best;
}

bool TakeTimer(MSG* msg, HWND filter, UINT low, UINT high, bool remove) {
  const ULONGLONG now = GetTickCount64();
  Timer* t = DueTimer(filter, low, high, now);
  if (!t) return false;
  *msg = MakeMsg(t->window, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc));
  if (remove) t->due = now + t->period;  // missed periods are not made up
  return true;
}

}  // namespace

bool AnythingPending() {
  MSG m;
  if (!TheQueue().posted.empty() || TheQueue().quit || !TheQueue().input.empty()) return true;
  return TakePaint(&m, nullptr, 0, 0) || DueTimer(nullptr, 0, 0, GetTickCount64());
}

namespace {

// Waits for something to happen; false when nothing ever can.
bool Wait() {
  const auto next = NextTimerDue();
  const ULONGLONG now = GetTickCount64();
  const ULONGLONG untilTimer = next ? (*next > now ? *next - now : 0) : 0;
  const Backend& backend = CurrentBackend();
  if (backend.wait) return backend.wait(next ? static_cast<int64_t>(untilTimer) : -1);
  // Under a fake clock the time to the next timer passes at once, once
  // the display has nothing more to say.
  if (const auto advance = TestHooks().advance) {
    if (backend.pump(0)) return true;
    if (!next) return backend.pump(-1);
    advance(static_cast<int64_t>(untilTimer));
    return true;
  }
  const int timeout = next ? static_cast<int>(std::min<ULONGLONG>(untilTimer, 1u << 30)) : -1;
  backend.pump(timeout);
  return true;
}

}  // namespace

std::optional<ULONGLONG> NextTimerDue() {
  std::optional<ULONGLONG> next;
  for (const Timer& t : TheQueue().timers) {
    if (!next || t.due < *next) next = t.due;
  }
  return next;
}

// ---- Shared with the other parts -------------------------------------------------------
void PushInput(const InputEvent& event) { TheQueue().input.push_back(event); }

void PushInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  PushInput({.kind = InputKind::Message,
             .window = window,
             .message = message,
             .wParam = wParam,
             .lParam = lParam});
}

void PushInputKind(HWND window, InputKind kind, int width, int height) {
  PushInput({.kind = kind, .window = window, .width = width, .height = height});
}

void DropMessagesFor(HWND window) {
  auto& posted = TheQueue().posted;
  posted.erase(
      std::remove_if(posted.begin(), posted.end(), [&](const MSG& m) { return m.hwnd == window; }),
      posted.end());
  auto& input = TheQueue().input;
  input.erase(std::remove_if(input.begin(), input.end(),
                             [&](const InputEvent& e) { return e.window == window; }),
              input.end());
}

void KillTimersOf(HWND window) {
  auto& timers = TheQueue().timers;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [&](const Timer& t) { return t.window == window; }),
               timers.end());
}

bool HasTimers(HWND window) {
  return std::any_of(TheQueue().timers.begin(), TheQueue().timers.end(),
                     [&](const Timer& t) { return t.window == window; });
}

int NextMessage(MSG* msg, HWND filter, UINT low, UINT high, bool wait, bool remove) {
  for (;;) {
    CurrentBackend().pump(0);
    if (TakePosted(msg, filter, low, high, remove)) return 1;
    if (TheQueue().quit && Matches(nullptr, low, high, nullptr, WM_QUIT)) {
      *msg = MakeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(TheQueue().quitCode), 0);
      if (remove) TheQueue().quit = false;
      return 0;
    }
    if (TakeInput(msg, filter, low, high, remove)) return 1;
    if (TakePaint(msg, filter, low, high)) return 1;
    if (TakeTimer(msg, filter, low, high, remove)) return 1;
    if (!wait || !Wait()) return -1;
  }
}

void ResetQueue() { TheQueue() = QueueState{}; }

LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = PeekWindowRecord(window);
  if (!w || !w->proc) return 0;
  if (message == WM_PAINT) w->paints++;
  if (message == WM_TIMER) w->timers++;
  return w->proc(window, message, wParam, lParam);
}

}  // namespace w32

using namespace w32;

// ---- Sending and posting -------------------------------------------------------------------
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!FindWindowRecord(window)) return 0;
  return CallProc(window, message, wParam, lParam);
}

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !FindWindowRecord(window)) return FALSE;
  TheQueue().posted.push_back(MakeMsg(window, message, wParam, lParam));
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  TheQueue().quit = true;
  TheQueue().quitCode = exitCode;
}

// ---- Retrieving and dispatching ------------------------------------------------------------
BOOL GetMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), -1;
  if (window && !FindWindowRecord(window)) return -1;
  const int got = NextMessage(msg, window, filterMin, filterMax, true, true);
  if (got < 0) SetLastError(ERROR_INVALID_HANDLE);
  return got;
}

BOOL PeekMessageW(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeMsg) {
  if (!msg) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (window && !FindWindowRecord(window)) return FALSE;
  return NextMessage(msg, window, filterMin, filterMax, false, (removeMsg & PM_REMOVE) != 0) >= 0;
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  const WPARAM key = msg->wParam;
  WPARAM ch = 0;
  if (key >= 'A' && key <= 'Z') ch = key - 'A' + 'a';
  if ((key >= '0' && key <= '9') || key == VK_RETURN || key == VK_ESCAPE || key == VK_SPACE ||
      key == 0x08 || key == 0x09) {
    ch = key;
  }
  if (ch) PostMessageW(msg->hwnd, WM_CHAR, ch, msg->lParam);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a callback registered by SetTimer is called: a posted WM_TIMER
    // could otherwise make us jump to any address it names.
    const auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    const bool registered =
        std::any_of(TheQueue().timers.begin(), TheQueue().timers.end(), [&](const Timer& t) {
          return t.window == msg->hwnd && t.id == msg->wParam && t.proc == proc;
        });
    if (!registered) return 0;
    if (Window* w = PeekWindowRecord(msg->hwnd)) w->timers++;
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd || !FindWindowRecord(msg->hwnd)) return 0;
  return CallProc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      if (BeginPaint(window, &ps)) EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      Window* w = PeekWindowRecord(window);
      // Small values are system colour indexes, not brushes: nothing to fill with.
      if (!w || reinterpret_cast<uintptr_t>(w->background) < 0x100) return 0;
      RECT client{0, 0, ClientWidth(*w), ClientHeight(*w)};
      FillRect(reinterpret_cast<HDC>(wParam), &client, w->background);
      return 1;
    }
    case WM_NCCREATE: return TRUE;
    default: return 0;
  }
}

// ---- Timers ---------------------------------------------------------------------------------
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  if (window && !FindWindowRecord(window)) return 0;
  if (!window) id = TheQueue().nextThreadTimer++;
  const UINT period = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
  const Timer fresh{window, id, period, GetTickCount64() + period, proc};
  for (Timer& t : TheQueue().timers) {
    if (t.window == window && t.id == id) {
      t = fresh;
      return window ? std::max<UINT_PTR>(id, 1) : id;
    }
  }
  TheQueue().timers.push_back(fresh);
  return window ? std::max<UINT_PTR>(id, 1) : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  if (window && !FindWindowRecord(window)) return FALSE;
  auto& timers = TheQueue().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == timers.end()) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  timers.erase(it);
  return TRUE;
}

// ---- Painting --------------------------------------------------------------------------------
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {  // all windows, as Windows does
    for (HWND each : AllWindows()) InvalidateRect(each, nullptr, erase);
    return TRUE;
  }
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  RECT area{0, 0, ClientWidth(*w), ClientHeight(*w)};
  if (rect) {
    area = {std::max(area.left, rect->left), std::max(area.top, rect->top),
            std::min(area.right, rect->right), std::min(area.bottom, rect->bottom)};
  }
  if (area.left >= area.right || area.top >= area.bottom) return TRUE;  // adds nothing
  if (w->invalid) {
    area = {std::min(area.left, w->update.left), std::min(area.top, w->update.top),
            std::max(area.right, w->update.right), std::max(area.bottom, w->update.bottom)};
  }
  w->invalid = true;
  w->erase = w->erase || erase;
  w->update = area;
  return TRUE;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  Window* w = FindWindowRecord(window);
  if (!w) return nullptr;
  if (!paint) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
  if (w->paintDc) EndPaint(window, nullptr);  // an unfinished paint is closed first
  *paint = PAINTSTRUCT{};
  paint->rcPaint = w->invalid ? w->update : RECT{0, 0, ClientWidth(*w), ClientHeight(*w)};
  const bool erase = w->erase;
  w->invalid = false;
  w->erase = false;
  if (!w->picture) w->picture = NewRetainedPicture();
  w->paintSurface = CurrentBackend().beginPaint(*w);
  if (w->surfaceGeneration != w->pictureGeneration) {
    ForgetPicture(w->picture.get());
    w->pictureGeneration = w->surfaceGeneration;
  }
  w->paintDc =
      w->paintSurface ? CreateSurfaceDc(w->paintSurface, w->picture.get(), WindowScale()) : nullptr;
  if (!w->paintDc) {
    if (w->paintSurface) CurrentBackend().endPaint(*w);
    w->paintSurface = nullptr;
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const HDC dc = w->paintDc;
  paint->hdc = dc;
  paint->fErase = erase ? !CallProc(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) : 0;
  return PeekWindowRecord(window) ? dc : nullptr;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (!w->paintDc) return TRUE;
  DestroySurfaceDc(w->paintDc);
  w->paintDc = nullptr;
  cairo_surface_flush(w->paintSurface);
  CurrentBackend().endPaint(*w);
  w->paintSurface = nullptr;
  return TRUE;
}

BOOL UpdateWindow(HWND window) {
  Window* w = FindWindowRecord(window);
  if (!w) return FALSE;
  if (w->visible && w->invalid) CallProc(window, WM_PAINT, 0, 0);
  return TRUE;
}
