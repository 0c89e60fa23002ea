// Leak-check defaults for sanitizer builds: the system libraries below keep
// caches for the life of the process (fonts, shaping, the display
// connection), which LeakSanitizer would otherwise report on exit.
// Compiled into every program that links the layer; unused without LSan.

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n"
         "leak:libpango\n"
         "leak:libpangoft2\n"
         "leak:libpangocairo\n"
         "leak:libharfbuzz\n"
         "leak:libglib\n"
         "leak:libgobject\n"
         "leak:libSDL2\n"
         "leak:libX11\n"
         "leak:libdbus\n"
         "leak:libcanberra\n"
         "leak:libicuuc\n"
         "leak:libicui18n\n"
         "leak:libcairo\n"
         "leak:libpixman\n"
         "leak:libfreetype\n"
         "leak:libasound\n";
}
