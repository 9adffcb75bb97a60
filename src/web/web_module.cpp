// The page's worker calls these: each runs one of the programs, as the command line would, in
// a folder of the in-memory file system, so the page's files are the programs' own bytes.

#include <emscripten/emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "driver/import_driver.h"
#include "kit/kit.h"
#include "util/run_end.h"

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

// titlekit with its arguments, one a line, in `folder`; returns its exit status.
EMSCRIPTEN_KEEPALIVE int web_run_titlekit(const char* folder, const char* arguments) {
    using namespace titleimport;
    const FileConsole files(folder);
    return run_titlekit(Kit{folder, files.console()}, split_lines(arguments));
}

// titleimport in `folder`; returns its exit status.
EMSCRIPTEN_KEEPALIVE int web_run_titleimport(const char* folder) {
    using namespace titleimport;
    const FileConsole files(folder);
    WorkArea work;
    work.folder = folder;
    work.console = files.console();
    try {
        run_import(work);
    } catch (const RunEnded& end) {
        return end.exit_status;
    } catch (...) {
        return 1;
    }
}

}  // extern "C"
