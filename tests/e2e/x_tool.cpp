// What the X11 end-to-end scripts need that the stock X tools do not do:
//
//   x_tool destroy WINDOW          destroys a window of another client
//   x_tool silent PORT             accepts TCP connections on 127.0.0.1:PORT
//                                  and never answers; prints READY, runs
//                                  until ended
//   x_tool grab WINDOW OUT [PNG]   the window's pixels exactly as the server
//                                  holds them (any depth): one 32-bit value a
//                                  pixel, the visual's channel bits only; and
//                                  as a PNG to look at, each channel widened
//                                  to 8 bits
//   x_tool pack PNG DEPTH OUT      a 24-bit picture's pixels as the clock
//                                  presents them at DEPTH (16, 24 or 30), in
//                                  grab's form
//   x_tool xsettings DPI           owns the screen's XSETTINGS selection and
//                                  offers Xft/DPI; each line read from stdin
//                                  is a new DPI; prints READY after each
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/backends/x11_internal.h"

namespace {

// Prints the reason and hands back 1, so a caller can end with "return Fail(...)" and the value
// becomes the exit status of the process.
int Fail(const char* what) {
  std::fprintf(stderr, "x_tool: %s\n", what);
  return 1;
}

// Connects to the server named by DISPLAY. It reports its own failure, so callers that get null
// just return 1 and print nothing more.
Display* Open() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::fprintf(stderr, "x_tool: cannot open the display\n");
  return display;
}

int Destroy(const char* id) {
  Display* display = Open();
  if (!display) return 1;
  // Base 0 lets the id be given in decimal or as 0x hex, the two forms X tools print. A stale id
  // is answered with an X error, and Xlib's default handler then ends the process.
  XDestroyWindow(display, std::strtoul(id, nullptr, 0));
  // XDestroyWindow only queues a request; the sync waits until the server has carried it out, so
  // the window is gone when the tool exits.
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}

int Silent(const char* port) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(std::atoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Has to be set before bind: it lets a new run take the port while connections of an earlier run
  // still linger in TIME_WAIT.
  const int on = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 8) != 0) {
    return Fail("cannot listen");
  }
  // Printed only after listen has succeeded, so a script that waits for this line can connect at
  // once. The flush matters because stdout into a pipe is buffered and the loop below never
  // returns.
  std::printf("READY\n");
  std::fflush(stdout);
  std::vector<int> held;  // kept open, never read
  for (;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client >= 0) held.push_back(client);
  }
}

// Writes a text line "WIDTH HEIGHT", then the pixels row by row as raw 32-bit values in the host's
// byte order. Grab and PackPicture both end here, which makes their files comparable byte for
// byte.
bool Write(const char* path, const std::vector<uint32_t>& pixels, int width, int height) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  std::fprintf(out, "%d %d\n", width, height);
  const bool ok = std::fwrite(pixels.data(), 4, pixels.size(), out) == pixels.size();
  // fclose comes first in the expression so that the file is closed even after a short write. Its
  // result counts too, since buffered data may reach the disk, or fail to, only at this point.
  return std::fclose(out) == 0 && ok;
}

// A channel of 'mask' in a pixel, as 8 bits.
uint32_t Widened(unsigned long pixel, unsigned long mask) {
  // A visual without this channel has mask 0; counting its trailing zeros is undefined and the
  // division below would be by zero.
  if (!mask) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long top = mask >> shift;
  // Scales 0..top to 0..255, and adding top / 2 rounds to the nearest value. With mask 0x7E0 the
  // shift is 5 and top is 63: a channel value of 32 gives (8160 + 31) / 63 = 130, and 63 gives
  // 255.
  return uint32_t((((pixel & mask) >> shift) * 255 + top / 2) / top);
}

