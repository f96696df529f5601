// Linked into window programs in AddressSanitizer builds only. Mesa's libraries keep thread-local
// storage in blocks that glibc allocates on first use. The sanitizer runtime that comes with GCC 12
// guesses the bounds of such a block from the 16 bytes in front of it whenever the block starts 16
// bytes into a page, and there it reads the header of a heap chunk instead. LeakSanitizer then scans
// that made-up range at exit and crashes ("Tracer caught signal 11") in about one run in a hundred.
// Those blocks belong to the driver, whose allocations tools/lsan.supp leaves unchecked anyway, so the
// runtime is told not to track them. ASAN_OPTIONS given at run time still override this.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
