// What the window manager's files (user_*.cpp, message_box.cpp, sound.cpp)
// and its two backends share.
//
// Implements: the window and class records, the input event record and the
// functions that cross file boundaries (the backend contract is
// backends/backend.h).
// Limits: one thread; records are looked up by handle again after every
// call into a window procedure, since the procedure may destroy the window.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/backends/backend.h"
#include "platform/linux/internal.h"
#include "platform/linux/win32_api.h"

namespace w32 {

// ---- Frame metrics (Windows 10 and 11 at 96 DPI) ---------------------------------
constexpr int kFrameLeft = 8;     // invisible resize border left of the client area
constexpr int kFrameTop = 31;     // border and caption above the client area
constexpr int kFrameWidth = 16;   // outer width - client width
constexpr int kFrameHeight = 39;  // outer height - client height
constexpr int kMaxSide = 16384;   // no surface side larger than this

// ---- Records ------------------------------------------------------------------------
struct WindowClass {
  std::wstring name;  // compared without case, as Windows does
  ATOM atom = 0;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  HBRUSH background = nullptr;
};

struct Window {
  HWND handle = nullptr;
  WNDPROC proc = nullptr;
  std::wstring className;
  std::wstring title;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = nullptr;
  HBRUSH background = nullptr;
  // Geometry: outer rectangle in screen pixels while not minimised.
  RECT outer{};
  POINT minTrack{0, 0};  // outer minimum from WM_GETMINMAXINFO, asked at creation and each resize
  POINT maxTrack{kMaxSide, kMaxSide};
  // State
  bool visible = false;
  bool minimized = false;
  bool topmost = false;
  bool enabled = true;
  bool destroying = false;
  bool isMessageBox = false;
  // Painting: the update region is kept as its bounding rectangle.
  bool invalid = false;
  bool erase = false;
  RECT update{};
  HDC paintDc = nullptr;
  cairo_surface_t* paintSurface = nullptr;   // what paintDc draws on
  std::shared_ptr<RetainedPicture> picture;  // how the shown picture was drawn
  // Counters for the test seams
  int paints = 0;
  int timers = 0;  // WM_TIMER messages delivered
  int activations = 0;
  int moves = 0;
  int resizes = 0;
  // Bumped by the backend whenever the surface a paint draws on may be a new
  // one (created, resized, reallocated): the retained picture is then
  // forgotten, never recognised by the surface's address.
  uint64_t surfaceGeneration = 0;
  uint64_t pictureGeneration = 0;  // the generation the retained picture was drawn on
  // Backend data
  cairo_surface_t* frame = nullptr;  // headless: the window's pixels
  void* native = nullptr;            // the desktop backend's record of the window
};

// Input waiting in the queue, applied or delivered in arrival order.
enum class InputKind { Message, Resize, Minimize, Restore, Close };
struct InputEvent {
  InputKind kind = InputKind::Message;
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  int width = 0;  // Resize: client size asked for
  int height = 0;
};

// ---- Window table (user_windows.cpp) ------------------------------------------------------
Window* FindWindowRecord(HWND handle);  // null, and SetLastError, when not a window
Window* PeekWindowRecord(HWND handle);  // null when not a window; error untouched
std::vector<HWND> AllWindows();         // in creation order
// The table itself, in creation order, for a look that must not allocate.
const std::map<uintptr_t, std::unique_ptr<Window>>& WindowTable();
int ClientWidth(const Window& w);  // 0 while minimised
int ClientHeight(const Window& w);
void ResizeClient(HWND window, int width, int height);  // clamps, sends WM_SIZE
// A client size held to the window's tracking limits, as a resize holds it.
POINT TrackedClientSize(const Window& w, long long width, long long height);
void SetMinimized(HWND window, bool minimized);  // sends WM_SIZE
void InvalidateWhole(Window& w, bool erase);
LRESULT CallProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void DestroyAllWindowsAndClasses();
// A stop signal: every window that is not a message box is asked to close.
void RequestCloseAll();
// Every shown window is to be painted again in full (a new scale).
void InvalidateShownWindows();

// ---- Queue (user_queue.cpp) -----------------------------------------------------------------
void PushInput(const InputEvent& event);
// The two shapes of input the backends and the injection seams queue.
void PushInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PushInputKind(HWND window, InputKind kind, int width = 0, int height = 0);
void DropMessagesFor(HWND window);
void KillTimersOf(HWND window);
bool HasTimers(HWND window);
std::optional<ULONGLONG> NextTimerDue();  // the earliest due time of any timer
// A message could be handed out now: posted, quit, input, paint or a due timer.
bool AnythingPending();
// Returns the next message like GetMessageW; 'wait' false behaves like
// PeekMessageW(PM_REMOVE). Returns 1 message, 0 WM_QUIT, -1 nothing (or
// nothing can ever arrive).
int NextMessage(MSG* msg, HWND filter, UINT low, UINT high, bool wait, bool remove);
void ResetQueue();

// ---- Message boxes (message_box.cpp) ---------------------------------------------------------
void ResetMessageBoxes();
// Takes and handles one message, as a box's own loop does; false when the
// loop must end (WM_QUIT, posted again for the loop outside, or nothing can
// ever arrive).
bool RunOneMessage();

}  // namespace w32
