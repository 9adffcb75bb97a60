// Turns a binary PPM into the EGA colours through one of the kit's dithering modes, for
// bench/quality.py: dither_driver MODE IN.ppm OUT.ppm [STRENGTH [KERNEL [CHROMA [LIMIT [LINEAR]]]]]
// KERNEL: fs, sierra or jarvis. Writes the EGA colours as a PPM of the same size.
// For MODE search the settings after OUT.ppm are NAME=VALUE: strength, sweeps and the eye
// model's (lightness_across, lightness_down, colour_across, colour_down, lightness_weight,
// chroma_weight, hue_weight, own_lightness, own_hue, own_chroma, grey_chroma).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "colour/dither.h"
#include "colour/ega_colours.h"
#include "colour/search_dither.h"
#include "kit/report_words.h"

using namespace titleimport;

// Reads a binary PPM, packs its pixels into 0xRRGGBB words, has one dithering mode choose an EGA
// colour number for each, and writes the colours of those numbers back as a PPM. The arguments are
// settled before the input is opened, so a wrong mode or search setting ends with 2 and leaves
// OUT.ppm alone; input that can't be used ends with 1. The flag `searching` decides both how the
// arguments after OUT.ppm are read and whether search_dither or dither_picture fills the number
// array. The time taken or the dither used goes to stderr.
int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: dither_driver MODE IN.ppm OUT.ppm [STRENGTH [KERNEL [CHROMA [LIMIT "
                     "[LINEAR]]]]]\n";
        return 2;
    }
    const auto mode = parse_dither_mode(argv[1]);
    if (!mode) {
        std::cerr << "no such mode: " << argv[1] << "\n";
        return 2;
    }
    DiffusionSettings settings;
    SearchSettings search;
    // Named settings need both the search mode and an '=' in the first of them. With `search
    // in.ppm out.ppm 80` this is false: 80 becomes the positional strength and dither_picture runs
    // the mode instead.
    const bool searching = *mode == DitherMode::search && argc > 4 &&
                           std::string(argv[4]).find('=') != std::string::npos;
    for (int i = 4; searching && i < argc; ++i) {
        const std::string word = argv[i];
        const std::size_t at = word.find('=');
        const std::string name = word.substr(0, at);
        const float value = std::strtof(word.c_str() + at + 1, nullptr);
        EyeModelSettings& eye = search.eye;
        // Both tables hold pointers into `search`, so a match writes the setting itself. These
        // targets are whole numbers and drop the fraction: "sweeps=2.9" stores 2.
        const std::pair<const char*, int*> whole[] = {
            {"strength", &search.strength},
            {"sweeps", &search.sweeps},
            {"lightness_across", &eye.lightness_across},
            {"lightness_down", &eye.lightness_down},
            {"colour_across", &eye.colour_across},
            {"colour_down", &eye.colour_down},
        };
        const std::pair<const char*, float*> fractions[] = {
            {"lightness_weight", &eye.lightness_weight},
            {"lightness_mean_weight", &eye.lightness_mean_weight},
            {"chroma_weight", &eye.chroma_weight},
            {"hue_weight", &eye.hue_weight},
            {"own_lightness", &eye.own_lightness},
            {"own_hue", &eye.own_hue},
            {"own_chroma", &eye.own_chroma},
            {"own_grey_chroma", &eye.own_grey_chroma},
            {"grey_chroma", &eye.grey_chroma},
        };
        bool known = false;
        for (const auto& [key, target] : whole)
            if (name == key) *target = int(value), known = true;
        for (const auto& [key, target] : fractions)
            if (name == key) *target = value, known = true;
        // A name found in neither table stops the run, so a misspelt setting can't yield a picture
        // made with the defaults.
        if (!known) {
            std::cerr << "no such search setting: " << name << "\n";
            return 2;
        }
    }
    // Each positional setting is optional, and one left out keeps its default from
    // DiffusionSettings.
    if (argc > 4 && !searching) settings.strength = std::atoi(argv[4]);
    if (argc > 5 && !searching) {
        const std::string kernel = argv[5];
        // "fs" has no test of its own: whatever is neither jarvis nor sierra becomes
        // Floyd-Steinberg.
        settings.kernel = kernel == "jarvis"   ? DiffusionKernel::jarvis
                          : kernel == "sierra" ? DiffusionKernel::sierra
                                               : DiffusionKernel::floyd_steinberg;
    }
    if (argc > 6 && !searching) settings.chroma_weight = std::strtof(argv[6], nullptr);
    if (argc > 7 && !searching) settings.error_limit = std::strtof(argv[7], nullptr);
    if (argc > 8 && !searching) settings.linear_match_error = std::strtof(argv[8], nullptr);

    std::ifstream in(argv[2], std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    // Reading the maximum stops right behind its last digit. Exactly one separator is taken here,
    // because the next byte is already a pixel and may itself look like white space.
    in.get();
    // A file that could not be opened is refused here too, as it leaves the magic empty and the
    // sizes 0.
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0 || width > 65535 ||
        height > 65535) {
        std::cerr << "not an 8-bit binary PPM\n";
        return 1;
    }
    // Widened before multiplying: 65535 x 65535 is 4,294,836,225, too much for an int.
    std::vector<unsigned char> bytes(std::size_t(width) * std::size_t(height) * 3);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!in) {
        std::cerr << "short PPM\n";
        return 1;
    }
    std::vector<std::uint32_t> colours(std::size_t(width) * std::size_t(height));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        colours[i] = std::uint32_t{bytes[3 * i]} << 16 | std::uint32_t{bytes[3 * i + 1]} << 8 |
                     bytes[3 * i + 2];
    }
    // Hands out row y on demand. The lambda refers to `colours`, which must therefore outlive the
    // dithering; y is 64 bits wide, so the offset y * width is too.
    const ColourRows rows{width, height, [&](std::int64_t y, std::uint32_t* out) {
                              std::copy_n(colours.data() + y * width, width, out);
                          }};
    std::vector<std::uint8_t> numbers(colours.size());
    if (searching) {
        const auto start = std::chrono::steady_clock::now();
        search_dither(colours.data(), width, height, search, numbers.data());
        std::cerr << "searched in "
                  << std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
                  << " s\n";
    } else {
        const DitherOutcome outcome = dither_picture(rows, *mode, settings, numbers.data());
        std::cerr << "used " << describe_dither_choice(outcome.choice) << "\n";
    }
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The input bytes are no longer needed once packed into `colours`, so their buffer is
        // reused for the output.
        const Rgb colour = ega_colours[numbers[i]];
        bytes[3 * i] = colour.red, bytes[3 * i + 1] = colour.green, bytes[3 * i + 2] = colour.blue;
    }
    std::ofstream out(argv[3], std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return out ? 0 : 1;
}
