// The X11 backend's pictures: where a paint draws and how it reaches the
// screen.
//
// Implements: each window's picture as an XImage in a MIT-SHM segment the
// server reads (an image in our own memory, sent with XPutImage, where the
// server offers no MIT-SHM or cannot attach the segment, as a remote one
// cannot); paints draw on it through cairo, and only the rectangles a paint
// changed are put. A shared put asks for the server's completion event, and
// the next paint waits for it before drawing: the segment is never written
// while the server may still be reading it, and no round trip is made per
// frame. Small rectangles (a running stopwatch's digits) are copied into
// the request instead, which costs less than the completion's wake-up.
// An expose puts the exposed part again from the picture, which is
// kept whole. The image grows with some room to spare, so a burst of
// resizes does not reallocate on every step. The X window's background is
// the colour of the picture's bottom-right pixel, so what a growing window
// gains is filled with its own margin's colour before the next paint.
// With MARBELQUIST_TRACE=1 each present of a main window is written to
// stderr with how long it took.
// On a visual that does not read cairo's x8r8g8b8 as it is (16 or 30 bits)
// the picture is drawn in memory of its own and each presented rectangle is
// converted into the image first (x11_pixels.cpp).
// Limits: a server that never sends the completion is waited for a second,
// then synchronised with; pixels are sent in the host's byte order.
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/linux/backends/desktop.h"
#include "platform/linux/backends/x11_internal.h"

