// What the runner does alike on every system: files and scratch folders.
// Starting and waiting for programs is in process_runner_posix.cpp and
// process_runner_windows.cpp.
#include "process_runner.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

namespace quarn::cli_test {

namespace {

// Names are UTF-8 in the tests, as the programs take them on every system;
// a narrow path on Windows would be read in the ANSI code page instead.
std::filesystem::path native(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

Child start(const std::vector<std::string>& argv, const std::string& directory,
            const std::optional<std::string>& input) {
  Launch launch;
  launch.input = input;
  return start(argv, directory, launch);
}

Outcome run(const std::vector<std::string>& argv, const std::string& directory,
            const std::optional<std::string>& input, std::chrono::milliseconds deadline) {
  Child child = start(argv, directory, input);
  return finish(child, deadline);
}

Outcome run(const std::vector<std::string>& argv, const std::string& directory,
            const Launch& launch, std::chrono::milliseconds deadline) {
  Child child = start(argv, directory, launch);
  return finish(child, deadline);
}

TempDir::TempDir() {
  // In the system's folder for temporary files (TMPDIR where it is set);
  // a name that is taken already is drawn again.
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::random_device seed;
  std::mt19937 draw(seed());
  for (int tries = 0; tries < 100 && !error; ++tries) {
    const std::filesystem::path candidate = base / ("quarn-cli-" + std::to_string(draw()));
    if (std::filesystem::create_directory(candidate, error)) {
      const std::u8string name = candidate.u8string();
      path_.assign(name.begin(), name.end());
      return;
    }
  }
  ADD_FAILURE() << "no scratch folder in " << base.string() << ": " << error.message();
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(native(path_), ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(native(path), std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << path;
    return {};
  }
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(native(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

bool file_exists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(native(path), error));
}

}  // namespace quarn::cli_test
