// The real program ended from outside while it writes a large archive: whatever the moment, the
// folder holds the old archive byte for byte or the complete new one, and never a temporary
// file.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include "support/bitmap_fixture.h"
#include "support/process.h"
#include "support/scratch.h"
#include "support/system.h"

namespace titleimport {
namespace {

using testing::Bytes;
using testing::Ending;
using testing::ScratchFolder;

// Stands in the folder before each interrupted run. It is far shorter than the 8388704 bytes of a
// new archive, so the two outcomes can't be confused.
const Bytes old_archive = testing::bytes_of("the old archive, which an interrupted run must keep");
// The whole list of folder entries is compared with this one, so one extra name, such as a
// leftover temporary file, is enough to fail.
const std::vector<std::string> bitmap_and_archive{"TITLESCR.BMP", "ZORIDAZ.CMP"};

// An 8 MiB picture: its write and flush take most of a run's few tens of milliseconds.
struct LargeImport {
    ScratchFolder folder;
    Bytes bitmap = testing::make_bitmap(testing::random_bitmap(8192, 2048, 77));
    Bytes new_archive;
    std::chrono::microseconds run_time{0};  // the median of a few whole runs

    // Runs the program three times over the same picture, to learn both how long a run takes and
    // what a complete archive holds. A constructor can't use the ASSERT macros, which return from
    // the function, so it uses EXPECT and each test checks HasFailure() before going on.
    explicit LargeImport(const testing::RunOptions& options) {
        testing::write_file(folder / "TITLESCR.BMP", bitmap);
        std::vector<std::chrono::microseconds> times;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            testing::RunResult result = testing::run_titleimport(folder.path(), options);
            times.push_back(std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start));
            EXPECT_EQ(result.exit_status, 0);
        }
        std::sort(times.begin(), times.end());
        // The middle of three sorted times: runs of 30, 42 and 35 ms give 35, so one slow first
        // run doesn't stretch the delays.
        run_time = times[1];
        new_archive = testing::read_file(folder / "ZORIDAZ.CMP");
        // Two pixels to a byte make 4096 bytes a row; 2048 rows make 8388608, and the other 96
        // bytes bring the archive to 8388704.
        EXPECT_EQ(new_archive.size(), 8192u / 2 * 2048 + 96);
    }
};

struct Tally {
    int old_kept = 0;
    int new_complete = 0;
};

// Checks the folder after one interrupted run; counts what it holds.
void check_folder(const ScratchFolder& folder, const LargeImport& import, Tally& tally) {
    ASSERT_EQ(testing::folder_entries(folder.path()), bitmap_and_archive)
        << "nothing but the bitmap and the archive";
    const Bytes archive = testing::read_file(folder / "ZORIDAZ.CMP");
    if (archive == old_archive) {
        ++tally.old_kept;
    } else {
        // The size is compared first, so that a cut-off archive is reported as partial and not
        // merely as different.
        ASSERT_EQ(archive.size(), import.new_archive.size()) << "a partial archive";
        ASSERT_TRUE(archive == import.new_archive) << "an archive that is neither";
        ++tally.new_complete;
    }
}

struct InterruptCase {
    const char* title;
    bool refuse_unnamed_files;  // the named temporary file, as on file systems without O_TMPFILE
    friend void PrintTo(const InterruptCase& c, std::ostream* out) { *out << c.title; }
};

class Interrupted : public ::testing::TestWithParam<InterruptCase> {};