namespace w32::x11 {
namespace {

Display* XDisplay() { return State().display; }

constexpr int kHostByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
constexpr int kRoom = 256;  // a grown image is rounded up to this many pixels

// Whether the server can read our segments: asked once, with the first one.
void LearnShm() {
  X11State& s = State();
  if (s.shm != Shm::Unknown) return;
  s.shm = Shm::Absent;
  if (ImageByteOrder(XDisplay()) != kHostByteOrder || !XShmQueryExtension(XDisplay())) return;
  s.completionType = XShmGetEventBase(XDisplay()) + ShmCompletion;
  s.shm = Shm::Usable;
}

// A remote server accepts the extension and then refuses the segment, and
// a local one can run out of them: each attach is checked with a round
// trip (images are made at the first paint and as a window grows).
bool Attach(XShmSegmentInfo& shm) {
  X11State& s = State();
  s.lastError = 0;
  if (!XShmAttach(XDisplay(), &shm)) return false;
  XSync(XDisplay(), False);
  return s.lastError == 0;
}

bool AllocateShared(XWin& x, int width, int height) {
  x.image = XShmCreateImage(XDisplay(), State().visual, State().depth, ZPixmap, nullptr, &x.shm,
                            width, height);
  if (!x.image) return false;
  x.shm.shmid = shmget(IPC_PRIVATE, size_t(x.image->bytes_per_line) * height, IPC_CREAT | 0600);
  void* at = x.shm.shmid >= 0 ? shmat(x.shm.shmid, nullptr, 0) : reinterpret_cast<void*>(-1);
  if (at == reinterpret_cast<void*>(-1)) {
    if (x.shm.shmid >= 0) shmctl(x.shm.shmid, IPC_RMID, nullptr);
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.image->data = x.shm.shmaddr = static_cast<char*>(at);
  x.shm.readOnly = False;
  const bool attached = Attach(x.shm);
  // Gone once both sides let go of it, even if the process dies.
  shmctl(x.shm.shmid, IPC_RMID, nullptr);
  if (!attached) {
    shmdt(x.shm.shmaddr);
    x.image->data = nullptr;
    XDestroyImage(x.image);
    x.image = nullptr;
    return false;
  }
  x.shared = true;
  return true;
}

bool AllocatePrivate(XWin& x, int width, int height) {
  x.image = XCreateImage(XDisplay(), State().visual, State().depth, ZPixmap, 0, nullptr, width,
                         height, 32, 0);
  if (!x.image) return false;
  x.image->byte_order = kHostByteOrder;  // Xlib converts for a server that differs
  x.image->data = static_cast<char*>(std::calloc(size_t(x.image->bytes_per_line), height));
  if (x.image->data) return true;
  XDestroyImage(x.image);
  x.image = nullptr;
  return false;
}

bool Allocate(XWin& x, int width, int height) {
  FreePicture(x);
  LearnShm();
  // The server that refuses the first segment never gets another.
  if (State().shm == Shm::Usable && !AllocateShared(x, width, height) && !State().shmChecked) {
    State().shm = Shm::Absent;
  }
  if (x.shared) State().shmChecked = true;
  if (!x.image && !AllocatePrivate(x, width, height)) return false;
  if (x.image->bits_per_pixel != 8 * State().format.bytes) {
    FreePicture(x);
    return false;
  }
  x.lastPutSerial = x.doneSerial = 0;
  return true;
}

// Room for width x height: a first image is the size asked for; one that
// grows gets room to spare; one far too large for its window is given back.
bool Fits(const XWin& x, int width, int height) {
  if (!x.image || x.image->width < width || x.image->height < height) return false;
  return int64_t{x.image->width} * x.image->height <= 2 * int64_t{width} * height + kRoom * kRoom;
}

int WithRoom(int side) { return (side + kRoom - 1) / kRoom * kRoom; }

// The server reads the segment until its completion event: wait for it.
void WaitForPut(XWin& x) {
  if (!x.shared || x.doneSerial >= x.lastPutSerial) return;
  const int64_t start = desktop::MonotonicNs();
  while (x.doneSerial < x.lastPutSerial) {
    if (HandleEvents(true)) continue;
    const int64_t waited = desktop::MonotonicNs() - start;
    if (waited >= 1'000'000'000) {
      XSync(XDisplay(), False);  // it has read everything now
      x.doneSerial = x.lastPutSerial;
      return;
    }
    FlushIfQueued();
    WaitForConnection(int((1'000'000'000 - waited) / 1'000'000) + 1, false);
  }
}

// A rectangle this small is cheaper to copy into the request than the
// completion's wake-up: a running stopwatch changes a few digits, 10 to
// 40 KiB a frame.
constexpr int64_t kCopiedBytes = 64 * 1024;

// XPutImage has copied the pixels when it returns; the server reads a
// shared put's later, and says when with the completion event.
void Put(XWin& x, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (x.shared && int64_t{width} * height * 4 > kCopiedBytes) {
    x.lastPutSerial = NextRequest(XDisplay());
    XShmPutImage(XDisplay(), x.id, State().gc, x.image, left, top, left, top, width, height, True);
  } else {
    XPutImage(XDisplay(), x.id, State().gc, x.image, left, top, left, top, width, height);
  }
}

// The margin's colour fills what the window gains before the next paint.
void FollowBackground(XWin& x) {
  if (x.shownWidth <= 0 || x.shownHeight <= 0) return;
  const unsigned char* pixels = cairo_image_surface_get_data(x.surface);
  const auto* row = reinterpret_cast<const uint32_t*>(
      pixels + size_t(x.shownHeight - 1) * cairo_image_surface_get_stride(x.surface));
  const unsigned long corner = Pack(State().format, row[x.shownWidth - 1] & 0xFFFFFF);
  if (corner == x.background) return;
  x.background = corner;
  XSetWindowBackground(XDisplay(), x.id, corner);
}

// The picture's pixels of a rectangle into the image, as the visual holds them.
void Convert(XWin& x, int left, int top, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const int stride = cairo_image_surface_get_stride(x.surface);
  const unsigned char* from =
      cairo_image_surface_get_data(x.surface) + ptrdiff_t(top) * stride + ptrdiff_t(left) * 4;
  auto* to = reinterpret_cast<unsigned char*>(x.image->data) +
             ptrdiff_t(top) * x.image->bytes_per_line + ptrdiff_t(left) * State().format.bytes;
  ConvertPixels(State().format, from, stride, to, x.image->bytes_per_line, width, height);
}

void NoteShown(XWin& x, long long start) {
  if (!x.mapped) return;  // the map's expose puts it again
  x.presentedOnce = true;
  desktop::NotePresent();
  desktop::TracePresent(start, IsBox(x));
}

}  // namespace

unsigned long InitialBackground() { return 0; }  // black, as the clock's class brush

cairo_surface_t* BeginPicture(Window& w) {
  XWin* x = Native(w);
  const int width = ToDevice(ClientWidth(w)), height = ToDevice(ClientHeight(w));
  if (!x || width <= 0 || height <= 0) return nullptr;
  if (!Fits(*x, width, height)) {
    const bool grows = x->image != nullptr;
    if (!Allocate(*x, grows ? WithRoom(width) : width, grows ? WithRoom(height) : height)) {
      return nullptr;
    }
    w.surfaceGeneration++;
  }
  if (!x->surface || cairo_image_surface_get_width(x->surface) != width ||
      cairo_image_surface_get_height(x->surface) != height) {
    if (x->surface) cairo_surface_destroy(x->surface);
    // A visual that reads cairo's pixels as they are shares their memory;
    // any other gets them converted at present.
    x->surface = State().format.direct
                     ? cairo_image_surface_create_for_data(
                           reinterpret_cast<unsigned char*>(x->image->data), CAIRO_FORMAT_RGB24,
                           width, height, x->image->bytes_per_line)
                     : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(x->surface) != CAIRO_STATUS_SUCCESS) {
      cairo_surface_destroy(x->surface);
      x->surface = nullptr;
      return nullptr;
    }
    x->shownWidth = x->shownHeight = 0;
    w.surfaceGeneration++;
  }
  WaitForPut(*x);
  return x->surface;
}

void EndPicture(Window& w) {
  XWin* x = Native(w);
  const std::vector<RECT>& damage = Damage(w.picture.get());
  if (x && x->surface && !damage.empty()) {
    // A window manager may have mapped the window while its first frame
    // was drawn: put it where it is seen.
    if (!x->presentedOnce) HandleEvents(true);
    const long long start = desktop::TraceStart();
    x->shownWidth = cairo_image_surface_get_width(x->surface);
    x->shownHeight = cairo_image_surface_get_height(x->surface);
    cairo_surface_flush(x->surface);
    for (const RECT& r : damage) {
      const int left = std::max<int>(r.left, 0), top = std::max<int>(r.top, 0);
      const int right = std::min<int>(r.right, x->shownWidth);
      const int bottom = std::min<int>(r.bottom, x->shownHeight);
      if (!State().format.direct) Convert(*x, left, top, right - left, bottom - top);
      Put(*x, left, top, right - left, bottom - top);
    }
    FollowBackground(*x);
    XFlush(XDisplay());
    NoteShown(*x, start);
  }
  ClearDamage(w.picture.get());
}

void PresentExposed(XWin& x, int left, int top, int width, int height) {
  const int right = std::min(left + width, x.shownWidth);
  const int bottom = std::min(top + height, x.shownHeight);
  left = std::max(left, 0), top = std::max(top, 0);
  if (right <= left || bottom <= top) return;
  const long long start = desktop::TraceStart();
  Put(x, left, top, right - left, bottom - top);
  XFlush(XDisplay());
  NoteShown(x, start);
}

void FreePicture(XWin& x) {
  if (x.surface) cairo_surface_destroy(x.surface);
  x.surface = nullptr;
  x.shownWidth = x.shownHeight = 0;
  if (!x.image) return;
  if (x.shared) {
    // The server lets go of it in order, after any put still waiting.
    XShmDetach(XDisplay(), &x.shm);
    shmdt(x.shm.shmaddr);
    x.image->data = nullptr;
  }
  XDestroyImage(x.image);
  x.image = nullptr;
  x.shared = false;
}

void OnCompletion(const XEvent& e) {
  const auto& done = reinterpret_cast<const XShmCompletionEvent&>(e);
  if (XWin* x = FindByXId(done.drawable)) x->doneSerial = std::max(x->doneSerial, done.serial);
}

}  // namespace w32::x11
