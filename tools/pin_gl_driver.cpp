// Linked into window programs in sanitizer builds only. LeakSanitizer checks for leaks at exit,
// after Mesa has closed its software rasteriser; frames inside a library that is no longer mapped
// cannot be named, so the suppression for the driver's own allocations cannot match them. Opening
// the driver once with RTLD_NODELETE keeps it mapped until the process ends.
#include <dlfcn.h>

namespace {

[[maybe_unused]] const void* const kPinnedDriver = dlopen(QV_GL_DRIVER_TO_PIN, RTLD_LAZY | RTLD_NODELETE);

}  // namespace
