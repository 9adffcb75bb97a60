#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "support/process.h"
#include "support/scratch.h"

namespace titleimport::testing {

namespace {

constexpr auto time_limit = std::chrono::seconds(30);

std::wstring wide(const std::string& utf8) {
    return native_path(utf8).wstring();
}

SECURITY_ATTRIBUTES inheritable = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// A temporary file the child can inherit, removed once the last handle to it closes, and a
// second handle of this process's own to read it with: the inherited one shares its position
// with the child, so reading through it while the child writes would move the child's writes.
struct TemporaryFile {
    HANDLE inherited = nullptr;
    HANDLE reader = nullptr;
};

TemporaryFile inheritable_temporary() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t path[MAX_PATH + 1];
    if (::GetTempPathW(MAX_PATH + 1, folder) == 0 ||
        ::GetTempFileNameW(folder, L"tip", 0, path) == 0) {
        throw std::runtime_error("no temporary file for the run");
    }
    constexpr DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    TemporaryFile file;
    file.inherited =
        ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, share, &inheritable, CREATE_ALWAYS,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    file.reader = ::CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file.inherited == INVALID_HANDLE_VALUE || file.reader == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot make a file for the run");
    }
    return file;
}

Bytes read_whole(HANDLE file) {
    Bytes content;
    LARGE_INTEGER zero = {};
    ::SetFilePointerEx(file, zero, nullptr, FILE_BEGIN);
    std::uint8_t buffer[4096];
    DWORD got = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        content.insert(content.end(), buffer, buffer + got);
    }
    return content;
}

void write_whole(HANDLE file, const std::string& bytes) {
    DWORD written = 0;
    if (!bytes.empty() &&
        (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
         written != bytes.size())) {
        throw std::runtime_error("cannot write the run's input");
    }
}

void close(HANDLE& handle) {
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    handle = nullptr;
}

// This process's own console, which a child started without one of its own then shares.
void have_a_console() {
    DWORD processes[1];
    if (::GetConsoleProcessList(processes, 1) > 0) return;
    ::FreeConsole();
    if (!::AllocConsole()) throw std::runtime_error("cannot make a console");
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
    return false;
}

struct RunningProgram::State {
    PROCESS_INFORMATION process = {};
    TemporaryFile output;
    TemporaryFile errors;
    TemporaryFile input_file;      // plain input: shares its position with the child's
    HANDLE input_pipe = nullptr;   // the write end, for input given while the program runs
    HANDLE pipe_reader = nullptr;  // a copy of the read end, to see what is still unread
    std::string later_input;       // own_console: written once `waits_for` has appeared
    std::string waits_for;
    std::size_t piped = 0;
    bool own_console = false;
    bool done = false;
};

