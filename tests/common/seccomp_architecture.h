#pragma once

// The architecture a seccomp filter checks before it reads a system call's number: the numbers differ
// between architectures, so a filter that skips the check could match another call.

#include <linux/audit.h>

#include <cstdint>

namespace quorvantile::testing_support {

#if defined(__x86_64__)
inline constexpr std::uint32_t kSeccompArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr std::uint32_t kSeccompArchitecture = AUDIT_ARCH_AARCH64;
#else
#error "the seccomp test helpers know no architecture for this machine"
#endif

}  // namespace quorvantile::testing_support
