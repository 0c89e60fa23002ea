// The Wayland backend's buffers and frames.
//
// Implements: a paint draws into one of two wl_shm buffers (XRGB8888 in
// memfd memory, which is cairo's RGB24), never into one the compositor still
// holds: the buffer holding the window's picture when it is free, else the
// other, which first copies the rectangles where it lags behind that picture
// (so the retained picture stays valid and only the damage is replayed),
// waiting for its release a while and replacing it when the compositor keeps
// it. The second buffer is made when it is first needed. A new size or scale
// makes new buffers, filled with the class background before the paint,
// and a new surface generation (the paint replays everything). Each commit
// carries damage_buffer with the changed rectangles (all of it on a new
// surface; at a fractional scale a device pixel wider all round), the
// buffer scale or the viewport's destination, and a frame callback unless
// it comes a tick or more after the last commit; while one is outstanding
// the next picture waits and is committed when it comes, never dropped.
// The "present" and "map" trace lines.
// Limits: a wl_compositor older than v4 is told the whole surface changed.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/wayland.h"
#include "viewporter-client-protocol.h"

namespace w32::wayland {
namespace {

// Rectangles beyond this many are told as the one box around them.
constexpr size_t kMaxRects = 16;
// How long a paint waits for the compositor to give a buffer back.
constexpr int kReleaseWaitMs = 200;
// Commits closer together than this wait for the compositor's frame callback.
constexpr int64_t kPacedApartNs = 40000000;

void AddRect(std::vector<RECT>& list, const RECT& r) {
  if (r.left >= r.right || r.top >= r.bottom) return;
  list.push_back(r);
  if (list.size() <= kMaxRects) return;
  RECT all = list[0];
  for (const RECT& o : list) {
    all = {std::min(all.left, o.left), std::min(all.top, o.top), std::max(all.right, o.right),
           std::max(all.bottom, o.bottom)};
  }
  list.assign(1, all);
}

// What a buffer is made for.
struct Shape {
  int width, height;                // device pixels
  int logicalWidth, logicalHeight;  // the client size
  int scale;                        // the whole scale, for a surface without a viewport
};

bool Fits(const WaylandBuffer& b, const Shape& s) {
  return b.width == s.width && b.height == s.height && b.logicalWidth == s.logicalWidth &&
         b.logicalHeight == s.logicalHeight && b.scale == s.scale;
}

// ---- Buffers ------------------------------------------------------------------------------
void OnRelease(void* data, wl_buffer*) { static_cast<WaylandBuffer*>(data)->busy = false; }
const wl_buffer_listener kBufferEvents{OnRelease};

void Release(WaylandBuffer& b) {
  if (b.surface) cairo_surface_destroy(b.surface);
  if (b.buffer) wl_buffer_destroy(b.buffer);
  if (b.pixels) munmap(b.pixels, b.bytes);
  b = WaylandBuffer{};
}

// The window's class background, as Windows erases a window that grows.
void Fill(Window& w, WaylandBuffer& b) {
  if (!w.background) return;  // the new memory is black already
  HDC dc = CreateSurfaceDc(b.surface);
  if (!dc) return;
  const RECT all{0, 0, b.width, b.height};
  FillRect(dc, &all, w.background);
  DestroySurfaceDc(dc);
  cairo_surface_flush(b.surface);
}

bool Allocate(Window& w, WaylandBuffer& b, const Shape& s) {
  Release(b);
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, s.width);
  const size_t bytes = size_t(stride) * size_t(s.height);
  if (stride <= 0 || bytes > size_t(INT32_MAX)) return false;
  const int fd = memfd_create("marbelquist-clock", MFD_CLOEXEC);
  if (fd < 0) return false;
  void* pixels = ftruncate(fd, off_t(bytes)) == 0
                     ? mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                     : MAP_FAILED;
  if (pixels == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(State().shm, fd, int32_t(bytes));
  b.buffer = wl_shm_pool_create_buffer(pool, 0, s.width, s.height, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);  // the pool holds it
  wl_buffer_add_listener(b.buffer, &kBufferEvents, &b);
  b.pixels = static_cast<unsigned char*>(pixels);
  b.bytes = bytes;
  b.surface =
      cairo_image_surface_create_for_data(b.pixels, CAIRO_FORMAT_RGB24, s.width, s.height, stride);
  b.width = s.width, b.height = s.height;
  b.logicalWidth = s.logicalWidth, b.logicalHeight = s.logicalHeight;
  b.scale = s.scale;
  Fill(w, b);
  return true;
}

// The damage told for a changed rectangle. At a fractional scale the
// compositor maps it into its logical space and back onto the screen with
// rounding of its own (KWin 5.27 loses a device row at an edge that falls
// on half a pixel): a device pixel more on every side covers any rounding.
// The pixels of the margin are unchanged, so telling them costs nothing.
RECT Told(const RECT& r, LONG margin, const WaylandBuffer& b) {
  return {std::max<LONG>(r.left - margin, 0), std::max<LONG>(r.top - margin, 0),
          std::min<LONG>(r.right + margin, b.width), std::min<LONG>(r.bottom + margin, b.height)};
}

void CopyRect(const WaylandBuffer& from, WaylandBuffer& to, RECT r) {
  r = {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0), std::min<LONG>(r.right, to.width),
       std::min<LONG>(r.bottom, to.height)};
  if (r.left >= r.right || r.top >= r.bottom) return;
  const size_t stride = size_t(cairo_image_surface_get_stride(to.surface));
  const size_t offset = size_t(r.left) * 4, length = size_t(r.right - r.left) * 4;
  for (LONG y = r.top; y < r.bottom; ++y) {
    std::memcpy(to.pixels + size_t(y) * stride + offset, from.pixels + size_t(y) * stride + offset,
                length);
  }
}

// Brings the buffer a paint will draw into up to the window's picture.
void CatchUp(WaylandWindow* win, int target) {
  WaylandBuffer& to = win->buffers[target];
  if (target == win->current || win->current < 0) return;
  const WaylandBuffer& from = win->buffers[win->current];
  cairo_surface_flush(to.surface);
  if (to.stale) {
    CopyRect(from, to, {0, 0, to.width, to.height});
  } else {
    for (const RECT& r : to.behind) CopyRect(from, to, r);
  }
  cairo_surface_mark_dirty(to.surface);
  to.stale = false;
  to.behind.clear();
}

bool OneReleased(WaylandWindow* win) { return !win->buffers[0].busy || !win->buffers[1].busy; }

// The buffer to draw into: never one the compositor holds.
int PickBuffer(Window& w, WaylandWindow* win, const Shape& shape) {
  WaylandBuffer* b = win->buffers;
  const int current = win->current;
  if (current >= 0 && !b[current].busy) return current;
  const int other = current >= 0 ? 1 - current : 0;
  if (!b[other].buffer) return Allocate(w, b[other], shape) ? other : -1;
  if (b[other].busy && !WaitFor(OneReleased, win, kReleaseWaitMs)) {
    // Kept too long: a new buffer takes its place; the compositor keeps its own.
    if (b[other].busy && !Allocate(w, b[other], shape)) return -1;
  }
  if (current >= 0 && !b[current].busy) return current;
  return other;
}

// ---- Frames -----------------------------------------------------------------------------
void OnFrameDone(void* data, wl_callback* callback, uint32_t) {
  auto* win = static_cast<WaylandWindow*>(data);
  wl_callback_destroy(callback);
  if (win->frameCallback == callback) win->frameCallback = nullptr;
  PresentPending(win);
}
const wl_callback_listener kFrameEvents{OnFrameDone};

void SetScaleOfSurface(WaylandWindow* win, const WaylandBuffer& b) {
  if (win->viewport) {
    if (win->viewWidth == b.logicalWidth && win->viewHeight == b.logicalHeight) return;
    wp_viewport_set_destination(win->viewport, b.logicalWidth, b.logicalHeight);
    win->viewWidth = b.logicalWidth, win->viewHeight = b.logicalHeight;
  } else if (win->bufferScale != b.scale) {
    wl_surface_set_buffer_scale(win->surface, b.scale);
    win->bufferScale = b.scale;
  }
}

void TellDamage(WaylandWindow* win) {
  if (!win->mapped || State().compositorVersion < 4) {
    if (State().compositorVersion >= 4) {
      wl_surface_damage_buffer(win->surface, 0, 0, INT32_MAX, INT32_MAX);
    } else {
      wl_surface_damage(win->surface, 0, 0, INT32_MAX, INT32_MAX);
    }
    return;
  }
  for (const RECT& r : win->pendingDamage) {
    wl_surface_damage_buffer(win->surface, r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
}

}  // namespace

void PresentPending(WaylandWindow* win) {
  if (!win->pending || !win->surface || !win->configured || win->frameCallback ||
      win->current < 0 || State().lost) {
    return;
  }
  WaylandBuffer& b = win->buffers[win->current];
  const long long start = desktop::TraceStart();
  BeforeCommit(win, b.logicalWidth, b.logicalHeight);
  SetScaleOfSurface(win, b);
  wl_surface_attach(win->surface, b.buffer, 0, 0);
  TellDamage(win);
  // Pictures a tick apart (a running stopwatch) cannot outrun the screen:
  // they go without a frame callback, whose answer would wake the clock a
  // third time a frame beside the tick and the buffer's release.
  const int64_t now = desktop::MonotonicNs();
  if (!win->mapped || now - win->committedAtNs < kPacedApartNs) {
    win->frameCallback = wl_surface_frame(win->surface);
    wl_callback_add_listener(win->frameCallback, &kFrameEvents, win);
  }
  win->committedAtNs = now;
  wl_surface_commit(win->surface);
  wl_display_flush(State().display);
  b.busy = true;
  win->pending = false;
  win->pendingDamage.clear();
  desktop::NotePresent();
  desktop::TracePresent(start, win->isBox, !win->mapped);
  win->mapped = true;
}

cairo_surface_t* BeginPaint(Window& w) {
  WaylandWindow* win = Native(w);
  if (!win) return nullptr;
  const int width = std::max(ClientWidth(w), 1), height = std::max(ClientHeight(w), 1);
  const Shape shape{DeviceFromLogical(width), DeviceFromLogical(height), width, height,
                    std::max(1, int(std::lround(DrawScale())))};
  const bool fits = win->current >= 0 ? Fits(win->buffers[win->current], shape)
                                      : !win->buffers[0].buffer && !win->buffers[1].buffer;
  if (!fits) {
    DestroyBuffers(win);
    w.surfaceGeneration++;
  }
  const int target = PickBuffer(w, win, shape);
  if (target < 0) return nullptr;
  if (win->current < 0) w.surfaceGeneration++;  // a picture nobody has drawn yet
  CatchUp(win, target);
  win->drawing = target;
  return win->buffers[target].surface;
}

void EndPaint(Window& w) {
  WaylandWindow* win = Native(w);
  const std::vector<RECT>& damage = Damage(w.picture.get());
  if (win && win->drawing >= 0) {
    const int drawn = win->drawing;
    const bool first = win->current < 0;
    win->drawing = -1;
    win->current = drawn;
    WaylandBuffer& other = win->buffers[1 - drawn];
    WaylandBuffer& b = win->buffers[drawn];
    if (first) AddRect(win->pendingDamage, {0, 0, b.width, b.height});
    const LONG margin = DrawScale() == std::round(DrawScale()) ? 0 : 1;
    for (const RECT& r : damage) {
      AddRect(other.behind, r);
      AddRect(win->pendingDamage, Told(r, margin, b));
    }
    if (first || !damage.empty()) win->pending = true;
    PresentPending(win);
  }
  ClearDamage(w.picture.get());
}

cairo_surface_t* FrameOf(Window& w) {
  WaylandWindow* win = Native(w);
  return win && win->current >= 0 ? win->buffers[win->current].surface : nullptr;
}

void DestroyBuffers(WaylandWindow* win) {
  Release(win->buffers[0]);
  Release(win->buffers[1]);
  win->current = win->drawing = -1;
  win->pending = false;
  win->pendingDamage.clear();
}

}  // namespace w32::wayland
