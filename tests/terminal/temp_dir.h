// A scratch folder per test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace quarn::terminal_test {

struct TempDir {
  std::filesystem::path path;

  // In the system's folder for temporary files (TMPDIR where it is set);
  // a name that is taken already is drawn again.
  TempDir() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    std::random_device seed;
    std::mt19937 draw(seed());
    for (int tries = 0; tries < 100 && !error && path.empty(); ++tries) {
      const auto candidate = base / ("quarn-terminal-" + std::to_string(draw()));
      if (std::filesystem::create_directory(candidate, error)) path = candidate;
    }
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }

  std::string file(const std::string& name) const { return (path / name).string(); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path / name); }
};

}  // namespace quarn::terminal_test
