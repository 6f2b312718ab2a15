// fontconfig keeps its configuration for the life of the process (FcInit without FcFini);
// LeakSanitizer reports that cache at exit. It is the library's, not ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