bool WritePng(const char* path, XImage* image, const Visual* visual) {
  cairo_surface_t* out =
      cairo_image_surface_create(CAIRO_FORMAT_RGB24, image->width, image->height);
  unsigned char* data = cairo_image_surface_get_data(out);
  // Cairo may pad its rows, so each row is found by the stride and not by width * 4.
  const int stride = cairo_image_surface_get_stride(out);
  for (int y = 0; y < image->height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
    for (int x = 0; x < image->width; ++x) {
      // XGetPixel hides the image's byte order and bits per pixel, so the same loop serves every
      // depth.
      const unsigned long p = XGetPixel(image, x, y);
      row[x] = Widened(p, visual->red_mask) << 16 | Widened(p, visual->green_mask) << 8 |
               Widened(p, visual->blue_mask);
    }
  }
  // Cairo has to be told that its pixels were changed behind its back before it uses the surface
  // again.
  cairo_surface_mark_dirty(out);
  const bool ok = cairo_surface_write_to_png(out, path) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(out);
  return ok;
}

int Grab(const char* id, const char* path, const char* png) {
  Display* display = Open();
  if (!display) return 1;
  const ::Window window = std::strtoul(id, nullptr, 0);
  XWindowAttributes a{};
  if (!XGetWindowAttributes(display, window, &a)) return Fail("no such window");
  // The window must be mapped and lie wholly on the screen, or the server refuses with BadMatch.
  // Parts covered by other windows may come back with undefined contents.
  XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!image) return Fail("cannot read the window");
  // Bits outside the three channels, such as padding or alpha, may hold anything. Masking them out
  // keeps two grabs of the same picture equal.
  const unsigned long mask = a.visual->red_mask | a.visual->green_mask | a.visual->blue_mask;
  std::vector<uint32_t> pixels;
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) pixels.push_back(uint32_t(XGetPixel(image, x, y) & mask));
  }
  // Without a PNG path this counts as success. It must run before XDestroyImage, because WritePng
  // reads the image.
  const bool shown = !png || WritePng(png, image, a.visual);
  XDestroyImage(image);
  XCloseDisplay(display);
  // The condition groups as (Write && shown) ? 0 : Fail, so the raw pixels are still written when
  // the PNG could not be.
  return Write(path, pixels, a.width, a.height) && shown ? 0 : Fail("cannot write");
}

int PackPicture(const char* png, const char* depth, const char* path) {
  using namespace w32::x11;
  // The depth is settled before the picture is opened. The masks stand for 5-6-5 bits at 16, ten
  // bits a channel at 30 and eight at 24.
  const int bits = std::atoi(depth);
  PixelFormat format;
  if (bits == 16) {
    format = FormatOf(0xF800, 0x7E0, 0x1F, 2);
  } else if (bits == 30) {
    format = FormatOf(0x3FF00000, 0xFFC00, 0x3FF, 4);
  } else if (bits == 24) {
    format = FormatOf(0xFF0000, 0xFF00, 0xFF, 4);
  } else {
    return Fail("depth is 16, 24 or 30");
  }
  cairo_surface_t* picture = cairo_image_surface_create_from_png(png);
  // Cairo returns an error surface instead of null when the file is missing or broken, so the
  // status is what has to be tested.
  if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) return Fail("cannot read the png");
  const int width = cairo_image_surface_get_width(picture);
  const int height = cairo_image_surface_get_height(picture);
  const int stride = cairo_image_surface_get_stride(picture);
  const unsigned char* data = cairo_image_surface_get_data(picture);
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(y) * stride);
    // The top byte of cairo's 32-bit pixel is alpha or unused, so only the 24 colour bits go to
    // Pack.
    for (int x = 0; x < width; ++x) pixels.push_back(Pack(format, row[x] & 0xFFFFFF));
  }
  cairo_surface_destroy(picture);
  return Write(path, pixels, width, height) ? 0 : Fail("cannot write");
}