RunningProgram::RunningProgram(const std::string& folder, const RunOptions& options)
    : state_(new State) {
    State& state = *state_;
    state.own_console = options.own_console;
    state.waits_for = options.own_console_waits_for;
    state.errors = inheritable_temporary();
    if (!options.close_output) state.output = inheritable_temporary();
    HANDLE child_input = nullptr;
    if (options.input && (options.own_console || options.share_console)) {
        if (!::CreatePipe(&child_input, &state.input_pipe, &inheritable, 0)) {
            throw std::runtime_error("cannot make a pipe");
        }
        ::SetHandleInformation(state.input_pipe, HANDLE_FLAG_INHERIT, 0);
        ::DuplicateHandle(::GetCurrentProcess(), child_input, ::GetCurrentProcess(),
                          &state.pipe_reader, 0, FALSE, DUPLICATE_SAME_ACCESS);
    } else if (options.input) {
        state.input_file = inheritable_temporary();
        write_whole(state.input_file.inherited, *options.input);
        LARGE_INTEGER zero = {};
        ::SetFilePointerEx(state.input_file.inherited, zero, nullptr, FILE_BEGIN);
        child_input = state.input_file.inherited;
    }

    const std::wstring binary = std::filesystem::absolute(
        native_path(options.program.empty() ? titleimport_binary() : options.program));
    std::wstring command_line = L"\"" + binary + L"\"";
    for (const std::string& argument : options.arguments) {
        command_line += L" \"" + wide(argument) + L"\"";
    }
    DWORD flags = DETACHED_PROCESS;  // no console at all, like a run from a service
    if (options.own_console) flags = CREATE_NEW_CONSOLE;
    if (options.share_console) {
        have_a_console();
        flags = 0;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_input;
    startup.hStdOutput = state.output.inherited;
    startup.hStdError = state.errors.inherited;
    const std::wstring folder_path = wide(folder);
    if (!::CreateProcessW(binary.c_str(), command_line.data(), nullptr, nullptr, TRUE, flags,
                          nullptr, folder_path.c_str(), &startup, &state.process)) {
        throw std::runtime_error("cannot start the program");
    }
    if (state.input_pipe != nullptr) {
        ::CloseHandle(child_input);
        if (options.own_console) {
            state.later_input = *options.input;
        } else {
            // Written now, and the pipe stays open: a program that waited for more would hang.
            write_whole(state.input_pipe, *options.input);
            state.piped = options.input->size();
        }
    }
}

RunningProgram::~RunningProgram() {
    State& state = *state_;
    if (!state.done && state.process.hProcess != nullptr) {
        ::TerminateProcess(state.process.hProcess, 1);
        ::WaitForSingleObject(state.process.hProcess, INFINITE);
    }
    close(state.process.hProcess);
    close(state.process.hThread);
    for (TemporaryFile* file : {&state.output, &state.errors, &state.input_file}) {
        close(file->inherited);
        close(file->reader);
    }
    close(state.input_pipe);
    close(state.pipe_reader);
    delete state_;
}

void RunningProgram::send(int) {}

void RunningProgram::kill() {
    if (!state_->done) ::TerminateProcess(state_->process.hProcess, 1);
}

RunResult RunningProgram::wait() {
    State& state = *state_;
    RunResult result;
    const auto deadline = std::chrono::steady_clock::now() + time_limit;
    auto left_ms = [&] {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        return static_cast<DWORD>(std::max<long long>(left.count(), 0));
    };
    if (state.own_console && state.input_pipe != nullptr) {
        // Until the output the test waits for (the progress line's "done.") has appeared, then
        // a moment more: a program that does not wait has ended by then.
        for (;;) {
            const Bytes shown =
                state.output.reader != nullptr ? read_whole(state.output.reader) : Bytes();
            if (std::string(shown.begin(), shown.end()).find(state.waits_for) !=
                std::string::npos) {
                break;
            }
            if (::WaitForSingleObject(state.process.hProcess, 10) == WAIT_OBJECT_0) break;
            if (left_ms() == 0) break;
        }
        result.waited_for_input =
            ::WaitForSingleObject(state.process.hProcess, 500) == WAIT_TIMEOUT;
        // The pipe stays open until the end: a program that wanted more than a line would hang.
        write_whole(state.input_pipe, state.later_input);
        state.piped = state.later_input.size();
    }
    if (::WaitForSingleObject(state.process.hProcess, left_ms()) != WAIT_OBJECT_0) {
        ::TerminateProcess(state.process.hProcess, 1);
        ::WaitForSingleObject(state.process.hProcess, INFINITE);
        result.timed_out = true;
    }
    state.done = true;
    DWORD status = 0;
    if (::GetExitCodeProcess(state.process.hProcess, &status)) {
        result.exit_status = static_cast<int>(status);
    }
    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof memory;
    if (::GetProcessMemoryInfo(state.process.hProcess, &memory, sizeof memory)) {
        result.peak_memory_kib = static_cast<long>(memory.PeakWorkingSetSize / 1024);
    }
    if (state.output.reader != nullptr) result.output = read_whole(state.output.reader);
    result.errors = read_whole(state.errors.reader);
    if (state.input_file.inherited != nullptr) {
        LARGE_INTEGER zero = {}, position = {};
        ::SetFilePointerEx(state.input_file.inherited, zero, &position, FILE_CURRENT);
        result.input_consumed = position.QuadPart;
    } else if (state.pipe_reader != nullptr) {
        // Asked while the pipe is still open at this end: a pipe with no writer has no count.
        DWORD unread = 0;
        if (::PeekNamedPipe(state.pipe_reader, nullptr, 0, nullptr, &unread, nullptr)) {
            result.input_consumed = static_cast<std::int64_t>(state.piped) - unread;
        }
    }
    close(state.input_pipe);
    return result;
}

RunResult run_titlekit(const std::string& folder, const RunOptions& options) {
    RunOptions titlekit = options;
    if (titlekit.program.empty()) titlekit.program = titlekit_binary();  // or a copy of it
    return run_titleimport(folder, titlekit);
}

RunResult run_titleimport(const std::string& folder, const RunOptions& options) {
    RunningProgram program(folder, options);
    return program.wait();
}

TerminalRunResult run_titleimport_in_terminal(const std::string&, const std::string&,
                                              const TerminalOptions&) {
    throw std::runtime_error("no pseudo-terminals on Windows");
}

}  // namespace titleimport::testing
