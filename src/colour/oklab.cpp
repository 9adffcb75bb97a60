/*
 * Compiles the inline OKLab kernel into ordinary functions; packed sRGB is first decoded to linear
 * light by table lookup.
 */
#include "colour/oklab.h"

#include "colour/linear_light.h"
#include "colour/oklab_kernel.h"

namespace titleimport {

float cube_root(float x) {
    return oklab_kernel::cube_root(x);
}

Oklab oklab_of_linear(float red, float green, float blue) {
    return oklab_kernel::oklab_of_linear(red, green, blue);
}

Oklab oklab_of_srgb(std::uint32_t colour) {
    const float* linear = srgb_to_linear_table();
    // Shifts bind before masks: 0xFF8000 reads entries 255, 128 and 0.
    return oklab_kernel::oklab_of_linear(linear[colour >> 16 & 0xFF], linear[colour >> 8 & 0xFF],
                                         linear[colour & 0xFF]);
}

}  // namespace titleimport
