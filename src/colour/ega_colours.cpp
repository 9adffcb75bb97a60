/*
 * Decides which of the 16 EGA colours a colour is or becomes, by searching the table colour by
 * colour.
 */
#include "colour/ega_colours.h"

#include <cstdlib>

namespace titleimport {

namespace {

bool within_tolerance(int a, int b) {
    return std::abs(a - b) <= ega_tolerance;
}

}  // namespace

int squared_distance(Rgb a, Rgb b) {
    // Subtracting as int keeps the sign; the largest sum is 3 * 255 * 255 = 195075.
    const int red = a.red - b.red;
    const int green = a.green - b.green;
    const int blue = a.blue - b.blue;
    return red * red + green * green + blue * blue;
}

int ega_colour_of(Rgb colour) {
    for (int number = 0; number < 16; ++number) {
        const Rgb ega = ega_colours[static_cast<std::size_t>(number)];
        if (within_tolerance(colour.red, ega.red) && within_tolerance(colour.green, ega.green) &&
            within_tolerance(colour.blue, ega.blue)) {
            return number;
        }
    }
    return -1;
}

int nearest_ega_colour(Rgb colour) {
    if (const int exact = ega_colour_of(colour); exact >= 0) return exact;
    int best = 0;
    int best_distance = squared_distance(colour, ega_colours[0]);
    for (int number = 1; number < 16; ++number) {
        const int distance =
            squared_distance(colour, ega_colours[static_cast<std::size_t>(number)]);
        // Strictly less keeps the lower number on a tie: (0, 0, 85) is 7225 from both colour 0 and
        // colour 1 and stays 0.
        if (distance < best_distance) best = number, best_distance = distance;
    }
    return best;
}

}  // namespace titleimport
