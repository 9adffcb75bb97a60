#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "util/console.h"
#include "util/text_windows.h"

namespace titleimport {

namespace {

// The system handle behind a C runtime descriptor; nullptr when there is none.
HANDLE handle_of(int fd) {
    if (fd < 0) return nullptr;
    const intptr_t handle = ::_get_osfhandle(fd);
    if (handle == -1 || handle == -2 || handle == 0) return nullptr;
    return reinterpret_cast<HANDLE>(handle);
}

// "Is a terminal" on Windows: a console. _isatty also says yes for NUL and other devices.
bool is_console(HANDLE handle) {
    DWORD mode;
    return handle != nullptr && ::GetConsoleMode(handle, &mode) != 0;
}

// False when the bytes did not all arrive (no stream there, a full disk, a closed pipe).
bool write_to(HANDLE handle, std::span<const std::uint8_t> bytes) {
    if (handle == nullptr) return false;
    if (is_console(handle)) {
        // A console shows text, not bytes: the UTF-8 goes through the wide API, so that the
        // system's words read right whatever the console's code page.
        const std::wstring text = wide_from_utf8_lenient(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        for (std::size_t done = 0; done < text.size();) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
            DWORD written = 0;
            if (!::WriteConsoleW(handle, text.data() + done, chunk, &written, nullptr) ||
                written == 0) {
                return false;
            }
            done += written;
        }
        return true;
    }
    // Anything else (a file, a pipe) gets the bytes as they are.
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) {
            return false;
        }
        bytes = bytes.subspan(written);
    }
    return true;
}

std::span<const std::uint8_t> bytes_of(std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// TERM is seldom set on Windows; where it says "dumb" (an editor's shell), it is believed.
bool terminal_takes_escapes() {
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

}  // namespace

void console_write(const Console& console, std::span<const std::uint8_t> bytes) {
    if (console.output_fd >= 0 && !write_to(handle_of(console.output_fd), bytes)) {
        console.output_lost = true;
    }
}

void console_write_error(const Console& console, std::string_view text) {
    (void)write_to(handle_of(console.error_fd), bytes_of(text));
}

bool console_output_is_terminal(const Console& console) {
    return is_console(handle_of(console.output_fd));
}

bool console_input_is_terminal(const Console& console) {
    return is_console(handle_of(console.input_fd));
}

void console_clear_screen(const Console& console) {
    const HANDLE output = handle_of(console.output_fd);
    DWORD mode;
    if (output == nullptr || !::GetConsoleMode(output, &mode) || !terminal_takes_escapes()) return;
    // Windows 10 and later take the same escape as a POSIX terminal.
    if (::SetConsoleMode(output, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING)) {
        console_write(console, "\x1b[H\x1b[2J");
        ::SetConsoleMode(output, mode);
        return;
    }
    // Older consoles: blank every cell of the buffer and put the cursor top-left.
    CONSOLE_SCREEN_BUFFER_INFO screen;
    if (!::GetConsoleScreenBufferInfo(output, &screen)) return;
    const DWORD cells = static_cast<DWORD>(screen.dwSize.X) * static_cast<DWORD>(screen.dwSize.Y);
    const COORD top_left = {0, 0};
    DWORD done = 0;
    ::FillConsoleOutputCharacterW(output, L' ', cells, top_left, &done);
    ::FillConsoleOutputAttribute(output, screen.wAttributes, cells, top_left, &done);
    ::SetConsoleCursorPosition(output, top_left);
}

void console_write_prompt(const Console& console, std::string_view prompt) {
    console_write(console, prompt);
    if (console_output_is_terminal(console) || !console_input_is_terminal(console)) return;
    const HANDLE errors = handle_of(console.error_fd);
    if (is_console(errors)) {
        (void)write_to(errors, bytes_of(prompt));
        return;
    }
    // The console that input comes from: a process has one, and CONOUT$ is its screen.
    const HANDLE screen =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE) return;
    (void)write_to(screen, bytes_of(prompt));
    ::CloseHandle(screen);
}

std::string console_read_line(const Console& console) {
    std::string line;
    const HANDLE input = handle_of(console.input_fd);
    if (input == nullptr) return line;
    // One byte at a time, so that nothing after the line is taken from a shared input. A console
    // ends the line with CR LF; the LF ends it here too.
    for (;;) {
        char byte;
        DWORD got = 0;
        if (!::ReadFile(input, &byte, 1, &got, nullptr) || got == 0 || byte == '\n') break;
        line += byte;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

bool console_window_closes_at_exit(const Console&) {
    // Alone on its console means that the console was made for this run, as when the exe is
    // double-clicked; from a command prompt the prompt's own process shares it. No console
    // at all gives 0.
    DWORD processes[2];
    return ::GetConsoleProcessList(processes, 2) == 1;
}

}  // namespace titleimport
