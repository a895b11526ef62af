// Programs started with CreateProcessW. Each output pipe is read by a
// thread of its own and standard input is fed by another, so that no pipe
// can fill up and stall the program while the test waits for it.
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <thread>
#include <utility>

#include "process_runner.h"
#include "program_launcher.h"

#include <gtest/gtest.h>

namespace quarn::cli_test {

struct ChildHandles {
  HANDLE process = nullptr;
  HANDLE stdin_write = nullptr;
  HANDLE stdout_read = nullptr;
  HANDLE stderr_read = nullptr;
};

namespace {

void close_handle(HANDLE& handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
  handle = nullptr;
}

std::wstring widen(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

// Appends one argument so that the C runtime's parser of the started
// program reads it back unchanged: quoted when empty or when it holds
// blanks or quotes, backslashes doubled where they come before a quote.
void append_argument(std::wstring& line, const std::wstring& argument) {
  if (!line.empty()) line += L' ';
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
    line += argument;
    return;
  }
  line += L'"';
  size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

// A pipe whose one end the program inherits and whose other end stays here.
bool make_pipe(HANDLE& read_end, HANDLE& write_end, bool program_reads) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (::CreatePipe(&read_end, &write_end, &inherit, 0) == 0) return false;
  ::SetHandleInformation(program_reads ? write_end : read_end, HANDLE_FLAG_INHERIT, 0);
  return true;
}

// Reads until the pipe breaks, or until `limit` bytes are in, when the
// pipe is closed here, as a reader that quits would.
void read_all(HANDLE& pipe, std::string& into, std::optional<size_t> limit) {
  if (pipe == nullptr) return;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) != 0 && got > 0) {
    into.append(buffer, got);
    if (limit && into.size() >= *limit) {
      close_handle(pipe);
      return;
    }
  }
}

// The test's environment with the launch's variables in place of any of
// the same name, as CreateProcessW takes it: NUL-separated, a second NUL
// at the end.
std::wstring environment_block(const Launch& launch) {
  std::wstring block;
  wchar_t* strings = ::GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry != nullptr && *entry != L'\0';
       entry += std::wcslen(entry) + 1) {
    const std::wstring text = entry;
    bool replaced = false;
    for (const auto& [name, value] : launch.environment) {
      replaced = replaced || text.rfind(widen(name) + L"=", 0) == 0;
    }
    if (!replaced) block += text + L'\0';
  }
  if (strings != nullptr) ::FreeEnvironmentStringsW(strings);
  for (const auto& [name, value] : launch.environment) {
    block += widen(name) + L"=" + widen(value) + L'\0';
  }
  return block + L'\0';
}

void write_all(HANDLE pipe, const std::string& data) {
  size_t fed = 0;
  while (fed < data.size()) {
    DWORD put = 0;
    const auto size = static_cast<DWORD>(std::min<size_t>(data.size() - fed, 1 << 16));
    if (::WriteFile(pipe, data.data() + fed, size, &put, nullptr) == 0) break;
    fed += put;
  }
}

}  // namespace

Child::Child() : handles(std::make_unique<ChildHandles>()) {}

Child::Child(Child&& other) noexcept
    : pid(other.pid),
      handles(std::move(other.handles)),
      stdin_data(std::move(other.stdin_data)),
      stdout_limit(other.stdout_limit) {
  other.pid = -1;
}

Child::~Child() {
  if (!handles) return;
  if (handles->process != nullptr) {
    ::TerminateProcess(handles->process, 1);
    ::WaitForSingleObject(handles->process, INFINITE);
  }
  close_handle(handles->process);
  close_handle(handles->stdin_write);
  close_handle(handles->stdout_read);
  close_handle(handles->stderr_read);
}

