#pragma once

// The AVX2 kernels are built for x86-64 with GCC's or clang's target attributes, and chosen at
// run time when the processor has AVX2; elsewhere only the portable ones are.
#if defined(__x86_64__) && defined(__GNUC__)
#define TITLEIMPORT_AVX2_KERNELS 1
#else
#define TITLEIMPORT_AVX2_KERNELS 0
#endif

namespace titleimport {

// The code paths of the pixel kernels; each gives the same bytes. The fastest available one is
// used, and tests run every available one.
enum class KernelPath { portable, avx2 };

bool kernel_path_available(KernelPath path);

// The fastest path this processor has.
KernelPath best_kernel_path();

}  // namespace titleimport
