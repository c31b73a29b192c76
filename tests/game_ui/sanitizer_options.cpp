// fontconfig keeps its configuration and font caches for the life of the process (the
// labels' font lookup initialises it once); LeakSanitizer must not report them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