Child start(const std::vector<std::string>& argv, const std::string& directory,
            const Launch& launch) {
  const std::optional<std::string>& input = launch.input;
  Child child;
  child.stdout_limit = launch.stdout_limit;
  std::vector<std::string> words;
  for (const char* const* word = test::PROGRAM_LAUNCHER; *word != nullptr; ++word) {
    words.emplace_back(*word);
  }
  words.insert(words.end(), argv.begin(), argv.end());
  std::wstring command_line;
  for (const std::string& word : words) append_argument(command_line, widen(word));
  std::wstring program = widen(words.front());
  for (wchar_t& c : program) c = c == L'/' ? L'\\' : c;

  HANDLE stdin_read = nullptr;
  HANDLE stdout_write = nullptr;
  HANDLE stderr_write = nullptr;
  ChildHandles& h = *child.handles;
  bool made = make_pipe(h.stdout_read, stdout_write, false) &&
              make_pipe(h.stderr_read, stderr_write, false);
  if (made && input) {
    made = make_pipe(stdin_read, h.stdin_write, true);
  } else if (made) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    stdin_read = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                               OPEN_EXISTING, 0, nullptr);
    made = stdin_read != INVALID_HANDLE_VALUE;
  }
  if (!made) {
    ADD_FAILURE() << "pipe: error " << ::GetLastError();
    return child;
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = stdin_read;
  startup.hStdOutput = stdout_write;
  startup.hStdError = stderr_write;
  PROCESS_INFORMATION started{};
  const std::wstring folder = widen(directory);
  std::wstring environment = environment_block(launch);
  // Under Wine, with two tests starting programs at once, process creation
  // now and then fails with ERROR_INTERNAL_ERROR before anything runs: no
  // program started, so trying again changes nothing the test looks at.
  bool ok = false;
  DWORD error = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (attempt > 0) ::Sleep(200);
    ok = ::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                          CREATE_UNICODE_ENVIRONMENT, environment.data(), folder.c_str(),
                          &startup, &started) != 0;
    error = ::GetLastError();
    if (ok || error != ERROR_INTERNAL_ERROR) break;
  }
  close_handle(stdin_read);
  close_handle(stdout_write);
  close_handle(stderr_write);
  if (!ok) {
    ADD_FAILURE() << "cannot start " << words.front() << ": error " << error;
    return child;
  }
  ::CloseHandle(started.hThread);
  h.process = started.hProcess;
  // A reader that is gone before the program writes a byte.
  if (launch.stdout_limit == size_t{0}) close_handle(h.stdout_read);
  child.pid = static_cast<long>(started.dwProcessId);
  if (input) child.stdin_data = *input;
  return child;
}

Outcome finish(Child& child, std::chrono::milliseconds deadline) {
  Outcome outcome;
  if (child.pid < 0) return outcome;
  ChildHandles& h = *child.handles;
  std::thread out_reader(read_all, std::ref(h.stdout_read), std::ref(outcome.out),
                         child.stdout_limit);
  std::thread err_reader(read_all, std::ref(h.stderr_read), std::ref(outcome.err), std::nullopt);
  std::thread feeder;
  if (h.stdin_write != nullptr) {
    feeder = std::thread([&h, &child] {
      write_all(h.stdin_write, child.stdin_data);
      close_handle(h.stdin_write);
    });
  }
  const auto waited = ::WaitForSingleObject(h.process, static_cast<DWORD>(deadline.count()));
  if (waited != WAIT_OBJECT_0) {
    outcome.timed_out = true;
    ::TerminateProcess(h.process, 1);
    ::WaitForSingleObject(h.process, INFINITE);
  }
  // The program is gone and its ends of the pipes with it: the threads
  // see the pipes break and end.
  out_reader.join();
  err_reader.join();
  if (feeder.joinable()) feeder.join();
  DWORD code = 0;
  const bool known = ::GetExitCodeProcess(h.process, &code) != 0;
  close_handle(h.process);
  close_handle(h.stdin_write);
  close_handle(h.stdout_read);
  close_handle(h.stderr_read);
  child.pid = -1;
  if (!outcome.timed_out && known) {
    outcome.exited = true;
    outcome.exit_status = static_cast<int>(code);
  }
  return outcome;
}

std::string waiting_in(long /*pid*/) { return {}; }

}  // namespace quarn::cli_test
