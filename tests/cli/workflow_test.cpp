// The programs in real workflows: in pipes, with "-" for standard input and
// output, with their standard streams closed, their readers gone, their
// files limited in size, their inputs growing or endless, and interrupted
// midway. Whatever happens, no output is left half-written under its final
// name, and the console's texts never land in the data.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "cli_support.h"

namespace quarn::cli_test {
namespace {

namespace fs = std::filesystem;

class Workflow : public CliTest, public ::testing::WithParamInterface<const Edition*> {
 protected:
  const Edition& edition() const { return *GetParam(); }

  // A folder for the programs' temporary files, empty to start with.
  Launch with_temporary_folder() {
    fs::create_directory(at("tmp"));
    Launch launch;
    launch.environment = {{"TMPDIR", at("tmp")}};
    return launch;
  }
  bool temporary_folder_is_empty() const { return fs::is_empty(at("tmp")); }

  // The stream and both outputs of compressing `text` from a file, the
  // plain way, to compare the other ways with.
  struct Reference {
    std::string stream;
    Outcome outcome;
  };
  Reference compress_from_file(const std::string& text) {
    write("reference.in", text);
    Reference reference{{}, run(edition(), {"e", "reference.in", "reference.out"})};
    EXPECT_TRUE(exited_with(reference.outcome, 0));
    reference.stream = read("reference.out");
    return reference;
  }
};

std::string edition_name(const ::testing::TestParamInfo<const Edition*>& info) {
  return info.param->name;
}

// Some text and some noise: a stream with matches and literals, and a few
// hundred kilobytes, so that the data is written in many pieces.
std::string sample(size_t size) {
  std::string text = repeat("A line of PC text for the host, 1994.\r\n", size / 80);
  text += noise(size - text.size(), 42);
  return text;
}

// ---- "-": standard input and output ----

TEST_P(Workflow, CompressingStandardInputGivesTheStreamOfTheSameBytesInAFile) {
  for (const size_t size : {size_t{0}, size_t{1}, size_t{4097}, size_t{300000}}) {
    SCOPED_TRACE(size);
    const std::string text = sample(size);
    const Reference reference = compress_from_file(text);
    Launch launch = with_temporary_folder();
    launch.input = text;
    const Outcome outcome = run(edition(), {"e", "-", "out"}, launch);
    ASSERT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(read("out") == reference.stream);
    EXPECT_EQ(outcome.out, reference.outcome.out);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(temporary_folder_is_empty());
  }
}

TEST_P(Workflow, WithStandardOutputAsTheOutputOnlyTheDataGoesThere) {
  const std::string text = sample(200000);
  const Reference reference = compress_from_file(text);
  // cat in | edition e - - > in.q
  Launch launch = with_temporary_folder();
  launch.input = text;
  Outcome outcome = run(edition(), {"e", "-", "-"}, launch);
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(outcome.out == reference.stream);
  EXPECT_EQ(outcome.err, reference.outcome.out) << "every console text on the error stream";
  EXPECT_FALSE(exists("-"));
  EXPECT_TRUE(temporary_folder_is_empty());

  // edition e in - > in.q
  write("in", text);
  outcome = run(edition(), {"e", "in", "-"});
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(outcome.out == reference.stream);
  EXPECT_EQ(outcome.err, reference.outcome.out);

  // edition d in.q - | sha256sum, and from standard input as well. Each
  // edition restores its own streams unchanged.
  write("stream", reference.stream);
  const Outcome from_file = run(edition(), {"d", "stream", "restored"});
  ASSERT_TRUE(exited_with(from_file, 0));
  for (const bool piped : {false, true}) {
    SCOPED_TRACE(piped ? "d - -" : "d stream -");
    outcome = piped ? run(edition(), {"d", "-", "-"}, reference.stream)
                    : run(edition(), {"d", "stream", "-"});
    ASSERT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(outcome.out == text);
    EXPECT_EQ(outcome.err, from_file.out);
  }
}

TEST_P(Workflow, MessagesCallTheStandardStreamsByName) {
  // Not a stream, and a stream cut in its header, on standard input.
  Outcome outcome = run(edition(), {"d", "-", "out"}, std::string("plain text"));
  EXPECT_TRUE(exited_with(outcome, 1));
  char message[256];
  std::snprintf(message, sizeof message, edition().rejection, "standard input");
  EXPECT_EQ(outcome.out, banner(edition()) + message);
  EXPECT_FALSE(exists("out"));

  outcome = run(edition(), {"d", "-", "-"}, bytes({0x1E, 0, 0}));
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, banner(edition()) + "\nError: standard input is truncated.\n");
}

TEST_P(Workflow, StandardInputIsSpooledInConstantMemory) {
  // What the run holds must not grow with what comes through the pipe.
  Launch small = with_temporary_folder();
  small.input = std::string(1 << 20, '\0');
  Launch large = small;
  large.input = std::string(16 << 20, '\0');
  const Outcome small_run = run(edition(), {"e", "-", "small"}, small);
  const Outcome large_run = cli_test::run({edition().path, "e", "-", "large"}, dir_.path(), large,
                                          std::chrono::seconds(120));
  ASSERT_TRUE(exited_with(small_run, 0));
  ASSERT_TRUE(exited_with(large_run, 0));
  if (small_run.max_rss_kb == 0) GTEST_SKIP() << "this system does not tell a process's memory";
  EXPECT_LT(large_run.max_rss_kb, small_run.max_rss_kb + 8 * 1024)
      << "1 MiB: " << small_run.max_rss_kb << " KB, 16 MiB: " << large_run.max_rss_kb << " KB";
  EXPECT_EQ(stated_length(read("large")), 16u << 20);
}

// ---- the reasons of the system ----

// Only the host edition opens its input twice.
class HostEdition : public CliTest {};

TEST_F(HostEdition, AnInputThatCannotBeOpenedAgainIsNamedWithTheReason) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows removes no file that a program holds open";
#else
  // Counting the bytes of a large sparse file takes a moment, in which its
  // name goes.
  write("big", "");
  std::error_code error;
  fs::resize_file(at("big"), uintmax_t{256} << 20, error);
  if (error) GTEST_SKIP() << "this file system holds no sparse file of 256 MiB";
  Child child = start({HOST.path, "e", "big", "out"}, dir_.path());
  bool removed = false;
  for (int tries = 0; tries < 20000 && !removed; ++tries) {
    std::error_code ignored;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(child.pid) + "/fd", ignored)) {
      if (fs::read_symlink(entry.path(), ignored) == fs::path(at("big"))) {
        removed = ::unlink(at("big").c_str()) == 0;
        break;
      }
    }
    if (!removed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!removed) GTEST_SKIP() << "cannot see the program open its input (/proc)";
  const Outcome outcome = finish(child, std::chrono::seconds(120));
  if (exited_with(outcome, 0)) GTEST_SKIP() << "the count ended before the name went";
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.out, banner(HOST) + "Cannot re-open big\n");
  EXPECT_EQ(outcome.err, "\nError: cannot open big again: No such file or directory.\n");
  EXPECT_FALSE(exists("out"));