// The settings in the XSETTINGS layout (little-endian): one integer,
// Xft/DPI in 1024ths.
std::vector<unsigned char> Settings(long dpi1024, uint32_t serial) {
  // The block is exactly 32 bytes: a 12-byte header, 4 bytes of type and name length, the 7-byte
  // name with one byte of padding, then the setting's serial and its value. Zero initialisation
  // supplies the padding and the high byte of the length.
  unsigned char out[32] = {};
  // Stores the lowest byte first whatever the host's order, to agree with the order announced in
  // byte 0. 96 DPI is 98304, or 0x18000, and is stored as 00 80 01 00.
  auto card32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 0xFF;
  };
  out[0] = 0;  // LSBFirst
  card32(4, serial);
  card32(8, 1);  // one setting
  out[12] = 0;   // an integer
  out[14] = 7;   // the name's length
  std::memcpy(out + 16, "Xft/DPI", 7);
  card32(24, serial);
  card32(28, uint32_t(dpi1024));
  return std::vector<unsigned char>(out, out + sizeof out);
}

int XSettings(const char* dpi) {
  Display* display = Open();
  if (!display) return 1;
  const int screen = DefaultScreen(display);
  const std::string name = "_XSETTINGS_S" + std::to_string(screen);
  const Atom selection = XInternAtom(display, name.c_str(), False);
  const Atom settings = XInternAtom(display, "_XSETTINGS_SETTINGS", False);
  const ::Window root = RootWindow(display, screen);
  // A 1 x 1 window that is never mapped; it exists to own the selection and to carry the settings
  // property.
  const ::Window owner = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
  uint32_t serial = 0;
  // Replaces the whole property under a higher serial, by which clients can tell that the value is
  // new. READY follows the sync, so the new DPI is on the server by the time the script reads the
  // line.
  auto offer = [&](double value) {
    const std::vector<unsigned char> bytes = Settings(long(value * 1024), serial++);
    XChangeProperty(display, owner, settings, settings, 8, PropModeReplace, bytes.data(),
                    int(bytes.size()));
    XSync(display, False);
    std::printf("READY\n");
    std::fflush(stdout);
  };
  // The property is set before the selection is taken, so a client that finds the owner also finds
  // settings on it.
  const std::vector<unsigned char> first = Settings(long(std::atof(dpi) * 1024), serial++);
  XChangeProperty(display, owner, settings, settings, 8, PropModeReplace, first.data(),
                  int(first.size()));
  XSetSelectionOwner(display, selection, owner, CurrentTime);
  // Announces the new owner on the root window, so that clients already running when the tool
  // starts can learn of it and read the property.
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = root;
  e.xclient.message_type = XInternAtom(display, "MANAGER", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = CurrentTime;
  e.xclient.data.l[1] = long(selection);
  e.xclient.data.l[2] = long(owner);
  XSendEvent(display, root, False, StructureNotifyMask, &e);
  XSync(display, False);
  std::printf("READY\n");
  std::fflush(stdout);
  // Every line becomes one offer, and text that is not a number is offered as 0. The end of stdin
  // ends the tool and with it the owner window and the selection, so a script has to hold stdin
  // open for as long as it needs the settings.
  char line[64];
  while (std::fgets(line, sizeof line, stdin)) offer(std::atof(line));
  XCloseDisplay(display);
  return 0;
}

}  // namespace

// The argument count must match the command exactly; a missing or extra argument ends in the usage
// message and status 1.
int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "destroy" && argc == 3) return Destroy(argv[2]);
  if (command == "silent" && argc == 3) return Silent(argv[2]);
  if (command == "grab" && (argc == 4 || argc == 5)) {
    return Grab(argv[2], argv[3], argc == 5 ? argv[4] : nullptr);
  }
  if (command == "pack" && argc == 5) return PackPicture(argv[2], argv[3], argv[4]);
  if (command == "xsettings" && argc == 3) return XSettings(argv[2]);
  return Fail("usage: destroy ID | silent PORT | grab ID OUT | pack PNG DEPTH OUT | xsettings DPI");
}