TEST_P(Interrupted, NoTemporaryFileIsLeftAndTheArchiveIsOldOrComplete) {
    TITLEIMPORT_SKIP_WITHOUT(signals);
    if (GetParam().refuse_unnamed_files) TITLEIMPORT_SKIP_WITHOUT(unnamed_file_refusal);
    testing::RunOptions options;
    options.refuse_unnamed_files = GetParam().refuse_unnamed_files;
    // Timed with the same options as the interrupted runs, because the delays below are drawn from
    // this time.
    const LargeImport import(options);
    if (HasFailure()) return;

    constexpr int random_delays = 8;
    std::mt19937 random(4242);
    // Reaches a quarter past the median: a 40000 us run gives delays of 0 to 50000 us, so some
    // signals may come after the program has finished.
    std::uniform_int_distribution<long> delay_us(0, import.run_time.count() * 5 / 4);
    ScratchFolder game;
    testing::write_file(game / "TITLESCR.BMP", import.bitmap);
    for (Ending ending : {Ending::interrupt, Ending::terminate, Ending::hang_up, Ending::quit}) {
        const int signal_number = testing::signal_number(ending);
        Tally tally;
        // Trial 0 waits for a new name in the folder; trials 1 to 8 each sleep for a random delay,
        // which makes nine runs for each signal.
        for (int trial = 0; trial <= random_delays; ++trial) {
            const bool at_first_name = trial == 0;
            long delay = at_first_name ? -1 : delay_us(random);
            SCOPED_TRACE(testing::signal_name(ending) +
                         (at_first_name ? " as the temporary file appears"
                                        : " after " + std::to_string(delay) + " us"));
            // An earlier trial may have left the new archive here, so the old one is put back.
            // This comes before the watch starts, and the watch before the program, so that the
            // name waited for is the program's and isn't missed.
            testing::write_file(game / "ZORIDAZ.CMP", old_archive);
            testing::FolderWatch watch(game.path());
            testing::RunningProgram program(game.path(), options);
            if (at_first_name) {
                ASSERT_TRUE(watch.wait_for_new_name(10000)) << "no file appeared";
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
            }
            program.send(signal_number);
            const testing::RunResult run = program.wait();
            ASSERT_FALSE(run.timed_out);
            // Killed by that signal, or it had finished before the signal came.
            if (run.signal != signal_number) {
                ASSERT_EQ(run.exit_status, 0) << "signal " << run.signal;
            }
            check_folder(game, import, tally);
            // check_folder accepts either archive, but a run that reports success must have put
            // the new one in place.
            if (run.exit_status == 0) {
                ASSERT_TRUE(testing::read_file(game / "ZORIDAZ.CMP") == import.new_archive);
            }
        }
        // The counts are printed and not asserted, since timing decides how many runs finish
        // before their signal.
        std::cout << "[          ] " << testing::signal_name(ending) << ": old archive kept "
                  << tally.old_kept << ", new archive complete " << tally.new_complete << " (run "
                  << import.run_time.count() / 1000 << " ms)\n";
    }
}

INSTANTIATE_TEST_SUITE_P(Process, Interrupted,
                         ::testing::Values(InterruptCase{"UnnamedTemporaryFile", false},
                                           InterruptCase{"NamedTemporaryFile", true}),
                         [](const auto& info) { return std::string(info.param.title); });

// A killed process gets no chance to clean up after itself, so the folder must be in order at
// every moment of the run. Each trial then runs the program again to the end, over whatever the
// killed run left.
TEST(ProcessKilled, ARunKilledOutrightLeavesNothingThatHurtsTheNextRun) {
    TITLEIMPORT_SKIP_WITHOUT(signals);
    const LargeImport import({});
    if (HasFailure()) return;
    std::mt19937 random(99);
    std::uniform_int_distribution<long> delay_us(0, import.run_time.count());
    ScratchFolder game;
    testing::write_file(game / "TITLESCR.BMP", import.bitmap);
    testing::write_file(game / "ZORIDAZ.CMP", old_archive);
    for (int trial = 0; trial < 6; ++trial) {
        const long delay = delay_us(random);
        SCOPED_TRACE("killed after " + std::to_string(delay) + " us");
        {
            testing::RunningProgram program(game.path());
            std::this_thread::sleep_for(std::chrono::microseconds(delay));
            program.kill();
            (void)program.wait();
        }
        Tally tally;
        check_folder(game, import, tally);
        const testing::RunResult again = testing::run_titleimport(game.path());
        EXPECT_EQ(again.exit_status, 0);
        ASSERT_EQ(testing::folder_entries(game.path()), bitmap_and_archive);
        ASSERT_TRUE(testing::read_file(game / "ZORIDAZ.CMP") == import.new_archive);
        // The second run has replaced the archive, so the old one is restored for the next trial.
        testing::write_file(game / "ZORIDAZ.CMP", old_archive);
    }
}

}  // namespace
}  // namespace titleimport
