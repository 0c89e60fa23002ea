# Writes the X11 backend's icon source: the PNGs rsvg-convert made from the
# app's SVGs, as byte arrays.
#   cmake -DOUTPUT=file.cpp -DPNG_DIR=dir "-DSIZES=16;32;..." -P x11_icon.cmake
set(body "")
set(table "")
foreach(size ${SIZES})
  file(READ ${PNG_DIR}/icon-${size}.png bytes HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
  string(REPEAT "0x..," 12 row)
  string(REGEX REPLACE "(${row})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "const unsigned char kPng${size}[] = {\n    ${bytes}};\n")
  string(APPEND table "    {${size}, kPng${size}, sizeof kPng${size}},\n")
endforeach()
list(LENGTH SIZES count)
file(WRITE ${OUTPUT}.new "// Made at build time from packaging/marbelquist-clock*.svg; not edited by hand.
#include \"platform/linux/backends/x11_internal.h\"

namespace w32::x11 {
namespace {
${body}}  // namespace

const IconPng kIconPngs[] = {
${table}};
const int kIconPngCount = ${count};

}  // namespace w32::x11
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
