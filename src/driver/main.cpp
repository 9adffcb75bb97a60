#include "driver/import_driver.h"
#include "util/process.h"
#include "util/run_end.h"

int main() {
    titleimport::prepare_process();
    titleimport::WorkArea work;
    try {
        titleimport::run_import(work);
    } catch (const titleimport::RunEnded& end) {
        return end.exit_status;
    } catch (...) {
        // The run shows every failure on its screen; this is only for one that broke the
        // screen itself.
        return 1;
    }
}
