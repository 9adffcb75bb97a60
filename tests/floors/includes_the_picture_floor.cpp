// Built against the picture floor it builds; against a floor below it, it must not: the floors'
// libraries are what keeps an include from running the wrong way.
#include "picture/bmp_decoder.h"

int main() {
    return titleimport::sniff_bmp(titleimport::ByteString("BM")) ? 0 : 1;
}
