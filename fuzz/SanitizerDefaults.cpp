// The sanitizer settings the fuzz programs need, built in so that the one documented
// command works without setting the environment (which still wins). They are
// those the test programs get (tests/CMakeLists.txt): the media libraries are loaded at
// run time, the address sanitizer's own record of their thread-local blocks breaks the
// leak checker at exit, and blocks the system libraries allocate while loading are
// theirs (tests/support/LeakSuppressions.txt).
extern "C" {

const char *__asan_default_options()
{
    return "intercept_tls_get_addr=0:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1";
}

const char *__lsan_default_options() { return "fast_unwind_on_malloc=0:suppressions=" QUILLON_LEAK_SUPPRESSIONS; }

const char *__ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

} // extern "C"
