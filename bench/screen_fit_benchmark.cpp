// Time of fitting a photo-sized picture to the game's screen, in nanoseconds per source pixel
// (items are source pixels). Compare with decoding a JPEG of that size: the fit should be a small
// part of it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "picture/screen_fit.h"

namespace titleimport {
namespace {

// Gradients with a fine pattern over them, as a photo's detail.
Picture photo(std::int64_t width, std::int64_t height) {
    std::vector<std::uint32_t> colours(static_cast<std::size_t>(width * height));
    for (std::int64_t y = 0; y < height; ++y) {
        for (std::int64_t x = 0; x < width; ++x) {
            colours[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint32_t>(
                (x * 255 / width) << 16 | (y * 255 / height) << 8 | ((x ^ y) & 0xFF));
        }
    }
    return Picture::of_colours(width, height, std::move(colours));
}

void fit(benchmark::State& state, std::int64_t width, std::int64_t height, ScreenFit mode) {
    const Picture source = photo(width, height);
    const ScreenPlan plan = plan_screen_fit(source, mode);
    for (auto _ : state) {
        state.PauseTiming();
        Picture copy = source;
        state.ResumeTiming();
        FittedPicture fitted = fit_to_screen(std::move(copy), plan);
        benchmark::DoNotOptimize(fitted.picture.held_colours(0));
    }
    state.SetItemsProcessed(state.iterations() * width * height);
}

BENCHMARK_CAPTURE(fit, photo_4000x3000_fit, 4000, 3000, ScreenFit::fit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, photo_4000x2250_fit, 4000, 2250, ScreenFit::fit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, photo_4000x3000_fill, 4000, 3000, ScreenFit::fill)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, portrait_3000x4000_fit, 3000, 4000, ScreenFit::fit)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(fit, small_100x75_fit, 100, 75, ScreenFit::fit)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace titleimport

BENCHMARK_MAIN();
