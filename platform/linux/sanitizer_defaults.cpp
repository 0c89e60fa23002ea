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

// The table of suppressions used would otherwise follow every run on stderr,
// after the program's own last line.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
