/*
 * Chooses the pixel kernels' path: AVX2 needs both a build that contains its kernels and a
 * processor that reports it.
 */
#include "util/kernel_path.h"

namespace titleimport {

bool kernel_path_available(KernelPath path) {
    switch (path) {
        case KernelPath::portable:
            return true;
        case KernelPath::avx2:
#if TITLEIMPORT_AVX2_KERNELS
            return __builtin_cpu_supports("avx2");
#else
            return false;
#endif
    }
    return false;
}

KernelPath best_kernel_path() {
    // Worked out on the first call and kept, thread-safely, for later ones.
    static const KernelPath best =
        kernel_path_available(KernelPath::avx2) ? KernelPath::avx2 : KernelPath::portable;
    return best;
}

}  // namespace titleimport
