// Sanitizer defaults for executables that embed the JVM. The JVM uses SIGSEGV for its own null checks and safepoints and keeps memory to the end:
// the sanitizers must leave those signals to it and not report its allocations as leaks.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:detect_leaks=0";
}
extern "C" const char* __tsan_default_options() { return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0"; }
