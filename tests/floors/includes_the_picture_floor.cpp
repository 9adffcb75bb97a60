// Built against the picture floor it builds; against a floor below it, it must not: the floors'
// libraries are what keeps an include from running the wrong way.
#include "picture/bmp_decoder.h"

int main() {
    return titleimport::BmpLimits{}.largest_side > 0 ? 0 : 1;
}