#endif
}

// ---- readers that go away, and limits ----

TEST_P(Workflow, AConsoleWhoseReaderWentAwayEndsNothing) {
  // As `edition d big.q out | head -c 0`: the console fails, the job does
  // not, and its result counts.
  const std::string text = sample(300000);
  write("in", text);
  Launch launch;
  launch.stdout_limit = 0;
  Outcome outcome = run(edition(), {"e", "in", "stream"}, launch);
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(read("stream") == compress(edition(), text));

  outcome = run(edition(), {"d", "stream", "out"}, launch);
  EXPECT_TRUE(exited_with(outcome, 0));
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(read("out") == text);
}

TEST_P(Workflow, DataWhoseReaderWentAwayCannotBeWritten) {
  // As `edition d big.q - | head -c 5`.
  const std::string text = sample(1 << 20);
  const std::string stream = compress(edition(), text);
  write("stream", stream);
  write("in", text);
  for (const size_t limit : {size_t{0}, size_t{5}}) {
    for (const auto& [mode, input] : {std::pair{"e", "in"}, std::pair{"d", "stream"}}) {
      SCOPED_TRACE(std::string(mode) + ", reader quits after " + std::to_string(limit));
      Launch launch;
      launch.stdout_limit = limit;
      const Outcome outcome = run(edition(), {mode, input, "-"}, launch);
      EXPECT_TRUE(exited_with(outcome, 1));
      const std::string tail = "\nCan't write.\n";
      ASSERT_GE(outcome.err.size(), tail.size());
      EXPECT_EQ(outcome.err.substr(outcome.err.size() - tail.size()), tail);
      EXPECT_EQ(outcome.err.substr(0, banner(edition()).size()), banner(edition()));
    }
  }
}

