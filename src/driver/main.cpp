#include "driver/import_driver.h"
#include "util/process.h"
#include "util/run_end.h"

int main(int argc, char** argv) {
    titleimport::prepare_process();
    titleimport::WorkArea work;
    // A player asking for help must not lose the archive to a run. The two words are ASCII, so
    // the narrow arguments do (the wide ones would cost the exe an import of SHELL32.dll).
    if (titleimport::answer_information_request(work.console, {argv + (argc > 0), argv + argc})) {
        return work.console.output_lost ? 1 : 0;
    }
    try {
        return titleimport::run_import(work);
    } catch (const titleimport::RunEnded& end) {
        return end.exit_status;
    } catch (...) {
        // The run shows every failure on its screen; this is only for one that broke the
        // screen itself.
        return 1;
    }
}
