#include "util/kernel_path.h"

#include <cstdint>  // and with it, the C library's name (__GLIBC__)

// Not __builtin_cpu_supports: it links libgcc's probe, a constructor that runs a dozen CPUID
// instructions at the start of every program, a kernel used or not. In a virtual machine each
// one is a trip to the host (3.2 us here), more than a small import's whole work.
#if TITLEIMPORT_AVX2_KERNELS && defined(__GLIBC__) && __has_include(<sys/platform/x86.h>)
#define TITLEIMPORT_FEATURES_FROM_GLIBC 1
// The header is C's: g++ takes its _Bool as an extension, clang++ does not.
#if defined(__clang__)
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#if defined(__clang__)
#undef _Bool
#endif
#elif TITLEIMPORT_AVX2_KERNELS
#define TITLEIMPORT_FEATURES_FROM_GLIBC 0
#include <cpuid.h>
#endif

namespace titleimport {

namespace {

#if TITLEIMPORT_AVX2_KERNELS
bool processor_runs_avx2() {
#if TITLEIMPORT_FEATURES_FROM_GLIBC
    // glibc asked the processor at start-up, for its own string functions, whether the program
    // wanted it or not; "active" also means that the system saves the YMM registers.
    return CPU_FEATURE_ACTIVE(AVX2);
#else
    // Three CPUID instructions, on the first kernel that asks.
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, eax, ebx, ecx, edx);
    if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
    // The system must save the XMM and YMM halves (XCR0 bits 1 and 2) on a switch.
    std::uint32_t enabled_low = 0, enabled_high = 0;
    __asm__("xgetbv" : "=a"(enabled_low), "=d"(enabled_high) : "c"(0));
    if ((enabled_low & 6) != 6) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX2) != 0;
#endif
}
#endif

}  // namespace

bool kernel_path_available(KernelPath path) {
    switch (path) {
        case KernelPath::portable:
            return true;
        case KernelPath::avx2: {
#if TITLEIMPORT_AVX2_KERNELS
            static const bool runs_avx2 = processor_runs_avx2();
            return runs_avx2;
#else
            return false;
#endif
        }
    }
    return false;
}

KernelPath best_kernel_path() {
    return kernel_path_available(KernelPath::avx2) ? KernelPath::avx2 : KernelPath::portable;
}

}  // namespace titleimport
