// The Wayland backend's seat: pointer and keyboard.
//
// Implements: the left button as WM_LBUTTONDOWN and WM_LBUTTONUP at the
// logical pixel drawn under the pointer's surface coordinates (those are
// logical already: the buffer scale or the viewport maps them; at a
// fractional scale they are taken to the device pixel first); the vertical wheel
// as WM_MOUSEWHEEL, from value120 (wl_pointer v8), else discrete steps as
// 120 each, else a distance at 10 units a notch (touchpads), one message per
// pointer frame, positive away from the user, at the point on the layer's
// screen; the arrow cursor from the cursor theme (XCURSOR_THEME,
// XCURSOR_SIZE, 1 to 256) at the window's scale; Enter, Space, Escape, letters and
// digits as WM_KEYDOWN and WM_KEYUP with Windows' lParam bits, read through
// xkbcommon from the compositor's keymap at the key's first level. Events
// on surfaces that are not ours (libdecor's title bar) are not ours.
// Limits: the first seat only; no key repeat (a box needs none); no
// horizontal wheel, other buttons, touch or tablets.
#include <linux/input-event-codes.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/linux/backends/wayland.h"

namespace w32::wayland {
namespace {

// ---- Cursor --------------------------------------------------------------------------------
// XCURSOR_SIZE in logical pixels, 24 when unset or not a number; bounded,
// since the theme is loaded at it times the scale (at most 4).
int CursorSize() {
  constexpr long kLargest = 256;
  const char* text = std::getenv("XCURSOR_SIZE");
  char* end = nullptr;
  const long size = text && *text ? std::strtol(text, &end, 10) : 0;
  if (!end || end == text || size <= 0) return 24;
  return int(std::min(size, kLargest));
}

wl_cursor_image* ArrowImage(int scale) {
  WaylandState& s = State();
  if (!s.cursorTheme || s.cursorScale != scale) {
    if (s.cursorTheme) wl_cursor_theme_destroy(s.cursorTheme);
    s.cursorTheme = wl_cursor_theme_load(std::getenv("XCURSOR_THEME"), CursorSize() * scale, s.shm);
    s.cursorScale = scale;
  }
  if (!s.cursorTheme) return nullptr;
  wl_cursor* cursor = wl_cursor_theme_get_cursor(s.cursorTheme, "left_ptr");
  if (!cursor) cursor = wl_cursor_theme_get_cursor(s.cursorTheme, "default");
  return cursor && cursor->image_count > 0 ? cursor->images[0] : nullptr;
}

void SetArrow(uint32_t serial) {
  WaylandState& s = State();
  int scale = std::max(1, int(std::lround(DrawScale())));
  wl_cursor_image* image = ArrowImage(scale);
  wl_buffer* buffer = image ? wl_cursor_image_get_buffer(image) : nullptr;
  if (!buffer) return;
  // A theme without the size gives another: then it is shown as it is.
  if (image->width % scale || image->height % scale) scale = 1;
  if (!s.cursorSurface) s.cursorSurface = wl_compositor_create_surface(s.compositor);
  wl_surface_set_buffer_scale(s.cursorSurface, scale);
  wl_surface_attach(s.cursorSurface, buffer, 0, 0);
  wl_surface_damage(s.cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
  wl_surface_commit(s.cursorSurface);
  wl_pointer_set_cursor(s.pointer, serial, s.cursorSurface, int(image->hotspot_x) / scale,
                        int(image->hotspot_y) / scale);
}

// ---- Pointer -------------------------------------------------------------------------------
LPARAM PointerPoint() {
  return MAKELPARAM(LogicalFromSurface(State().pointerX), LogicalFromSurface(State().pointerY));
}

void OnPointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y) {
  WaylandWindow* win = Find(surface);
  State().pointerWindow = win ? win->hwnd : nullptr;
  State().pointerX = wl_fixed_to_double(x), State().pointerY = wl_fixed_to_double(y);
  State().enterSerial = serial;
  if (win) SetArrow(serial);
}

void OnPointerLeave(void*, wl_pointer*, uint32_t, wl_surface*) {
  State().pointerWindow = nullptr;
  State().leftDown = false;
}

void OnMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  State().pointerX = wl_fixed_to_double(x), State().pointerY = wl_fixed_to_double(y);
}

void OnButton(void*, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  if (button != BTN_LEFT || !State().pointerWindow) return;
  const bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
  State().leftDown = down;
  Queue(State().pointerWindow, down ? WM_LBUTTONDOWN : WM_LBUTTONUP, down ? MK_LBUTTON : 0,
        PointerPoint());
}

// One wheel message for what a pointer frame told.
void EndWheel() {
  WaylandState& s = State();
  int steps = s.wheel120;
  if (!s.wheelStepped) {  // a distance only: 10 units a notch
    s.wheelRest += s.wheelValue * 12;
    steps = int(std::trunc(s.wheelRest));
    s.wheelRest -= steps;
  }
  s.wheel120 = 0, s.wheelStepped = false, s.wheelValue = 0;
  Window* w = s.pointerWindow ? PeekWindowRecord(s.pointerWindow) : nullptr;
  if (steps == 0 || !w) return;
  // Wayland's positive is toward the user; the delta must fit in 16 bits.
  const int delta = std::clamp(-steps, -32767, 32767);
  const WPARAM buttons = s.leftDown ? MK_LBUTTON : 0;
  // As on Windows, the wheel's point is in screen coordinates.
  Queue(s.pointerWindow, WM_MOUSEWHEEL, MAKEWPARAM(buttons, delta),
        MAKELPARAM(w->outer.left + kFrameLeft + LogicalFromSurface(s.pointerX),
                   w->outer.top + kFrameTop + LogicalFromSurface(s.pointerY)));
}

void OnAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  State().wheelValue += wl_fixed_to_double(value);
  if (State().pointerVersion < WL_POINTER_FRAME_SINCE_VERSION) EndWheel();  // no frames to wait for
}

