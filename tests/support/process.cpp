/*
 * Runs the programs under test as child processes and collects exit status, signal, output and
 * memory use in a RunResult. run_program prepares files, arguments and pipes before the fork, lets
 * the child wire them to its standard streams, and has wait_for reap it.
 * run_titleimport_in_terminal instead puts the child on a pseudo-terminal and types an answer once
 * a prompt shows. Both paths kill a child that outlives time_limit.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/scratch.h"

namespace titleimport::testing {

namespace {

constexpr uid_t unprivileged_id = 65534;  // nobody

// Puts the text in an unnamed memory file and rewinds it, because a child that inherits the
// descriptor reads from the shared offset, which the write left at the end. The caller closes the
// descriptor.
int memory_file(const std::string& content) {
    int fd = ::memfd_create("titleimport-test", MFD_CLOEXEC);
    if (fd < 0) throw std::runtime_error("memfd_create failed");
    if (!content.empty() &&
        ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
        throw std::runtime_error("cannot fill the input");
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Moves the offset that the child's copy of the descriptor shares, so call it only after the child
// has ended.
Bytes read_all(int fd) {
    Bytes out;
    ::lseek(fd, 0, SEEK_SET);
    std::uint8_t buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + got);
    return out;
}

constexpr auto time_limit = std::chrono::seconds(30);

// Waits for the child, killing it if it outlives the time limit.
RunResult wait_for(pid_t child) {
    RunResult result;
    // The steady clock keeps the limit right when the system time is changed during a run.
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int status = 0;
    struct rusage usage = {};
    for (;;) {
        // WNOHANG returns 0 while the child still runs, which lets the loop look at the deadline
        // between short sleeps.
        pid_t done = ::wait4(child, &status, WNOHANG, &usage);
        if (done == child) break;
        if (done < 0 && errno != EINTR) return result;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timed_out = true;
            break;
        }
        ::usleep(2000);
    }
    // At most one of these applies: a child ended by a signal keeps the exit status of -1.
    if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    result.peak_memory_kib = usage.ru_maxrss;
    return result;
}

}  // namespace

std::string titleimport_binary() {
    return TITLEIMPORT_BINARY;
}

std::string titlekit_binary() {
    return TITLEKIT_BINARY;
}

namespace {

// An unprivileged user may not be able to reach the build folder, so such runs use a copy of
// the program in a folder everyone can read.
std::string binary_for_anyone(const std::string& binary) {
    // Lives until the test process ends, so each program is copied once and later runs reuse it.
    // Copies are told apart by file name only.
    static ScratchFolder folder;
    const std::string copy = folder / std::filesystem::path(binary).filename().string();
    if (!file_exists(copy)) {
        write_file(copy, read_file(binary));
        ::chmod(copy.c_str(), 0755);
    }
    return copy;
}

bool drop_privileges() {
    // The order matters: groups and group id need root's rights, which setuid gives up for good.
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_id) == 0 &&
           ::setuid(unprivileged_id) == 0;
}

}  // namespace

bool permissions_apply_to_children() {
    // Without root, file permissions already bind this process and its children.
    if (::geteuid() != 0) return true;
    // Tried once with a real child and then remembered, because dropping the rights in this
    // process could not be undone.
    static const bool can_drop = [] {
        const std::string binary = binary_for_anyone(titleimport_binary());
        pid_t child = ::fork();
        // _exit leaves without running the destructors and exit handlers that the child inherited
        // from the test. Exit status 0 means that the rights were dropped and the copy can still
        // be executed.
        if (child == 0) ::_exit(drop_privileges() && ::access(binary.c_str(), X_OK) == 0 ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return can_drop;
}

namespace {

RunResult run_program(const std::string& binary, const std::string& folder,
                      const RunOptions& options) {
    // Files rather than pipes take the output, so the child can't block on a full pipe while the
    // parent only waits for it.
    int output = memory_file("");
    int errors = memory_file("");
    int input = options.input ? memory_file(*options.input) : -1;
    int pipe_ends[2] = {-1, -1};
    if (options.output_to_broken_pipe) {
        // With the reading end closed before the fork, no process holds one, and the child's first
        // write already fails.
        if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        ::close(pipe_ends[0]);
    }
    const bool dropping = options.drop_privileges && ::geteuid() == 0;
    // argv points into these strings, so the vector must not change once the pointers are taken.
    // It is built before the fork because allocating in the child is not async-signal-safe.
    std::vector<std::string> words{dropping ? binary_for_anyone(binary) : binary};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Only async-signal-safe calls from here on.
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        if (input >= 0) {
            ::dup2(input, STDIN_FILENO);
        } else {
            ::close(STDIN_FILENO);
        }
        if (options.close_output) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(options.output_to_broken_pipe ? pipe_ends[1] : output, STDOUT_FILENO);
        }
        ::dup2(errors, STDERR_FILENO);
        if (options.file_size_limit != RLIM_INFINITY) {
            ::signal(SIGXFSZ, SIG_IGN);  // a failed write must show as an error, not a signal
            struct rlimit limit = {options.file_size_limit, options.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        // An ignored signal stays ignored across exec; the default is restored so that the test's
        // own setting does not reach the program.
        if (options.output_to_broken_pipe) ::signal(SIGPIPE, SIG_DFL);
        // Comes after the chdir, since the unprivileged user may have no way into the folder.
        // Status 125 marks a failure here, 126 one of the chdir and 127 one of the exec.
        if (dropping && !drop_privileges()) ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (input >= 0) ::close(input);
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    RunResult result = wait_for(child);
    // Read only now, as the child has ended and its output is complete.
    result.output = read_all(output);
    result.errors = read_all(errors);
    ::close(output);
    ::close(errors);
    return result;
}

}  // namespace

RunResult run_titleimport(const std::string& folder, const RunOptions& options) {
    return run_program(titleimport_binary(), folder, options);
}

RunResult run_titlekit(const std::string& folder, const RunOptions& options) {
    return run_program(titlekit_binary(), folder, options);
}

}  // namespace titleimport::testing

namespace titleimport::testing {

RunResult run_titleimport_in_terminal(const std::string& folder, const std::string& answer) {
    // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // Copied into a string, since ptsname returns a buffer that a later call may overwrite.
    const std::string terminal = ::ptsname(master);
    // Held open by this side too: with no slave open, reading the master fails at once.
    int held_slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios settings;
    ::tcgetattr(held_slave, &settings);
    // With output processing on, the terminal would turn each "\n" into "\r\n" and the output
    // would differ from what the program wrote.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(held_slave, TCSANOW, &settings);

    std::string binary = titleimport_binary();
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::setsid();
        int slave = ::open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
        if (slave < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        char* argv[] = {binary.data(), nullptr};
        ::execv(argv[0], argv);
        ::_exit(127);
    }
    Bytes output;
    bool answered = false;
    // Waits up to wait_ms for the first bytes, then takes whatever else is ready without waiting.
    auto drain = [&](int wait_ms) {
        struct pollfd ready = {master, POLLIN, 0};
        while (::poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN)) {
            std::uint8_t buffer[1024];
            ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) return;
            output.insert(output.end(), buffer, buffer + got);
            wait_ms = 0;
        }
    };
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int status = 0;
    for (;;) {
        drain(20);
        // The whole output is searched each time, so a prompt split between two reads is still
        // found.
        const std::string seen(output.begin(), output.end());
        // The prompt stays in the collected output, so without the flag the answer would be typed
        // again in each round.
        if (!answered && seen.find("? ") != std::string::npos) {
            answered = true;
            if (::write(master, answer.data(), answer.size()) < 0) break;
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            // Fetches what the child wrote between the last drain and its end.
            drain(0);
            if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
            if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.timed_out = true;
            break;
        }
    }
    ::close(held_slave);
    ::close(master);
    result.output = output;
    return result;
}

}  // namespace titleimport::testing
