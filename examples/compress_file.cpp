// Compresses a file of any size through the streaming calls, in constant
// memory, then restores the stream and checks it against the file:
//
//   compress_file INPUT STREAM
//
// The length goes into the stream's header first, so it is taken from the
// file system before the bytes are read.
#include <quarn/quarn.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace {

struct FileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileClose>;

ptrdiff_t read_file(void* user, void* buffer, size_t capacity) {
  auto* file = static_cast<std::FILE*>(user);
  const size_t got = std::fread(buffer, 1, capacity, file);
  return got == 0 && std::ferror(file) ? -1 : static_cast<ptrdiff_t>(got);
}

int write_file(void* user, const void* bytes, size_t size) {
  return std::fwrite(bytes, 1, size, static_cast<std::FILE*>(user)) == size ? 0 : -1;
}

// Compares what restoring writes with the original, as it comes.
struct Comparer {
  std::FILE* original;
  bool same = true;
};

int compare(void* user, const void* bytes, size_t size) {
  auto& c = *static_cast<Comparer*>(user);
  const auto* b = static_cast<const unsigned char*>(bytes);
  for (size_t i = 0; i < size; ++i) c.same = c.same && std::fgetc(c.original) == b[i];
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: compress_file INPUT STREAM\n");
    return 2;
  }
  std::error_code error;
  const auto size = std::filesystem::file_size(argv[1], error);
  File in(std::fopen(argv[1], "rb"));
  File out(std::fopen(argv[2], "wb"));
  if (error || !in || !out) {
    std::fprintf(stderr, "compress_file: cannot open the files\n");
    return 1;
  }
  std::unique_ptr<quarn_context, void (*)(quarn_context*)> context(quarn_context_new(),
                                                                   quarn_context_free);
  quarn_set_threads(context.get(), 2);  // the stream is the same either way
  quarn_status status = quarn_compress_stream(context.get(), QUARN_TYPE_PC, size, read_file,
                                              in.get(), write_file, out.get());
  if (status != QUARN_OK || std::fclose(out.release()) != 0) {
    std::fprintf(stderr, "compress_file: %s\n", quarn_status_text(status));
    return 1;
  }
  quarn_counts counts;
  quarn_get_counts(context.get(), &counts);
  std::printf("%llu bytes in, %llu bytes of stream\n",
              static_cast<unsigned long long>(counts.text_size),
              static_cast<unsigned long long>(counts.stream_size));

  File stream(std::fopen(argv[2], "rb"));
  std::rewind(in.get());
  Comparer comparer{in.get()};
  status = quarn_restore_stream(context.get(), read_file, stream.get(), compare, &comparer);
  if (status != QUARN_OK || !comparer.same) {
    std::fprintf(stderr, "compress_file: the stream does not restore the file (%s)\n",
                 quarn_status_text(status));
    return 1;
  }
  std::printf("restored and compared: the same\n");
  return 0;
}