void OnFrame(void*, wl_pointer*) { EndWheel(); }
void OnAxisSource(void*, wl_pointer*, uint32_t) {}
void OnAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}

void OnAxisDiscrete(void*, wl_pointer*, uint32_t axis, int32_t discrete) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  State().wheel120 += discrete * 120;
  State().wheelStepped = true;
}

void OnAxisValue120(void*, wl_pointer*, uint32_t axis, int32_t value120) {
  if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
  State().wheel120 += value120;
  State().wheelStepped = true;
}

const wl_pointer_listener kPointerEvents{OnPointerEnter, OnPointerLeave, OnMotion,     OnButton,
                                         OnAxis,         OnFrame,        OnAxisSource, OnAxisStop,
                                         OnAxisDiscrete, OnAxisValue120};

// ---- Keyboard ------------------------------------------------------------------------------
void OnKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  WaylandState& s = State();
  void* text = format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0
                   ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0)
                   : MAP_FAILED;
  close(fd);
  if (text == MAP_FAILED) return;
  if (!s.xkb) s.xkb = xkb_context_new(XKB_CONTEXT_NO_DEFAULT_INCLUDES);
  xkb_keymap* keymap =
      s.xkb ? xkb_keymap_new_from_buffer(s.xkb, static_cast<const char*>(text),
                                         strnlen(static_cast<const char*>(text), size),
                                         XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
            : nullptr;
  munmap(text, size);
  if (!keymap) return;
  if (s.keyState) xkb_state_unref(s.keyState);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  s.keymap = keymap;
  s.keyState = xkb_state_new(keymap);
}

void OnKeyboardEnter(void*, wl_keyboard*, uint32_t, wl_surface* surface, wl_array*) {
  WaylandWindow* win = Find(surface);
  State().keyboardWindow = win ? win->hwnd : nullptr;
  State().keysDown.Clear();  // keys already down were pressed elsewhere
}

void OnKeyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*) {
  State().keyboardWindow = nullptr;
  State().keysDown.Clear();
}

// The key's symbol at its first level (no Shift), as a Windows virtual key.
WPARAM VirtualKey(uint32_t key) {
  WaylandState& s = State();
  const xkb_keycode_t code = key + 8;  // evdev to XKB
  const xkb_layout_index_t layout = xkb_state_key_get_layout(s.keyState, code);
  const xkb_keysym_t* symbols = nullptr;
  if (xkb_keymap_key_get_syms_by_level(s.keymap, code, layout, 0, &symbols) < 1) return 0;
  return desktop::VirtualKeyOf(symbols[0]);
}

