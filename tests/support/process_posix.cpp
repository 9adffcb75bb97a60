/*
 * Starts the programs under test with fork and exec, their standard streams tied to files in
 * memory, and collects what they wrote and how they ended. RunningProgram's constructor prepares
 * all it can before the fork, and the child then applies the limits and redirections the options
 * ask for. wait() polls until the child ends or the time limit passes, reaps it and reads the
 * files back; from then on its process id is left alone. The terminal run has a loop of its own,
 * which also has to read the terminal and type the answer.
 */
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#if defined(__linux__) && defined(__x86_64__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>
#endif

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "support/process.h"
#include "support/scratch.h"

namespace titleimport::testing {

namespace {

constexpr uid_t unprivileged_id = 65534;  // nobody

// An unnamed file that lives as long as a descriptor to it is open. It is closed on exec, so the
// program gets just the copies dup2 makes, which do not inherit that flag. The position is put
// back to 0 because the child shares it and would otherwise start reading at the end.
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

// pread keeps its own position in `at` and leaves the descriptor's alone. The child writes through
// that same position, so the file can be read while the program is still running.
Bytes read_all(int fd) {
    Bytes out;
    std::uint8_t buffer[4096];
    ssize_t got;
    for (off_t at = 0; (got = ::pread(fd, buffer, sizeof buffer, at)) > 0; at += got) {
        out.insert(out.end(), buffer, buffer + got);
    }
    return out;
}

// Applies to wait() and to the terminal run alike.
constexpr auto time_limit = std::chrono::seconds(30);

// An unprivileged user may not be able to reach the build folder, so such runs use a copy of
// the program in a folder everyone can read.
std::string binary_for_anyone(const std::string& binary) {
    // Static, so a program is copied once and later runs in this process find the copy.
    static ScratchFolder folder;
    const std::string copy = folder / std::filesystem::path(binary).filename().string();
    if (!file_exists(copy)) {
        write_file(copy, read_file(binary));
        ::chmod(copy.c_str(), 0755);
    }
    return copy;
}

// The order matters: once setuid has given up root, the process may no longer change its groups.
bool drop_privileges() {
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivileged_id) == 0 &&
           ::setuid(unprivileged_id) == 0;
}

// Makes O_TMPFILE fail with EOPNOTSUPP for this process and what it runs, as it does on a file
// system without unnamed files; every other call goes through. Async-signal-safe.
bool refuse_unnamed_files() {
#if defined(__linux__) && defined(__x86_64__)
    // O_TMPFILE also contains O_DIRECTORY, and JSET matches when any bit is set, so testing the
    // whole constant would refuse plain opens of folders too.
    constexpr std::uint32_t unnamed_flag = 020000000;  // __O_TMPFILE, the bit O_TMPFILE adds
    // Jump numbers count the instructions to skip, first for a match, then for none. A foreign
    // architecture skips 9, to the last line, which allows the call. openat skips 2 and loads its
    // third argument, then jumps over the next load; open skips 3 and loads its second. Both meet
    // at the flag test. Adding or removing a line means recounting these.
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 0, 9),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_open, 3, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // openat's flags are its third argument, open's its second (low 32 bits).
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[2])),
        BPF_STMT(BPF_JMP | BPF_JA, 1),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[1])),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, unnamed_flag, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
    // Without no_new_privs the kernel takes a filter only from a process with CAP_SYS_ADMIN, so it
    // is set first. Both settings survive exec.
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
#else
    // The child then ends with status 124 instead of running the program without the refusal.
    return false;
#endif
}

