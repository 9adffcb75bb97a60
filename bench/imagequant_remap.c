/* libimagequant as a peer for bench/quality.py: remaps a binary PPM to the 16 EGA colours, the
 * palette fixed through liq_image_add_fixed_color as libimagequant's documentation shows, with its
 * own Floyd-Steinberg dithering at full level. Writes the result as a PPM of the same size.
 *   cc -O2 bench/imagequant_remap.c -limagequant -o imagequant_remap
 *   imagequant_remap IN.ppm OUT.ppm */
#include <libimagequant.h>
#include <stdio.h>
#include <stdlib.h>

static const unsigned char ega[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: imagequant_remap IN.ppm OUT.ppm\n");
        return 2;
    }
    FILE *in = fopen(argv[1], "rb");
    int width = 0, height = 0, maximum = 0;
    if (!in || fscanf(in, "P6 %d %d %d", &width, &height, &maximum) != 3 || maximum != 255 ||
        width <= 0 || height <= 0 || width > 65535 || height > 65535 || fgetc(in) == EOF) {
        fprintf(stderr, "%s: not an 8-bit binary PPM\n", argv[1]);
        return 1;
    }
    const size_t pixels = (size_t)width * (size_t)height;
    unsigned char *rgb = malloc(pixels * 3), *rgba = malloc(pixels * 4), *numbers = malloc(pixels);
    if (!rgb || !rgba || !numbers || fread(rgb, 3, pixels, in) != pixels) {
        fprintf(stderr, "%s: cut short\n", argv[1]);
        return 1;
    }
    fclose(in);
    for (size_t i = 0; i < pixels; ++i) {
        rgba[4 * i] = rgb[3 * i], rgba[4 * i + 1] = rgb[3 * i + 1], rgba[4 * i + 2] = rgb[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }
    liq_attr *attr = liq_attr_create();
    liq_set_max_colors(attr, 16);
    liq_set_speed(attr, 1);
    liq_image *image = liq_image_create_rgba(attr, rgba, width, height, 0);
    for (int k = 0; k < 16; ++k) {
        const liq_color colour = {ega[k][0], ega[k][1], ega[k][2], 255};
        liq_image_add_fixed_color(image, colour);
    }
    liq_result *result = NULL;
    if (liq_image_quantize(image, attr, &result) != LIQ_OK) {
        fprintf(stderr, "libimagequant could not quantise\n");
        return 1;
    }
    liq_set_dithering_level(result, 1.0f);
    if (liq_write_remapped_image(result, image, numbers, pixels) != LIQ_OK) {
        fprintf(stderr, "libimagequant could not remap\n");
        return 1;
    }
    const liq_palette *palette = liq_get_palette(result);
    FILE *out = fopen(argv[2], "wb");
    if (!out) return 1;
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    for (size_t i = 0; i < pixels; ++i) {
        const liq_color c = palette->entries[numbers[i]];
        /* The palette holds the fixed colours only: anything else would not be a fair peer. */
        int found = 0;
        for (int k = 0; k < 16; ++k)
            found |= c.r == ega[k][0] && c.g == ega[k][1] && c.b == ega[k][2];
        if (!found) {
            fprintf(stderr, "libimagequant's palette holds #%02X%02X%02X, not an EGA colour\n",
                    c.r, c.g, c.b);
            return 1;
        }
        fputc(c.r, out), fputc(c.g, out), fputc(c.b, out);
    }
    liq_result_destroy(result);
    liq_image_destroy(image);
    liq_attr_destroy(attr);
    return fclose(out) == 0 ? 0 : 1;
}
