#pragma once

namespace titleimport {

// The code paths of the pixel kernels; each gives the same bytes. The fastest available one is
// used, and tests run every available one.
enum class KernelPath { portable, avx2 };

bool kernel_path_available(KernelPath path);

// The fastest path this processor has.
KernelPath best_kernel_path();

}  // namespace titleimport