TEST_P(Workflow, AFileSizeLimitEndsTheRunWithCantWriteAndRemovesTheOutput) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows sets no file size limit on a process";
#else
  const std::string text = noise(400000, 9);
  const std::string stream = compress(edition(), text);
  write("in", text);
  write("stream", stream);
  Launch launch;
  launch.file_size_limit = 100 * 1024;  // ulimit -f 100
  for (const auto& [mode, input] : {std::pair{"e", "in"}, std::pair{"d", "stream"}}) {
    SCOPED_TRACE(mode);
    write("out", "an older file of that name");
    const Outcome outcome = run(edition(), {mode, input, "out"}, launch);
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.err, "\nCan't write.\n");
    EXPECT_FALSE(exists("out")) << "a half-written output is left";
  }
#endif
}

// ---- inputs that grow, and inputs without end ----

TEST_P(Workflow, AnInputThatKeepsGrowingEndsTheRunAndLeavesNoOutput) {
  write("growing", sample(2 * 1024 * 1024));
  // Appends a kilobyte a millisecond until told to stop: far slower than
  // the programs read, so that even the host edition's count reaches the
  // end of the file, yet it grows many times while a run reads 2 MB. The
  // run starts only once the writer is under way, however busy the machine.
  std::atomic<bool> stop{false};
  std::atomic<int> appended{0};
  std::thread writer([&] {
    std::ofstream out(fs::path(at("growing")), std::ios::binary | std::ios::app);
    const std::string piece = noise(1024, 3);
    for (int i = 0; i < 60000 && !stop; ++i) {
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
      out.flush();
      ++appended;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  while (appended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const Outcome outcome = run(edition(), {"e", "growing", "out"});
  stop = true;
  writer.join();
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.err, "\nError: growing changed size while it was compressed.\n");
  EXPECT_FALSE(exists("out")) << "a stream whose header states a wrong length is left";
}

TEST_P(Workflow, AnEndlessDeviceIsReadOnceAndNeverMeasuredBySeeking) {
#ifdef _WIN32
  GTEST_SKIP() << "no /dev/zero and no file size limit on Windows";
#else
  // /dev/zero seeks, and says it is 0 bytes long. The copy of it is held
  // to a megabyte here, so that the run ends soon and says why.
  Launch launch = with_temporary_folder();
  launch.file_size_limit = 1 << 20;
  write("existing", "a file that a failed run must leave alone");
  const Outcome outcome = run(edition(), {"e", "/dev/zero", "existing"}, launch);
  EXPECT_TRUE(exited_with(outcome, 1));
  EXPECT_EQ(outcome.out, banner(edition()));
  EXPECT_EQ(outcome.err, "\nError: /dev/zero cannot be copied to a temporary file in " +
                             at("tmp") + ": File too large.\n");
  EXPECT_EQ(read("existing"), "a file that a failed run must leave alone");
  EXPECT_TRUE(temporary_folder_is_empty());
#endif
}

// ---- closed standard streams ----

TEST_P(Workflow, ClosedStandardStreamsNeverReceiveTheFilesOrTheConsole) {
#ifdef _WIN32
  GTEST_SKIP() << "a Windows program cannot be started here without its standard handles";
#else
  const std::string text = sample(100000);
  const std::string stream = compress(edition(), text);
  write("in", text);
  write("stream", stream);
  const std::vector<int> closings[] = {{0, 1}, {1}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE("closed: " + ::testing::PrintToString(closed));
    Launch launch;
    launch.closed = closed;
    fs::remove(at("out"));
    Outcome outcome = run(edition(), {"d", "stream", "out"}, launch);
    EXPECT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(read("out") == text) << "the restored file holds " << read("out").size()
                                     << " bytes, not " << text.size();
    fs::remove(at("out"));
    outcome = run(edition(), {"e", "in", "out"}, launch);
    EXPECT_TRUE(exited_with(outcome, 0));
    EXPECT_TRUE(read("out") == stream);
  }
#endif
}

// ---- interrupts ----

#ifndef _WIN32

const std::string OLDER_FILE = "an older file of that name";

// Waits until the program has emptied the older file `name` and written
// to it again.
bool wait_until_rewritten(const std::string& name) {
  for (int tries = 0; tries < 20000; ++tries) {
    std::error_code error;
    const uintmax_t size = fs::file_size(name, error);
    if (!error && size > 0 && size != OLDER_FILE.size()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

struct InterruptCase {
  const char* name;
  int signal;
};

const InterruptCase INTERRUPTS[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

TEST_P(Workflow, AnInterruptedCompressionRemovesItsOutput) {
  // Some seconds of work at least, in any build: the signal comes as soon
  // as the output has its header.
  write("in", noise(8 << 20, 11));
  for (const InterruptCase& c : INTERRUPTS) {
    SCOPED_TRACE(c.name);
    write("out", OLDER_FILE);
    Child child = start({edition().path, "e", "in", "out"}, dir_.path());
    ASSERT_TRUE(wait_until_rewritten(at("out")));
    ::kill(static_cast<pid_t>(child.pid), c.signal);
    const Outcome outcome = finish(child);
    EXPECT_FALSE(outcome.exited) << "exit status " << outcome.exit_status;
    EXPECT_EQ(outcome.signal, c.signal) << "the shell sees 128 + the signal's number";
    EXPECT_FALSE(exists("out")) << "an interrupted stream is left";
  }
}

class Fifos : public Workflow {
 protected:
  void SetUp() override { ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0); }

  // The FIFO's writing end, once the program has its reading end open.
  int open_writer() {
    for (int tries = 0; tries < 20000; ++tries) {
      const int fd = ::open(at("fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) {
        ::fcntl(fd, F_SETFL, 0);
        return fd;
      }
      if (errno != ENXIO) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return -1;
  }

  static bool write_all(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t put = ::write(fd, data.data() + sent, data.size() - sent);
      if (put <= 0) return false;
      sent += static_cast<size_t>(put);
    }
    return true;
  }

  // Waits until the program has taken every byte written so far.
  static bool wait_until_read(int fd) {
    for (int tries = 0; tries < 20000; ++tries) {
      int unread = 0;
      if (::ioctl(fd, FIONREAD, &unread) != 0) return false;
      if (unread == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_P(Fifos, AnInterruptedRestoreRemovesItsOutput) {
  // The stream comes through a FIFO, and only half of it: the restore is
  // midway, with a part of its output written, when the signal comes.
  const std::string stream = compress(edition(), noise(1 << 20, 12));
  for (const InterruptCase& c : INTERRUPTS) {
    SCOPED_TRACE(c.name);
    write("out", OLDER_FILE);
    Child child = start({edition().path, "d", "fifo", "out"}, dir_.path());
    const int fd = open_writer();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(write_all(fd, stream.substr(0, stream.size() / 2)));
    ASSERT_TRUE(wait_until_rewritten(at("out")));
    ::kill(static_cast<pid_t>(child.pid), c.signal);
    const Outcome outcome = finish(child);
    ::close(fd);
    EXPECT_FALSE(outcome.exited) << "exit status " << outcome.exit_status;
    EXPECT_EQ(outcome.signal, c.signal);
    EXPECT_FALSE(exists("out")) << "a part of the restored file is left under its name";
  }
}

TEST_P(Fifos, AnInputIsReadOnceWhatEverEditionAndGivesTheStreamOfAFile) {
  const std::string text = "Sent once through the FIFO, counted and compressed.\r\n" + sample(50000);
  const Reference reference = compress_from_file(text);
  Launch launch = with_temporary_folder();
  Child child = start({edition().path, "e", "fifo", "out"}, dir_.path(), launch);
  const int fd = open_writer();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_all(fd, text));
  ::close(fd);
  const Outcome outcome = finish(child);
  ASSERT_TRUE(exited_with(outcome, 0));
  EXPECT_TRUE(read("out") == reference.stream);
  EXPECT_EQ(outcome.out, reference.outcome.out);
  EXPECT_TRUE(temporary_folder_is_empty());
}

TEST_P(Fifos, AnInterruptWhileTheInputIsCopiedLeavesNothing) {
  Launch launch = with_temporary_folder();
  write("out", OLDER_FILE);
  Child child = start({edition().path, "e", "fifo", "out"}, dir_.path(), launch);
  const int fd = open_writer();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(write_all(fd, noise(200000, 13)));
  ASSERT_TRUE(wait_until_read(fd));
  ::kill(static_cast<pid_t>(child.pid), SIGINT);
  const Outcome outcome = finish(child);
  ::close(fd);
  EXPECT_EQ(outcome.signal, SIGINT);
  EXPECT_TRUE(temporary_folder_is_empty());
  EXPECT_EQ(read("out"), OLDER_FILE) << "the output is made after the copy";
}

TEST_P(Fifos, AnOutputFifoWhoseReaderQuitsIsNotWrittenAndStays) {
  const std::string text = sample(1 << 20);
  write("in", text);
  write("stream", compress(edition(), text));
  for (const auto& [mode, input] : {std::pair{"e", "in"}, std::pair{"d", "stream"}}) {
    SCOPED_TRACE(mode);
    Child child = start({edition().path, mode, input, "fifo"}, dir_.path());
    // Opening for reading waits for the program's open for writing.
    const int fd = ::open(at("fifo").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    char some[5];
    ASSERT_EQ(::read(fd, some, sizeof some), static_cast<ssize_t>(sizeof some));
    ::close(fd);
    const Outcome outcome = finish(child);
    EXPECT_TRUE(exited_with(outcome, 1));
    EXPECT_EQ(outcome.err, "\nCan't write.\n");
    EXPECT_TRUE(exists("fifo")) << "a FIFO is never removed";
  }
}

TEST_P(Fifos, AnOutputFifoWithoutAReaderCanBeInterrupted) {
  write("stream", compress(edition(), "text"));
  Child child = start({edition().path, "d", "stream", "fifo"}, dir_.path());
  bool waiting = false;
  for (int tries = 0; tries < 20000 && !waiting; ++tries) {
    waiting = waiting_in(child.pid) == "wait_for_partner";
    if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!waiting) GTEST_SKIP() << "cannot tell when the program waits for a reader";
  ::kill(static_cast<pid_t>(child.pid), SIGINT);
  const Outcome outcome = finish(child, std::chrono::seconds(5));
  EXPECT_FALSE(outcome.timed_out) << "the interrupt was held while the program waited";
  EXPECT_EQ(outcome.signal, SIGINT);
  EXPECT_TRUE(exists("fifo"));
}

INSTANTIATE_TEST_SUITE_P(Editions, Fifos, ::testing::ValuesIn(EDITIONS), edition_name);

#else

TEST(Interrupts, NeedUnixSignalsAndFifos) {
  GTEST_SKIP() << "no signal can be sent to a Windows program from here, and Windows has no FIFO "
                  "that a program opens by name";
}

#endif  // _WIN32

INSTANTIATE_TEST_SUITE_P(Editions, Workflow, ::testing::ValuesIn(EDITIONS), edition_name);

}  // namespace
}  // namespace quarn::cli_test
