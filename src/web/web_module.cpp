// The page's worker calls these: each runs one of the programs, as the command line would, in
// a folder of the in-memory file system, so the page's files are the programs' own bytes.

#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "driver/import_driver.h"
#include "kit/kit.h"
#include "util/run_end.h"
#include "web/report_json.h"

namespace titleimport {

namespace {

// The console of one run: standard output and error to files beside the run's own, no input
// (an error screen that waits for Enter gets end of input and goes on).
class FileConsole {
  public:
    explicit FileConsole(const std::string& folder)
        : output_(::open((folder + "/.output").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)),
          error_(::open((folder + "/.errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)),
          input_(::open("/dev/null", O_RDONLY)) {}
    ~FileConsole() {
        for (int fd : {output_, error_, input_}) {
            if (fd >= 0) ::close(fd);
        }
    }
    FileConsole(const FileConsole&) = delete;
    FileConsole& operator=(const FileConsole&) = delete;

    Console console() const { return Console{output_, input_, error_}; }

  private:
    int output_;
    int error_;
    int input_;
};

// The last run's report, as JSON, until the next run.
std::string last_report = "null";
const std::string defaults = defaults_json();

std::vector<std::string> split_lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

}  // namespace titleimport

extern "C" {

// titlekit with its arguments, one a line, in `folder`; returns its exit status. Its report, as
// facts, is web_report_json's until the next run.
EMSCRIPTEN_KEEPALIVE int web_run_titlekit(const char* folder, const char* arguments) {
    using namespace titleimport;
    const FileConsole files(folder);
    const TitlekitRun run =
        run_titlekit_reporting(Kit{folder, files.console()}, split_lines(arguments));
    last_report = report_json(run);
    return run.status;
}

// The last titlekit run's report as JSON (report_json.h): its facts, codes and values, no
// sentence; null when it ran no command.
EMSCRIPTEN_KEEPALIVE const char* web_report_json() {
    return titleimport::last_report.c_str();
}

// titlekit's defaults as JSON: the dither mode, the strength, the fit, the preview's pixel, the
// file names and the most pixels search takes, named once in the kit.
EMSCRIPTEN_KEEPALIVE const char* web_defaults() {
    return titleimport::defaults.c_str();
}

// titleimport in `folder`; returns its exit status.
EMSCRIPTEN_KEEPALIVE int web_run_titleimport(const char* folder) {
    using namespace titleimport;
    const FileConsole files(folder);
    WorkArea work;
    work.folder = folder;
    work.console = files.console();
    try {
        return run_import(work);
    } catch (const RunEnded& end) {
        return end.exit_status;
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
