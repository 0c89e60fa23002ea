// The Wayland backend's globals and window roles.
//
// Implements: binding wl_compositor (up to v6, for preferred_buffer_scale,
// where the library knows it), wl_shm, xdg_wm_base (answering its pings),
// zxdg_decoration_manager_v1, wp_fractional_scale_manager_v1, wp_viewporter,
// the first wl_seat and every wl_output (scale, current mode, transform),
// outputs coming and going; each shown window's wl_surface (the outputs it
// enters, its preferred scales) and its role: an xdg_toplevel with a
// server-side decoration where the compositor offers xdg-decoration, else a
// libdecor frame, which draws a title bar itself (its objects live on the
// display's default queue, which the backend's wait dispatches). Title,
// app_id, minimum size, a fixed size and no maximise or minimise for a
// window whose style has no sizing border or minimise box, the owner as
// parent, configure (acked with the first buffer of the size it asked for),
// close, minimise.
// zxdg_output_manager_v1 for each output's logical place and size, and
// xdg_toplevel's configure bounds.
// Limits: a compositor that answers client-side to the decoration request
// gets no title bar; capabilities and states are not read.
#include <libdecor.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <cstdio>
#include <cstring>

#include "fractional-scale-v1-client-protocol.h"
#include "platform/linux/backends/wayland.h"
#include "platform/linux/utf8.h"
#include "viewporter-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace w32::wayland {
namespace {

constexpr const char* kAppId = "com.marbelquist.clock";  // the desktop file's name

template <typename T>
T* Bind(wl_registry* registry, uint32_t name, const wl_interface& interface, uint32_t version) {
  return static_cast<T*>(wl_registry_bind(registry, name, &interface, version));
}

// ---- Outputs ------------------------------------------------------------------------------
WaylandOutput* OutputOf(wl_output* output) {
  for (WaylandOutput& o : State().outputs) {
    if (o.output == output) return &o;
  }
  return nullptr;
}

void OnGeometry(void*, wl_output* output, int32_t, int32_t, int32_t, int32_t, int32_t, const char*,
                const char*, int32_t transform) {
  if (WaylandOutput* o = OutputOf(output)) o->turned = (transform & 1) != 0;  // 90 or 270
}

void OnMode(void*, wl_output* output, uint32_t flags, int32_t width, int32_t height, int32_t) {
  WaylandOutput* o = OutputOf(output);
  if (!o || !(flags & WL_OUTPUT_MODE_CURRENT)) return;
  o->modeWidth = width;
  o->modeHeight = height;
}

void OnOutputDone(void*, wl_output*) { ScaleReportsChanged(); }

void OnOutputScale(void*, wl_output* output, int32_t factor) {
  if (WaylandOutput* o = OutputOf(output)) o->scale = std::max(factor, 1);
}

void OnOutputText(void*, wl_output*, const char*) {}

const wl_output_listener kOutputEvents{OnGeometry,    OnMode,       OnOutputDone,
                                       OnOutputScale, OnOutputText, OnOutputText};

// xdg-output: where the output lies in the compositor's logical space and
// how large it is there, which no wl_output event tells at a fractional scale.
WaylandOutput* OutputOf(zxdg_output_v1* xdgOutput) {
  for (WaylandOutput& o : State().outputs) {
    if (o.xdgOutput == xdgOutput) return &o;
  }
  return nullptr;
}

void OnLogicalPosition(void*, zxdg_output_v1* xdgOutput, int32_t x, int32_t y) {
  if (WaylandOutput* o = OutputOf(xdgOutput)) {
    o->logical = {x, y, x + (o->logical.right - o->logical.left),
                  y + (o->logical.bottom - o->logical.top)};
  }
}

void OnLogicalSize(void*, zxdg_output_v1* xdgOutput, int32_t width, int32_t height) {
  if (WaylandOutput* o = OutputOf(xdgOutput)) {
    o->logical.right = o->logical.left + std::max(width, 0);
    o->logical.bottom = o->logical.top + std::max(height, 0);
  }
}

void OnXdgOutputDone(void*, zxdg_output_v1*) {}
void OnXdgOutputText(void*, zxdg_output_v1*, const char*) {}

const zxdg_output_v1_listener kXdgOutputEvents{OnLogicalPosition, OnLogicalSize, OnXdgOutputDone,
                                               OnXdgOutputText, OnXdgOutputText};

void DescribeOutput(WaylandOutput& o) {
  if (!State().outputManager || o.xdgOutput) return;
  o.xdgOutput = zxdg_output_manager_v1_get_xdg_output(State().outputManager, o.output);
  zxdg_output_v1_add_listener(o.xdgOutput, &kXdgOutputEvents, nullptr);
}

void AddOutput(wl_registry* registry, uint32_t name, uint32_t version) {
  // Up to what this build's headers describe: the listener covers no more.
  auto* output = Bind<wl_output>(registry, name, wl_output_interface, std::min(version, 4u));
  State().outputs.push_back({.output = output, .name = name});
  wl_output_add_listener(output, &kOutputEvents, nullptr);
  DescribeOutput(State().outputs.back());
}

void RemoveOutput(uint32_t name) {
  auto& outputs = State().outputs;
  auto it = std::find_if(outputs.begin(), outputs.end(),
                         [&](const WaylandOutput& o) { return o.name == name; });
  if (it == outputs.end()) return;
  for (WaylandWindow* win : State().windows) {
    win->outputs.erase(std::remove(win->outputs.begin(), win->outputs.end(), it->output),
                       win->outputs.end());
  }
  if (it->xdgOutput) zxdg_output_v1_destroy(it->xdgOutput);
  if (wl_output_get_version(it->output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(it->output);
  } else {
    wl_output_destroy(it->output);
  }
  outputs.erase(it);
  ScaleReportsChanged();
}

// ---- Registry -------------------------------------------------------------------------------
void OnPing(void*, xdg_wm_base* base, uint32_t serial) { xdg_wm_base_pong(base, serial); }
const xdg_wm_base_listener kWmBaseEvents{OnPing};

void OnGlobal(void*, wl_registry* registry, uint32_t name, const char* interface,
              uint32_t version) {
  WaylandState& s = State();
  const auto is = [&](const wl_interface& i) { return std::strcmp(interface, i.name) == 0; };
  if (is(wl_compositor_interface) && !s.compositor) {
    // v6 tells the preferred buffer scale; only a library that knows v6 can read it.
    s.compositorVersion =
        std::min({version, 6u, static_cast<uint32_t>(wl_compositor_interface.version)});
    s.compositor =
        Bind<wl_compositor>(registry, name, wl_compositor_interface, s.compositorVersion);
  } else if (is(wl_shm_interface) && !s.shm) {
    s.shm = Bind<wl_shm>(registry, name, wl_shm_interface, 1);
  } else if (is(xdg_wm_base_interface) && !s.wmBase) {
    s.wmBase = Bind<xdg_wm_base>(registry, name, xdg_wm_base_interface,
                                 std::min(version, uint32_t(xdg_wm_base_interface.version)));
    xdg_wm_base_add_listener(s.wmBase, &kWmBaseEvents, nullptr);
  } else if (is(zxdg_decoration_manager_v1_interface) && !s.decorationManager) {
    s.decorationManager =
        Bind<zxdg_decoration_manager_v1>(registry, name, zxdg_decoration_manager_v1_interface, 1);
  } else if (is(wp_fractional_scale_manager_v1_interface) && !s.fractionalManager) {
    s.fractionalManager = Bind<wp_fractional_scale_manager_v1>(
        registry, name, wp_fractional_scale_manager_v1_interface, 1);
  } else if (is(wp_viewporter_interface) && !s.viewporter) {
    s.viewporter = Bind<wp_viewporter>(registry, name, wp_viewporter_interface, 1);
  } else if (is(zxdg_output_manager_v1_interface) && !s.outputManager) {
    // Version 3 ends each change with wl_output.done, as the outputs' own events do.
    s.outputManager = Bind<zxdg_output_manager_v1>(
        registry, name, zxdg_output_manager_v1_interface,
        std::min(version, uint32_t(zxdg_output_manager_v1_interface.version)));
    for (WaylandOutput& o : s.outputs) DescribeOutput(o);
  } else if (is(wl_seat_interface) && !s.seat) {
    BindSeat(registry, name, version);
  } else if (is(wl_output_interface)) {
    AddOutput(registry, name, version);
  }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t name) { RemoveOutput(name); }

const wl_registry_listener kRegistryEvents{OnGlobal, OnGlobalRemove};

void OnDecorError(libdecor*, libdecor_error, const char* message) {
  std::fprintf(stderr, "%s: libdecor: %s\n", program_invocation_short_name, message);
}
libdecor_interface kDecorEvents = [] {
  libdecor_interface events{};  // the reserved slots stay empty
  events.error = OnDecorError;
  return events;
}();

}  // namespace

bool BindGlobals() {
  WaylandState& s = State();
  s.registry = wl_display_get_registry(s.display);
  wl_registry_add_listener(s.registry, &kRegistryEvents, nullptr);
  // The first round trip binds the globals, the second brings what they tell
  // at once: the outputs' scales and modes, the seat's capabilities.
  if (wl_display_roundtrip(s.display) < 0 || wl_display_roundtrip(s.display) < 0) return false;
  if (!s.compositor || !s.shm || !s.wmBase || s.compositorVersion < 3) return false;
  if (!s.decorationManager) s.decor = libdecor_new(s.display, &kDecorEvents);
  return true;
}

void DropGlobals() {
  WaylandState& s = State();
  DropSeat();
  if (s.decor) libdecor_unref(s.decor);
  for (WaylandOutput& o : s.outputs) {
    if (o.xdgOutput) zxdg_output_v1_destroy(o.xdgOutput);
    wl_output_destroy(o.output);
  }
  s.outputs.clear();
  if (s.outputManager) zxdg_output_manager_v1_destroy(s.outputManager);
  if (s.viewporter) wp_viewporter_destroy(s.viewporter);
  if (s.fractionalManager) wp_fractional_scale_manager_v1_destroy(s.fractionalManager);
  if (s.decorationManager) zxdg_decoration_manager_v1_destroy(s.decorationManager);
  if (s.wmBase) xdg_wm_base_destroy(s.wmBase);
  if (s.shm) wl_shm_destroy(s.shm);
  if (s.compositor) wl_compositor_destroy(s.compositor);
  if (s.registry) wl_registry_destroy(s.registry);
  s.decor = nullptr, s.viewporter = nullptr, s.fractionalManager = nullptr,
  s.outputManager = nullptr;
  s.decorationManager = nullptr, s.wmBase = nullptr, s.shm = nullptr;
  s.compositor = nullptr, s.registry = nullptr;
}

namespace {

// ---- Surface ---------------------------------------------------------------------------------
// wl_surface's events up to v6, whatever version this build's headers
// describe: a library that knows only v5 never binds v6, and never sends the
// last two.
struct SurfaceEvents {
  void (*enter)(void*, wl_surface*, wl_output*);
  void (*leave)(void*, wl_surface*, wl_output*);
  void (*preferredBufferScale)(void*, wl_surface*, int32_t);
  void (*preferredBufferTransform)(void*, wl_surface*, uint32_t);
};

void OnEnter(void* data, wl_surface*, wl_output* output) {
  auto* win = static_cast<WaylandWindow*>(data);
  if (!OutputOf(output)) return;  // libdecor's own binding of it
  if (std::find(win->outputs.begin(), win->outputs.end(), output) == win->outputs.end()) {
    win->outputs.push_back(output);
  }
  ScaleReportsChanged();
}

void OnLeave(void* data, wl_surface*, wl_output* output) {
  auto* win = static_cast<WaylandWindow*>(data);
  win->outputs.erase(std::remove(win->outputs.begin(), win->outputs.end(), output),
                     win->outputs.end());
  ScaleReportsChanged();
}

void OnPreferredBufferScale(void* data, wl_surface*, int32_t factor) {
  static_cast<WaylandWindow*>(data)->preferredBufferScale = std::max(factor, 1);
  ScaleReportsChanged();
}

void OnPreferredBufferTransform(void*, wl_surface*, uint32_t) {}

const SurfaceEvents kSurfaceEvents{OnEnter, OnLeave, OnPreferredBufferScale,
                                   OnPreferredBufferTransform};

void OnPreferredScale(void* data, wp_fractional_scale_v1*, uint32_t scale120) {
  static_cast<WaylandWindow*>(data)->preferred120 = int(scale120);
  ScaleReportsChanged();
}
const wp_fractional_scale_v1_listener kFractionalEvents{OnPreferredScale};

void CreateSurface(WaylandWindow* win) {
  win->surface = wl_compositor_create_surface(State().compositor);
  wl_proxy_add_listener(
      reinterpret_cast<wl_proxy*>(win->surface),
      reinterpret_cast<void (**)(void)>(const_cast<SurfaceEvents*>(&kSurfaceEvents)), win);
  win->bufferScale = 1;
  win->viewWidth = win->viewHeight = 0;
  if (!UsesViewport()) return;
  win->viewport = wp_viewporter_get_viewport(State().viewporter, win->surface);
  win->fractional =
      wp_fractional_scale_manager_v1_get_fractional_scale(State().fractionalManager, win->surface);
  wp_fractional_scale_v1_add_listener(win->fractional, &kFractionalEvents, win);
}

// ---- Configure --------------------------------------------------------------------------------
bool Resizable(const Window& w) { return (w.style & WS_THICKFRAME) != 0; }

POINT MinimumSize(const Window& w) {
  const POINT least = desktop::MinimumClientSize(w);
  return {std::max<LONG>(1, least.x), std::max<LONG>(1, least.y)};
}

// A size the compositor asked for is acked at once when the window has it
// already, else with the first buffer drawn at it.
void Answer(WaylandWindow* win, uint32_t serial, POINT size) {
  Window* w = PeekWindowRecord(win->hwnd);
  win->configured = true;
  win->roleWidth = size.x, win->roleHeight = size.y;
  if (w && (size.x != ClientWidth(*w) || size.y != ClientHeight(*w))) {
    win->unackedSerial = serial;
    win->ackReady = false;
    return;
  }
  win->unackedSerial = 0;
  xdg_surface_ack_configure(win->xdgSurface, serial);
}

void OnToplevelConfigure(void* data, xdg_toplevel*, int32_t width, int32_t height, wl_array*) {
  auto* win = static_cast<WaylandWindow*>(data);
  win->askedWidth = width, win->askedHeight = height;
}

void OnToplevelClose(void* data, xdg_toplevel*) {
  QueueKind(static_cast<WaylandWindow*>(data)->hwnd, InputKind::Close);
}

// The size the compositor would have the window fit in (a monitor less its
// panels); 0 x 0 takes back what it said.
void OnToplevelBounds(void* data, xdg_toplevel*, int32_t width, int32_t height) {
  auto* win = static_cast<WaylandWindow*>(data);
  const bool told = width > 0 && height > 0;
  win->boundsWidth = told ? width : 0, win->boundsHeight = told ? height : 0;
}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}

const xdg_toplevel_listener kToplevelEvents{OnToplevelConfigure, OnToplevelClose, OnToplevelBounds,
                                            OnToplevelCapabilities};

void OnSurfaceConfigure(void* data, xdg_surface*, uint32_t serial) {
  auto* win = static_cast<WaylandWindow*>(data);
  Answer(win, serial, OnConfigure(win, win->askedWidth, win->askedHeight));
}
const xdg_surface_listener kXdgSurfaceEvents{OnSurfaceConfigure};

void OnDecorationMode(void*, zxdg_toplevel_decoration_v1*, uint32_t) {}
const zxdg_toplevel_decoration_v1_listener kDecorationEvents{OnDecorationMode};

// ---- Roles ------------------------------------------------------------------------------------
void SetXdgLimits(const Window& w, WaylandWindow* win) {
  const POINT least = Resizable(w) ? MinimumSize(w) : POINT{ClientWidth(w), ClientHeight(w)};
  xdg_toplevel_set_min_size(win->toplevel, least.x, least.y);
  if (!Resizable(w)) xdg_toplevel_set_max_size(win->toplevel, least.x, least.y);
}

void CreateXdgRole(const Window& w, WaylandWindow* win) {
  win->xdgSurface = xdg_wm_base_get_xdg_surface(State().wmBase, win->surface);
  xdg_surface_add_listener(win->xdgSurface, &kXdgSurfaceEvents, win);
  win->toplevel = xdg_surface_get_toplevel(win->xdgSurface);
  xdg_toplevel_add_listener(win->toplevel, &kToplevelEvents, win);
  xdg_toplevel_set_app_id(win->toplevel, kAppId);
  xdg_toplevel_set_title(win->toplevel, Utf8(w.title).c_str());
  SetXdgLimits(w, win);
  Window* owner = w.owner ? PeekWindowRecord(w.owner) : nullptr;
  if (WaylandWindow* o = owner ? Native(*owner) : nullptr; o && o->toplevel) {
    xdg_toplevel_set_parent(win->toplevel, o->toplevel);
  }
  if (State().decorationManager) {
    win->decoration = zxdg_decoration_manager_v1_get_toplevel_decoration(State().decorationManager,
                                                                         win->toplevel);
    zxdg_toplevel_decoration_v1_add_listener(win->decoration, &kDecorationEvents, win);
    zxdg_toplevel_decoration_v1_set_mode(win->decoration,
                                         ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
  }
  wl_surface_commit(win->surface);  // the initial commit, which brings the first configure
}

void OnFrameConfigure(libdecor_frame* frame, libdecor_configuration* configuration, void* data) {
  auto* win = static_cast<WaylandWindow*>(data);
  int width = 0, height = 0;
  if (!libdecor_configuration_get_content_size(configuration, frame, &width, &height)) {
    width = height = 0;
  }
  const POINT size = OnConfigure(win, width, height);
  // libdecor acks here; the buffer of the size follows with the next paint.
  libdecor_state* state = libdecor_state_new(size.x, size.y);
  libdecor_frame_commit(frame, state, configuration);
  libdecor_state_free(state);
  win->configured = true;
  win->roleWidth = size.x, win->roleHeight = size.y;
}

void OnFrameClose(libdecor_frame*, void* data) {
  QueueKind(static_cast<WaylandWindow*>(data)->hwnd, InputKind::Close);
}

void OnFrameCommit(libdecor_frame*, void* data) {
  if (auto* win = static_cast<WaylandWindow*>(data); win->surface) wl_surface_commit(win->surface);
}

void OnFramePopup(libdecor_frame*, const char*, void*) {}

libdecor_frame_interface kFrameEvents = [] {
  libdecor_frame_interface events{};  // the reserved slots stay empty
  events.configure = OnFrameConfigure;
  events.close = OnFrameClose;
  events.commit = OnFrameCommit;
  events.dismiss_popup = OnFramePopup;
  return events;
}();

void SetFrameLimits(const Window& w, WaylandWindow* win, POINT size) {
  const POINT least = Resizable(w) ? MinimumSize(w) : size;
  libdecor_frame_set_min_content_size(win->frame, least.x, least.y);
  if (!Resizable(w)) libdecor_frame_set_max_content_size(win->frame, least.x, least.y);
}

bool CreateFrameRole(const Window& w, WaylandWindow* win) {
  win->frame = libdecor_decorate(State().decor, win->surface, &kFrameEvents, win);
  if (!win->frame) return false;
  libdecor_frame_set_app_id(win->frame, kAppId);
  libdecor_frame_set_title(win->frame, Utf8(w.title).c_str());
  if (!Resizable(w)) {
    libdecor_frame_unset_capabilities(
        win->frame, libdecor_capabilities(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
  }
  if (!(w.style & WS_MINIMIZEBOX)) {
    libdecor_frame_unset_capabilities(win->frame, LIBDECOR_ACTION_MINIMIZE);
  }
  SetFrameLimits(w, win, {ClientWidth(w), ClientHeight(w)});
  Window* owner = w.owner ? PeekWindowRecord(w.owner) : nullptr;
  if (WaylandWindow* o = owner ? Native(*owner) : nullptr; o && o->frame) {
    libdecor_frame_set_parent(win->frame, o->frame);
  }
  libdecor_frame_map(win->frame);
  return true;
}

}  // namespace

void CreateRole(Window& w, WaylandWindow* win) {
  CreateSurface(win);
  win->configured = false;
  win->unackedSerial = 0;
  win->roleWidth = ClientWidth(w), win->roleHeight = ClientHeight(w);
  // Without libdecor (none could start) the window still works, untitled.
  if (!State().decor || !CreateFrameRole(w, win)) CreateXdgRole(w, win);
}

void DestroyRole(WaylandWindow* win) {
  if (win->frame) libdecor_frame_unref(win->frame);
  if (win->decoration) zxdg_toplevel_decoration_v1_destroy(win->decoration);
  if (win->toplevel) xdg_toplevel_destroy(win->toplevel);
  if (win->xdgSurface) xdg_surface_destroy(win->xdgSurface);
  if (win->fractional) wp_fractional_scale_v1_destroy(win->fractional);
  if (win->viewport) wp_viewport_destroy(win->viewport);
  if (win->frameCallback) wl_callback_destroy(win->frameCallback);
  if (win->surface) wl_surface_destroy(win->surface);
  win->frame = nullptr, win->decoration = nullptr, win->toplevel = nullptr;
  win->xdgSurface = nullptr, win->fractional = nullptr, win->viewport = nullptr;
  win->frameCallback = nullptr, win->surface = nullptr;
  win->configured = false;
  win->unackedSerial = 0;
}

void SetRoleTitle(Window& w, WaylandWindow* win) {
  const std::string title = Utf8(w.title);
  if (win->frame) libdecor_frame_set_title(win->frame, title.c_str());
  if (win->toplevel) xdg_toplevel_set_title(win->toplevel, title.c_str());
}

void MinimizeRole(WaylandWindow* win) {
  if (win->frame) libdecor_frame_set_minimized(win->frame);
  if (win->toplevel) xdg_toplevel_set_minimized(win->toplevel);
}

void BeforeCommit(WaylandWindow* win, int width, int height) {
  if (win->unackedSerial && win->ackReady && win->xdgSurface) {
    xdg_surface_ack_configure(win->xdgSurface, win->unackedSerial);
    win->unackedSerial = 0;
  }
  if (width == win->roleWidth && height == win->roleHeight) return;
  // A size the window chose itself (the layer's own resize).
  win->roleWidth = width, win->roleHeight = height;
  Window* w = PeekWindowRecord(win->hwnd);
  if (win->frame && w) {
    SetFrameLimits(*w, win, {width, height});
    libdecor_state* state = libdecor_state_new(width, height);
    libdecor_frame_commit(win->frame, state, nullptr);
    libdecor_state_free(state);
  } else if (win->toplevel && w && !Resizable(*w)) {
    xdg_toplevel_set_min_size(win->toplevel, width, height);
    xdg_toplevel_set_max_size(win->toplevel, width, height);
  }
}

}  // namespace w32::wayland