void OnKey(void*, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  WaylandState& s = State();
  const WPARAM virtualKey = s.keyboardWindow && s.keymap ? VirtualKey(key) : 0;
  if (state == WL_KEYBOARD_KEY_STATE_PRESSED) {
    const LPARAM pressed = s.keysDown.Press(key);
    if (virtualKey) Queue(s.keyboardWindow, WM_KEYDOWN, virtualKey, pressed);
  } else {
    const LPARAM released = s.keysDown.Release(key);
    if (virtualKey) Queue(s.keyboardWindow, WM_KEYUP, virtualKey, released);
  }
}

void OnModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched,
                 uint32_t locked, uint32_t group) {
  if (State().keyState)
    xkb_state_update_mask(State().keyState, depressed, latched, locked, 0, 0, group);
}

void OnRepeatInfo(void*, wl_keyboard*, int32_t, int32_t) {}

const wl_keyboard_listener kKeyboardEvents{OnKeymap, OnKeyboardEnter, OnKeyboardLeave,
                                           OnKey,    OnModifiers,     OnRepeatInfo};

// ---- Seat ------------------------------------------------------------------------------------
void DropPointer() {
  WaylandState& s = State();
  if (!s.pointer) return;
  if (s.pointerVersion >= WL_POINTER_RELEASE_SINCE_VERSION) {
    wl_pointer_release(s.pointer);
  } else {
    wl_pointer_destroy(s.pointer);
  }
  s.pointer = nullptr;
  s.pointerWindow = nullptr;
}

void DropKeyboard() {
  WaylandState& s = State();
  if (!s.keyboard) return;
  if (wl_keyboard_get_version(s.keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
    wl_keyboard_release(s.keyboard);
  } else {
    wl_keyboard_destroy(s.keyboard);
  }
  s.keyboard = nullptr;
  s.keyboardWindow = nullptr;
}

void OnCapabilities(void*, wl_seat* seat, uint32_t capabilities) {
  WaylandState& s = State();
  if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
    s.pointer = wl_seat_get_pointer(seat);
    s.pointerVersion = wl_pointer_get_version(s.pointer);
    wl_pointer_add_listener(s.pointer, &kPointerEvents, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_POINTER)) {
    DropPointer();
  }
  if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
    s.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(s.keyboard, &kKeyboardEvents, nullptr);
  } else if (!(capabilities & WL_SEAT_CAPABILITY_KEYBOARD)) {
    DropKeyboard();
  }
}

void OnSeatName(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatEvents{OnCapabilities, OnSeatName};

}  // namespace

void BindSeat(wl_registry* registry, uint32_t name, uint32_t version) {
  // Up to value120, the last event this build's headers describe.
  State().seatVersion = std::min<uint32_t>(version, WL_POINTER_AXIS_VALUE120_SINCE_VERSION);
  State().seat = static_cast<wl_seat*>(
      wl_registry_bind(registry, name, &wl_seat_interface, State().seatVersion));
  wl_seat_add_listener(State().seat, &kSeatEvents, nullptr);
}

void DropSeat() {
  WaylandState& s = State();
  DropPointer();
  DropKeyboard();
  if (s.cursorSurface) wl_surface_destroy(s.cursorSurface);
  if (s.cursorTheme) wl_cursor_theme_destroy(s.cursorTheme);
  if (s.keyState) xkb_state_unref(s.keyState);
  if (s.keymap) xkb_keymap_unref(s.keymap);
  if (s.xkb) xkb_context_unref(s.xkb);
  if (s.seat) {
    if (s.seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION) {
      wl_seat_release(s.seat);
    } else {
      wl_seat_destroy(s.seat);
    }
  }
  s.cursorSurface = nullptr, s.cursorTheme = nullptr;
  s.keyState = nullptr, s.keymap = nullptr, s.xkb = nullptr, s.seat = nullptr;
}

void ForgetWindowInput(HWND window) {
  if (State().pointerWindow == window) State().pointerWindow = nullptr;
  if (State().keyboardWindow == window) State().keyboardWindow = nullptr;
}

}  // namespace w32::wayland