// A program ended by a signal keeps exit_status at -1, and one that exits keeps signal at 0. Linux
// gives ru_maxrss in KiB, so it needs no conversion.
RunResult result_of(int status, const struct rusage& usage) {
    RunResult result;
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

std::string echo_arguments_binary() {
    return ECHO_ARGUMENTS_BINARY;
}

bool permissions_apply_to_children() {
    if (::geteuid() != 0) return true;
    // Root may still be unable to switch user, in some containers for example, so a child tries it
    // once and the answer is kept.
    static const bool can_drop = [] {
        const std::string binary = binary_for_anyone(titleimport_binary());
        pid_t child = ::fork();
        // _exit skips the destructors and exit handlers the child has inherited, which would
        // otherwise act on the test's own things, such as the scratch folder.
        if (child == 0) ::_exit(drop_privileges() && ::access(binary.c_str(), X_OK) == 0 ? 0 : 1);
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }();
    return can_drop;
}

// `done` means the child has been reaped. Its process id may then belong to another process, so
// nothing may signal or wait for it again.
struct RunningProgram::State {
    pid_t child = -1;
    int output = -1;
    int errors = -1;
    int input = -1;
    bool done = false;
};

RunningProgram::RunningProgram(const std::string& folder, const RunOptions& options)
    : state_(new State) {
    state_->output = memory_file("");
    state_->errors = memory_file("");
    // An empty string gives an empty file, where the program reads the end at once; nullopt gives
    // -1, and the child closes standard input.
    int input = options.input ? memory_file(*options.input) : -1;
    int pipe_ends[2] = {-1, -1};
    // The read end is closed before the fork, so neither process holds it and the program's first
    // write already meets a broken pipe.
    if (options.output_to_broken_pipe) {
        if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        ::close(pipe_ends[0]);
    }
    // Writes to /dev/full fail with ENOSPC, as on a full disk.
    const int full = options.output_to_full_device ? ::open("/dev/full", O_WRONLY | O_CLOEXEC) : -1;
    if (options.output_to_full_device && full < 0) throw std::runtime_error("no /dev/full");
    // When the test does not run as root there is nothing to drop, and the program runs as the
    // present user.
    const bool dropping = options.drop_privileges && ::geteuid() == 0;
    const std::string program = options.program.empty() ? titleimport_binary() : options.program;
    std::vector<std::string> words{dropping ? binary_for_anyone(program) : program};
    words.insert(words.end(), options.arguments.begin(), options.arguments.end());
    // These pointers lead into the strings of `words`, which must not change from here to exec.
    // Both are built before the fork because allocating memory is not async-signal-safe.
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
        // When several output options are set, closing wins, then the full device, then the broken
        // pipe.
        if (options.close_output) {
            ::close(STDOUT_FILENO);
        } else {
            ::dup2(full >= 0                       ? full
                   : options.output_to_broken_pipe ? pipe_ends[1]
                                                   : state_->output,
                   STDOUT_FILENO);
        }
        ::dup2(state_->errors, STDERR_FILENO);
        if (options.file_size_limit != 0) {
            ::signal(SIGXFSZ, SIG_IGN);  // a failed write must show as an error, not a signal
            struct rlimit limit = {options.file_size_limit, options.file_size_limit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.memory_limit != 0) {
            struct rlimit limit = {options.memory_limit, options.memory_limit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // An ignored signal stays ignored across exec, so a runner that ignores SIGPIPE would
        // otherwise turn the signal into a plain EPIPE error.
        if (options.output_to_broken_pipe) ::signal(SIGPIPE, SIG_DFL);
        // SIGQUIT would write a core file of the run; the tests want only its folder.
        struct rlimit no_core = {0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // The test runner's own settings must not decide how the program meets signals.
        for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            ::signal(signal_number, SIG_DFL);
        }
        // The signal mask survives exec as well; a signal blocked in the runner would stay blocked
        // in the program.
        sigset_t nothing;
        ::sigemptyset(&nothing);
        ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
        // Failures before the program runs show as its exit status: 126 for the folder, 124 for
        // this filter, 125 for the change of user, 127 for exec.
        if (options.refuse_unnamed_files && !refuse_unnamed_files()) ::_exit(124);
        // Done last, so the folder is entered and the limits are set with the rights the test has.
        if (dropping && !drop_privileges()) ::_exit(125);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    state_->child = child;
    // Kept open: it shares its offset with the child's, which tells what the child read.
    state_->input = input;
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    if (full >= 0) ::close(full);
}

// A program nobody waited for is killed and also reaped, so no zombie is left behind.
RunningProgram::~RunningProgram() {
    if (!state_->done) {
        ::kill(state_->child, SIGKILL);
        ::waitpid(state_->child, nullptr, 0);
    }
    ::close(state_->output);
    ::close(state_->errors);
    if (state_->input >= 0) ::close(state_->input);
    delete state_;
}

// Does nothing once wait() has returned, as the process id may be in use again.
void RunningProgram::send(int signal_number) {
    if (!state_->done) ::kill(state_->child, signal_number);
}

void RunningProgram::kill() {
    send(SIGKILL);
}

RunResult RunningProgram::wait() {
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int status = 0;
    struct rusage usage = {};
    bool timed_out = false;
    for (;;) {
        // WNOHANG makes this return 0 while the child runs, which lets the loop check the
        // deadline. wait4 also hands over the resource usage, from which the peak memory comes.
        pid_t done = ::wait4(state_->child, &status, WNOHANG, &usage);
        if (done == state_->child) break;
        if (done < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(state_->child, SIGKILL);
            ::wait4(state_->child, &status, 0, &usage);
            timed_out = true;
            break;
        }
        ::usleep(500);
    }
    state_->done = true;
    RunResult result = result_of(status, usage);
    // After the kill the status normally reads as ended by SIGKILL, so this flag tells a time-out
    // from a kill the test sent itself.
    result.timed_out = timed_out;
    result.output = read_all(state_->output);
    result.errors = read_all(state_->errors);
    // The child moved this shared position by reading: if it took 4 of 10 bytes, this is 4. Bytes
    // a program buffered but did not use count as taken. Without input the field stays -1.
    if (state_->input >= 0) result.input_consumed = ::lseek(state_->input, 0, SEEK_CUR);
    return result;
}

RunResult run_titleimport(const std::string& folder, const RunOptions& options) {
    RunningProgram program(folder, options);
    return program.wait();
}

RunResult run_titlekit(const std::string& folder, const RunOptions& options) {
    RunOptions titlekit = options;
    if (titlekit.program.empty()) titlekit.program = titlekit_binary();  // or a copy of it
    RunningProgram program(folder, titlekit);
    return program.wait();
}

TerminalRunResult run_titleimport_in_terminal(const std::string& folder, const std::string& answer,
                                              const TerminalOptions& options) {
    // O_NOCTTY keeps the terminal from becoming the test runner's own controlling terminal.
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    const std::string terminal = ::ptsname(master);
    // Held open by this side too: with no slave open, reading the master fails at once.
    int held_slave = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios settings;
    ::tcgetattr(held_slave, &settings);
    // With OPOST on, the terminal would normally turn each "\n" the program writes into "\r\n".
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(held_slave, TCSANOW, &settings);
    // Both files are made whatever the options say; one that is not used stays empty, and so does
    // its part of the result.
    const int output_file = memory_file("");
    const int error_file = memory_file("");

    // The environment is built before fork: the child may only make async-signal-safe calls.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        // The runner's TERM is left out so that the option alone decides it, including that it is
        // unset.
        if (std::string_view(*entry).starts_with("TERM=")) continue;
        environment.emplace_back(*entry);
    }
    if (options.term) environment.push_back("TERM=" + *options.term);
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::string binary = titleimport_binary();
    pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        ::setsid();
        // The setsid before this is needed: a terminal opened without O_NOCTTY becomes the
        // controlling one just for a session leader that has none yet.
        int slave = ::open(terminal.c_str(), O_RDWR);  // becomes the controlling terminal
        if (slave < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(options.output_to_file ? output_file : slave, STDOUT_FILENO);
        ::dup2(options.errors_to_file ? error_file : slave, STDERR_FILENO);
        char* argv[] = {binary.data(), nullptr};
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    TerminalRunResult result;
    Bytes& shown = result.terminal;
    bool answered = false;
    // Waits up to wait_ms for the first bytes, then takes whatever else is there without waiting.
    // It has to run regularly, as a program writing to a full terminal buffer would block.
    auto drain = [&](int wait_ms) {
        struct pollfd ready = {master, POLLIN, 0};
        while (::poll(&ready, 1, wait_ms) > 0 && (ready.revents & POLLIN)) {
            std::uint8_t buffer[1024];
            ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0) return;
            shown.insert(shown.end(), buffer, buffer + got);
            wait_ms = 0;
        }
    };
    // Searches everything received so far, so a "? " split between two reads is still found. The
    // output file is searched too, for runs whose prompt goes there.
    auto prompted = [&] {
        const std::string seen(shown.begin(), shown.end());
        if (seen.find("? ") != std::string::npos) return true;
        const Bytes written = read_all(output_file);
        return std::string(written.begin(), written.end()).find("? ") != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    int status = 0;
    struct rusage usage = {};
    for (;;) {
        drain(20);
        // The prompt stays in what was seen, so `answered` is what keeps the answer from being
        // typed again on each round.
        if (!answered && prompted()) {
            answered = true;
            if (::write(master, answer.data(), answer.size()) < 0) break;
        }
        if (::wait4(child, &status, WNOHANG, &usage) == child) {
            // Text written just before the program ended may still be waiting in the terminal.
            drain(0);
            result.run = result_of(status, usage);
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            result.run.timed_out = true;
            break;
        }
    }
    // Read after the loop because storing result_of's value replaces the whole of `run`.
    result.run.output = read_all(output_file);
    result.run.errors = read_all(error_file);
    ::close(output_file);
    ::close(error_file);
    ::close(held_slave);
    ::close(master);
    return result;
}

}  // namespace titleimport::testing
