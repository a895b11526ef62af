/* The public API as a C program sees it: compiled as C, linked against the
 * library alone. Every status has a case that reaches it here (out of
 * memory, which C cannot provoke, is in the C++ tests). */
#include <quarn/quarn.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Each failed CHECK or CHECK_STATUS adds one here instead of stopping, so a single run reports
   every failing check, and main turns a nonzero count into exit status 1. */
static int failures = 0;

/* The do/while (0) wrapper makes the macro one statement, so it stays correct after an unbraced
   if; the message names the file, line, function and the condition's source text. */
#define CHECK(condition)                                                      \
  do {                                                                        \
    if (!(condition)) {                                                       \
      fprintf(stderr, "%s:%d: %s: failed: %s\n", __FILE__, __LINE__, __func__, \
              #condition);                                                    \
      ++failures;                                                             \
    }                                                                         \
  } while (0)

/* The call is evaluated once into got_, so a call with effects runs only once; both statuses print
   through quarn_status_text, which the header promises never returns null. */
#define CHECK_STATUS(call, expected)                                                  \
  do {                                                                                \
    const quarn_status got_ = (call);                                                 \
    if (got_ != (expected)) {                                                         \
      fprintf(stderr, "%s:%d: %s: %s gave \"%s\", wanted \"%s\"\n", __FILE__, __LINE__, \
              __func__, #call, quarn_status_text(got_), quarn_status_text(expected)); \
      ++failures;                                                                     \
    }                                                                                 \
  } while (0)

/* Text of words and numbers: literals and matches of every length. */
static unsigned char* make_text(size_t size) {
  /* The "\r\n" word gives the PC-text conversions line ends to work on. Repeated words give the
     encoder matches, and the mix of words gives it literals. */
  static const char* const words[] = {"record ", "host ", "data ", "\r\n", "1994 ", "QUARN "};
  /* Asking for at least one byte avoids malloc(0), which may return null; a zero-size text still
     gets a pointer to pass to the calls. */
  unsigned char* text = malloc(size ? size : 1);
  size_t i = 0;
  unsigned seed = 7;
  while (i < size) {
    /* A fixed seed gives the same text on every run, so streams made in different tests and calls
       can be compared. The high half of the state chooses the word, since its low bits repeat
       quickly. */
    seed = seed * 1103515245u + 12345u;
    const char* w = words[(seed >> 16) % 6];
    /* A word is cut short when the size runs out, so the text can end mid-word: with size 2 it
       holds only the first two bytes of the first word chosen. */
    for (size_t k = 0; w[k] != '\0' && i < size; ++k) text[i++] = (unsigned char)w[k];
  }
  return text;
}

/* Collects everything written through sink_write in one growing buffer, and can be made to fail
   after a chosen number of writes. */
typedef struct {
  unsigned char* bytes;
  size_t size;
  size_t capacity;
  int fail_after; /* writes that succeed before one fails; -1: never */
} Sink;

static int sink_write(void* user, const void* bytes, size_t size) {
  Sink* sink = user;
  /* With fail_after 1 the first write, which holds the header alone, succeeds; the second write
     then finds 0 and fails without storing anything. */
  if (sink->fail_after == 0) return -1;
  if (sink->fail_after > 0) --sink->fail_after;
  if (sink->size + size > sink->capacity) {
    /* Growing to twice the needed size keeps repeated small writes from reallocating on every
       call. */
    sink->capacity = (sink->size + size) * 2;
    sink->bytes = realloc(sink->bytes, sink->capacity);
  }
  memcpy(sink->bytes + sink->size, bytes, size);
  sink->size += size;
  return 0;
}

/* Serves a buffer in reads no larger than piece, can fail from a chosen offset, and can pretend
   the input goes on with 'x' bytes after its real end. */
typedef struct {
  const unsigned char* bytes;
  size_t size;
  size_t at;
  size_t piece;   /* largest read */
  size_t fail_at; /* a read starting here fails; SIZE_MAX: never */
  size_t extra;   /* bytes of 'x' served after the end */
} Source;

static ptrdiff_t source_read(void* user, void* buffer, size_t capacity) {
  Source* source = user;
  /* The failure test comes first, so a read that starts at or past fail_at fails even when the
     real bytes have run out. */
  if (source->at >= source->fail_at) return -1;
  size_t count = source->size - source->at;
  if (count > capacity) count = capacity;
  if (count > source->piece) count = source->piece;
  /* Extra bytes are served only once every real byte is gone; they do not move at, and a return of
     0 marks the end of the input only when they are used up too. */
  if (count == 0 && source->extra > 0) {
    count = source->extra < capacity ? source->extra : capacity;
    memset(buffer, 'x', count);
    source->extra -= count;
    return (ptrdiff_t)count;
  }
  memcpy(buffer, source->bytes + source->at, count);
  source->at += count;
  return (ptrdiff_t)count;
}

static Source source_of(const unsigned char* bytes, size_t size) {
  /* Reads of at most 1000 bytes, no failure and nothing after the end. */
  Source s = {bytes, size, 0, 1000, SIZE_MAX, 0};
  return s;
}

static Sink new_sink(void) {
  /* An empty sink that never fails; bytes stays null until the first write that needs room. */
  Sink s = {NULL, 0, 0, -1};
  return s;
}

/* A whole stream of `text` through the buffer call. */
static unsigned char* compress_text(uint8_t type, const unsigned char* text, size_t size,
                                    size_t* stream_size) {
  /* The header promises that the bound always suffices, so the buffer call is expected to succeed;
     the caller frees the stream. */
  const size_t bound = (size_t)quarn_compress_bound(size);
  unsigned char* stream = malloc(bound);
  CHECK_STATUS(quarn_compress_buffer(NULL, type, text, size, stream, bound, stream_size), QUARN_OK);
  return stream;
}

static void test_round_trips_both_ways(void) {
  /* The sizes cover the empty text, the edges of the 4096-byte window on both sides, 15 and 16
     around the 15-byte match the restore bound rests on, and many windows. */
  static const size_t sizes[] = {0, 1, 2, 15, 16, 4095, 4096, 4097, 100000};
  for (size_t n = 0; n < sizeof sizes / sizeof *sizes; ++n) {
    const size_t size = sizes[n];
    unsigned char* text = make_text(size);
    size_t stream_size = 0;
    unsigned char* stream = compress_text(QUARN_TYPE_PC, text, size, &stream_size);

    /* The streaming call writes the same stream, in reads of any size. */
    quarn_context* context = quarn_context_new();
    CHECK(context != NULL);
    Source source = source_of(text, size);
    /* Reads of 777 bytes end at points unrelated to the library's buffers, so the check covers
       input edges falling anywhere. */
    source.piece = 777;
    Sink sink = new_sink();
    CHECK_STATUS(quarn_compress_stream(context, QUARN_TYPE_PC, size, source_read, &source,
                                       sink_write, &sink),
                 QUARN_OK);
    CHECK(sink.size == stream_size && memcmp(sink.bytes, stream, stream_size) == 0);
    quarn_counts counts;
    CHECK_STATUS(quarn_get_counts(context, &counts), QUARN_OK);
    /* When compressing, the bytes delivered to the output are the stream itself, so output_size
       equals stream_size. */
    CHECK(counts.text_size == size && counts.stream_size == stream_size &&
          counts.output_size == stream_size);

    /* Restored both ways, with the same context. */
    unsigned char* restored = malloc(size + 1);
    size_t written = 0;
    CHECK_STATUS(quarn_restore_buffer(context, stream, stream_size, restored, size, &written),
                 QUARN_OK);
    CHECK(written == size && memcmp(restored, text, size) == 0);
    Source from = source_of(stream, stream_size);
    Sink to = new_sink();
    /* The context that compressed is reused; its conversion is still the default, so the text
       comes back byte for byte. */
    CHECK_STATUS(quarn_restore_stream(context, source_read, &from, sink_write, &to), QUARN_OK);
    /* For an empty text the sink may never have allocated, so memcmp is skipped rather than given
       a null pointer. */
    CHECK(to.size == size && (size == 0 || memcmp(to.bytes, text, size) == 0));
    CHECK_STATUS(quarn_get_counts(context, &counts), QUARN_OK);
    CHECK(counts.text_size == size && counts.stream_size == stream_size &&
          counts.output_size == size);

    quarn_context_free(context);
    free(to.bytes);
    free(sink.bytes);
    free(restored);
    free(stream);
    free(text);
  }
}

static void test_headers(void) {
  /* A host type byte, then the length 0x00011170 with its most significant byte first, which is
     70000. */
  static const unsigned char header[] = {0x1E, 0x00, 0x01, 0x11, 0x70};
  quarn_header h;
  CHECK_STATUS(quarn_read_header(header, 5, &h), QUARN_OK);
  CHECK(h.stream_type == QUARN_TYPE_HOST && h.text_size == 70000);
  /* An empty buffer is not a stream, and 'P' is not a type byte; a type byte followed by only
     three length bytes counts as a cut stream instead. */
  CHECK_STATUS(quarn_read_header(header, 0, &h), QUARN_NOT_A_STREAM);
  CHECK_STATUS(quarn_read_header("PK\x03\x04", 4, &h), QUARN_NOT_A_STREAM);
  CHECK_STATUS(quarn_read_header(header, 4, &h), QUARN_TRUNCATED);
  CHECK_STATUS(quarn_read_header(NULL, 5, &h), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_read_header(header, 5, NULL), QUARN_INVALID_ARGUMENT);
  /* An empty text compresses to the five-byte header alone, and a length past the 32-bit field has
     no bound, which is reported as 0. */
  CHECK(quarn_compress_bound(0) == 5);
  CHECK(quarn_compress_bound(QUARN_MAX_TEXT_SIZE) > QUARN_MAX_TEXT_SIZE);
  CHECK(quarn_compress_bound((uint64_t)QUARN_MAX_TEXT_SIZE + 1) == 0);
  /* Five bytes are the header alone, so no bit stream is left to restore anything. */
  CHECK(quarn_restore_bound(5) == 0);
  CHECK(quarn_restore_bound(6) == 8);   /* eight one-bit literals */
  /* 100 bytes of bit stream are 800 bits, room for 80 ten-bit matches of 15 bytes each: 1200
     bytes. */
  CHECK(quarn_restore_bound(105) == 1200);
  /* A run of one byte comes nearest to the bound, and stays within it. */
  static const size_t runs[] = {1, 15, 4096, 1000000};
  for (size_t n = 0; n < sizeof runs / sizeof *runs; ++n) {
    unsigned char* run = malloc(runs[n]);
    memset(run, 'a', runs[n]);
    size_t stream_size = 0;
    unsigned char* stream = compress_text(QUARN_TYPE_HOST, run, runs[n], &stream_size);
    CHECK(quarn_restore_bound(stream_size) >= runs[n]);
    free(stream);
    free(run);
  }
}

/* The worked streams, byte for byte. */
static void test_known_streams(void) {
  /* A PC header stating 12 bytes, followed by five bytes of bit stream, ten bytes in all. */
  static const unsigned char abab[] = {0x1F, 0x00, 0x00, 0x00, 0x0C, 0x27, 0x28, 0xED, 0x00, 0x80};
  unsigned char stream[64];
  size_t written = 0;
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, "ABABABABABAB", 12, stream,
                                     sizeof stream, &written),
               QUARN_OK);
  CHECK(written == sizeof abab && memcmp(stream, abab, sizeof abab) == 0);
  /* A capacity of exactly five bytes is enough for an empty text; the four length bytes are then
     all zero. */
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_HOST, "", 0, stream, 5, &written),
               QUARN_OK);
  CHECK(written == 5 && stream[0] == 0x1E && stream[4] == 0x00);
}

static void test_not_a_stream(void) {
  unsigned char out[16];
  /* Starting at 1 shows that a failed restore sets *written to 0 and does not leave it unchanged. */
  size_t written = 1;
  CHECK_STATUS(quarn_restore_buffer(NULL, "", 0, out, sizeof out, &written), QUARN_NOT_A_STREAM);
  CHECK(written == 0);
  /* Five bytes are enough for a whole header, so the failure comes from the first byte alone. */
  CHECK_STATUS(quarn_restore_buffer(NULL, "PK\x03\x04\x00", 5, out, sizeof out, &written),
               QUARN_NOT_A_STREAM);
  Source source = source_of((const unsigned char*)"hello", 5);
  Sink sink = new_sink();
  CHECK_STATUS(quarn_restore_stream(NULL, source_read, &source, sink_write, &sink),
               QUARN_NOT_A_STREAM);
  CHECK(sink.size == 0);
}

/* A cut stream: the prefix the readable part determines is delivered and
 * counted; a cut header delivers nothing. */
static void test_truncated(void) {
  /* Half of the stream of 50000 bytes of text leaves enough bit stream to restore part of the
     text. */
  const size_t size = 50000;
  unsigned char* text = make_text(size);
  size_t stream_size = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_HOST, text, size, &stream_size);
  unsigned char* out = malloc(size);
  quarn_context* context = quarn_context_new();
  size_t written = 0;
  CHECK_STATUS(quarn_restore_buffer(context, stream, stream_size / 2, out, size, &written),
               QUARN_TRUNCATED);
  CHECK(written > 0 && written < size && memcmp(out, text, written) == 0);
  quarn_counts counts;
  quarn_get_counts(context, &counts);
  CHECK(counts.output_size == written && counts.text_size == written);
  /* stream_size counts only up to the last bit used, so it cannot exceed the half that was given. */
  CHECK(counts.stream_size <= stream_size / 2);
  /* A type byte and two of the four length bytes: the header itself is cut, and nothing can be
     delivered. */
  CHECK_STATUS(quarn_restore_buffer(context, stream, 3, out, size, &written), QUARN_TRUNCATED);
  CHECK(written == 0);
  quarn_context_free(context);
  free(out);
  free(stream);
  free(text);
}

/* 'a' then a 15-byte match: sixteen bytes, where the header states two. */
static void test_damaged(void) {
  size_t stream_size = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_PC, (const unsigned char*)"aaaaaaaaaaaaaaaa",
                                        16, &stream_size);
  /* The last length byte becomes 2, so the header now states two bytes while the bit stream still
     codes sixteen. */
  stream[4] = 2;
  unsigned char out[16];
  size_t written = 0;
  CHECK_STATUS(quarn_restore_buffer(NULL, stream, stream_size, out, sizeof out, &written),
               QUARN_DAMAGED);
  /* The two stated bytes come out before the match asks for more, and the call reports the rest as
     damage. */
  CHECK(written == 2 && out[0] == 'a' && out[1] == 'a');
  free(stream);
}

static void test_read_and_write_failures(void) {
  const size_t size = 60000;
  unsigned char* text = make_text(size);
  size_t stream_size = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_PC, text, size, &stream_size);

  Source source = source_of(text, size);
  /* With reads of at most 1000 bytes, a read sooner or later starts at or past 20000, and the
     compression must pass that failure on. */
  source.fail_at = 20000;
  Sink sink = new_sink();
  CHECK_STATUS(quarn_compress_stream(NULL, QUARN_TYPE_PC, size, source_read, &source, sink_write,
                                     &sink),
               QUARN_READ_FAILED);
  Source from = source_of(stream, stream_size);
  from.fail_at = 100;
  Sink to = new_sink();
  CHECK_STATUS(quarn_restore_stream(NULL, source_read, &from, sink_write, &to), QUARN_READ_FAILED);

  /* The header goes out in a write of its own: a failing output fails at
   * once, before any progress is reported. */
  for (int fail_after = 0; fail_after < 2; ++fail_after) {
    Source again = source_of(text, size);
    Sink failing = new_sink();
    failing.fail_after = fail_after;
    CHECK_STATUS(quarn_compress_stream(NULL, QUARN_TYPE_PC, size, source_read, &again,
                                       sink_write, &failing),
                 QUARN_WRITE_FAILED);
    Source whole = source_of(stream, stream_size);
    Sink failing_text = new_sink();
    failing_text.fail_after = fail_after;
    CHECK_STATUS(quarn_restore_stream(NULL, source_read, &whole, sink_write, &failing_text),
                 QUARN_WRITE_FAILED);
    free(failing.bytes);
    free(failing_text.bytes);
  }
  free(sink.bytes);
  free(to.bytes);
  free(stream);
  free(text);
}

static void test_sizes(void) {
  const size_t size = 30000;
  unsigned char* text = make_text(size);
  Source source = source_of(text, size);
  Sink sink = new_sink();
  /* A stated length past the 32-bit field is refused before anything is written, which the empty
     sink shows. */
  CHECK_STATUS(quarn_compress_stream(NULL, QUARN_TYPE_PC, (uint64_t)QUARN_MAX_TEXT_SIZE + 1,
                                     source_read, &source, sink_write, &sink),
               QUARN_TOO_LARGE);
  CHECK(sink.size == 0);

  /* More than stated: never read on past one byte; fewer: coded and said. */
  Source more = source_of(text, size);
  /* The real text already holds 100 bytes more than stated. An untouched extra shows the call
     found the excess without ever reading past the real bytes. */
  more.extra = 1u << 30;
  quarn_context* context = quarn_context_new();
  CHECK_STATUS(quarn_compress_stream(context, QUARN_TYPE_PC, size - 100, source_read, &more,
                                     sink_write, &sink),
               QUARN_SIZE_CHANGED);
  CHECK(more.extra == 1u << 30);
  quarn_counts counts;
  quarn_get_counts(context, &counts);
  /* Coding stops at the stated length, so the count is the stated size and not what the input
     held. */
  CHECK(counts.text_size == size - 100);
  Source fewer = source_of(text, size);
  /* Here the input ends 100 bytes short; the count gives the 30000 bytes actually coded. */
  CHECK_STATUS(quarn_compress_stream(context, QUARN_TYPE_PC, size + 100, source_read, &fewer,
                                     sink_write, &sink),
               QUARN_SIZE_CHANGED);
  quarn_get_counts(context, &counts);
  CHECK(counts.text_size == size);
  quarn_context_free(context);
  free(sink.bytes);
  free(text);
}

static void test_output_too_small(void) {
  const size_t size = 20000;
  unsigned char* text = make_text(size);
  size_t stream_size = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_PC, text, size, &stream_size);
  unsigned char* out = malloc(size);
  size_t written = 0;
  /* Three bytes cannot even hold the header, and at most the capacity is reported as written. */
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, text, size, out, 3, &written),
               QUARN_OUTPUT_TOO_SMALL);
  CHECK(written <= 3);
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, text, size, out, stream_size - 1,
                                     &written),
               QUARN_OUTPUT_TOO_SMALL);
  /* The exact stream size is enough; the bound is only an upper limit. */
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, text, size, out, stream_size, &written),
               QUARN_OK);
  /* The output is one byte short, yet every byte that fits is delivered, and it is the text's
     prefix. */
  CHECK_STATUS(quarn_restore_buffer(NULL, stream, stream_size, out, size - 1, &written),
               QUARN_OUTPUT_TOO_SMALL);
  CHECK(written == size - 1 && memcmp(out, text, written) == 0);
  free(out);
  free(stream);
  free(text);
}

static void test_invalid_arguments(void) {
  unsigned char out[16];
  size_t written = 0;
  quarn_context* context = quarn_context_new();
  /* 0x20 is neither type byte. */
  CHECK_STATUS(quarn_compress_buffer(NULL, 0x20, "a", 1, out, sizeof out, &written),
               QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, NULL, 1, out, sizeof out, &written),
               QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_compress_buffer(NULL, QUARN_TYPE_PC, "a", 1, out, sizeof out, NULL),
               QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_restore_buffer(NULL, NULL, 5, out, sizeof out, &written),
               QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_compress_stream(NULL, QUARN_TYPE_PC, 1, NULL, NULL, sink_write, NULL),
               QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_restore_stream(NULL, source_read, NULL, NULL, NULL), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_set_threads(context, 0), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_set_threads(context, 3), QUARN_INVALID_ARGUMENT);
  /* Calls accept a null context, but a setting needs a context to live in. */
  CHECK_STATUS(quarn_set_threads(NULL, 1), QUARN_INVALID_ARGUMENT);
  /* marks must be 1 or more even when no progress function is given. */
  CHECK_STATUS(quarn_set_progress(context, NULL, NULL, 0), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_convert_to_pc_text(NULL, 80), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_get_counts(context, NULL), QUARN_INVALID_ARGUMENT);
  quarn_context_free(context);
  quarn_context_free(NULL);
}

/* The conversions of the three editions, by the type byte. */
static void test_conversions(void) {
  /* Eight EBCDIC letters in a host stream. With line length 3, a CR LF follows every 4 bytes: 8 +
     2 × 2 = 12 bytes. */
  static const unsigned char host_text[] = {0xC1, 0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8};
  static const unsigned char lines[] = {'A', 'B', 0x0D, 0x0A, 'C'};
  size_t host_size = 0;
  size_t pc_size = 0;
  unsigned char* host = compress_text(QUARN_TYPE_HOST, host_text, sizeof host_text, &host_size);
  unsigned char* pc = compress_text(QUARN_TYPE_PC, lines, sizeof lines, &pc_size);
  unsigned char out[256];
  size_t written = 0;
  quarn_context* context = quarn_context_new();

  CHECK_STATUS(quarn_convert_to_pc_text(context, 3), QUARN_OK);
  CHECK_STATUS(quarn_restore_buffer(context, host, host_size, out, sizeof out, &written), QUARN_OK);
  CHECK(written == 12 && memcmp(out, "ABCD\r\nEFGH\r\n", 12) == 0);
  /* The PC text edition leaves a PC stream unchanged. */
  CHECK_STATUS(quarn_restore_buffer(context, pc, pc_size, out, sizeof out, &written), QUARN_OK);
  CHECK(written == sizeof lines && memcmp(out, lines, sizeof lines) == 0);

  CHECK_STATUS(quarn_convert_to_host_records(context, 4), QUARN_OK);
  CHECK_STATUS(quarn_restore_buffer(context, pc, pc_size, out, sizeof out, &written), QUARN_OK);
  /* With record length 4, "AB" becomes two letters padded with two 0x40 blanks, the CR LF ends
     that record, and "C" at the end of the text becomes a record padded with three blanks: 8
     bytes. */
  CHECK(written == 8 && memcmp(out, "\xC1\xC2\x40\x40\xC3\x40\x40\x40", 8) == 0);
  CHECK_STATUS(quarn_restore_buffer(context, host, host_size, out, sizeof out, &written), QUARN_OK);
  /* The host edition leaves a host stream unchanged. */
  CHECK(written == sizeof host_text && memcmp(out, host_text, written) == 0);

  CHECK_STATUS(quarn_convert_none(context), QUARN_OK);
  CHECK_STATUS(quarn_restore_buffer(context, host, host_size, out, sizeof out, &written), QUARN_OK);
  CHECK(written == sizeof host_text && memcmp(out, host_text, written) == 0);
  quarn_context_free(context);
  free(host);
  free(pc);
}

/* Tallies the calls a job makes: the start call with done 0, the later reports, and the last done
   and total seen. */
typedef struct {
  unsigned starts;
  unsigned reports;
  uint64_t last;
  uint64_t total;
} Progress;

static void count_progress(void* user, uint64_t done, uint64_t total) {
  Progress* p = user;
  if (done == 0) {
    ++p->starts;
  } else {
    ++p->reports;
  }
  /* A report that goes backwards sets last to UINT64_MAX, so any later check on last fails. */
  if (done < p->last) p->last = UINT64_MAX; /* never backwards */
  else p->last = done;
  p->total = total;
}

static void test_progress(void) {
  const size_t size = 3900;
  unsigned char* text = make_text(size);
  quarn_context* context = quarn_context_new();
  Progress p = {0, 0, 0, 0};
  CHECK_STATUS(quarn_set_progress(context, count_progress, &p, 39), QUARN_OK);
  size_t stream_size = 0;
  unsigned char* stream = malloc((size_t)quarn_compress_bound(size));
  CHECK_STATUS(quarn_compress_buffer(context, QUARN_TYPE_PC, text, size, stream,
                                     (size_t)quarn_compress_bound(size), &stream_size),
               QUARN_OK);
  /* Marks 100 bytes apart: one report as the count passes each of 0, 100,
   * ... 3800. */
  CHECK(p.starts == 1 && p.reports == 39 && p.total == size);
  /* The final report comes after the count passes 3800 and never beyond the 3900 bytes of the
     text. */
  CHECK(p.last > 3800 && p.last <= size);
  Progress q = {0, 0, 0, 0};
  /* A single mark sits at 0, so a restore makes one report after its start call. */
  CHECK_STATUS(quarn_set_progress(context, count_progress, &q, 1), QUARN_OK);
  unsigned char* out = malloc(size);
  size_t written = 0;
  CHECK_STATUS(quarn_restore_buffer(context, stream, stream_size, out, size, &written), QUARN_OK);
  CHECK(q.starts == 1 && q.reports == 1 && q.total == size);
  /* An empty job reports nothing. */
  Progress none = {0, 0, 0, 0};
  CHECK_STATUS(quarn_set_progress(context, count_progress, &none, 40), QUARN_OK);
  /* A zero-length job makes no start call and no report. */
  CHECK_STATUS(quarn_compress_buffer(context, QUARN_TYPE_PC, text, 0, stream, 5, &written),
               QUARN_OK);
  CHECK(none.starts == 0 && none.reports == 0);
  quarn_context_free(context);
  free(out);
  free(stream);
  free(text);
}

/* Two threads give the same stream; bytes after a stream are not read. */
static void test_threads_and_trailing_bytes(void) {
  const size_t size = 200000;
  unsigned char* text = make_text(size);
  size_t one = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_PC, text, size, &one);
  quarn_context* context = quarn_context_new();
  CHECK_STATUS(quarn_set_threads(context, 2), QUARN_OK);
  /* One hundred bytes of room beyond the stream, which are later filled with other bytes to follow
     it. */
  unsigned char* two = malloc(one + 100);
  size_t two_size = 0;
  CHECK_STATUS(quarn_compress_buffer(context, QUARN_TYPE_PC, text, size, two, one + 100,
                                     &two_size),
               QUARN_OK);
  CHECK(two_size == one && memcmp(two, stream, one) == 0);
  /* Bytes of 0xEE follow the stream's end; a correct restore never reads them. */
  memset(two + one, 0xEE, 100);
  unsigned char* out = malloc(size);
  size_t written = 0;
  CHECK_STATUS(quarn_restore_buffer(context, two, one + 100, out, size, &written), QUARN_OK);
  CHECK(written == size && memcmp(out, text, size) == 0);
  quarn_counts counts;
  quarn_get_counts(context, &counts);
  /* The count stops at the stream's last byte, so the trailing 100 bytes were not read. */
  CHECK(counts.stream_size == one);
  quarn_context_free(context);
  free(out);
  free(two);
  free(stream);
  free(text);
}

/* Checking: each outcome of restoring and compressing again. */
static void test_verify(void) {
  const size_t size = 30000;
  unsigned char* text = make_text(size);
  size_t stream_size = 0;
  unsigned char* stream = compress_text(QUARN_TYPE_PC, text, size, &stream_size);
  quarn_context* context = quarn_context_new();
  /* The stream was written at the default level, and the context also checks at the default level,
     so compressing again must give the same bits. */
  CHECK_STATUS(quarn_verify_buffer(context, stream, stream_size), QUARN_OK);
  quarn_counts counts;
  quarn_get_counts(context, &counts);
  CHECK(counts.text_size == size && counts.stream_size == stream_size);
  Source source = source_of(stream, stream_size);
  /* Reads of 333 bytes make the streaming check see the stream in odd-sized pieces. */
  source.piece = 333;
  CHECK_STATUS(quarn_verify_stream(context, source_read, &source), QUARN_OK);
  CHECK_STATUS(quarn_verify_buffer(NULL, stream, stream_size / 2), QUARN_TRUNCATED);
  CHECK_STATUS(quarn_verify_buffer(NULL, "PK\x03\x04", 4), QUARN_NOT_A_STREAM);
  Source failing = source_of(stream, stream_size);
  failing.fail_at = 1000;
  CHECK_STATUS(quarn_verify_stream(NULL, source_read, &failing), QUARN_READ_FAILED);
  CHECK_STATUS(quarn_verify_stream(NULL, NULL, NULL), QUARN_INVALID_ARGUMENT);

  unsigned char* longer = malloc(stream_size + 1);
  memcpy(longer, stream, stream_size);
  longer[stream_size] = 0;
  /* One zero byte after the stream restores the same text, but compressing again gives no such
     byte, so the stream is not reproduced. */
  CHECK_STATUS(quarn_verify_buffer(NULL, longer, stream_size + 1), QUARN_NOT_REPRODUCED);
  /* A changed byte in the middle: whatever restoring makes of it, checking
   * does not pass it (this one does not reproduce itself). */
  longer[stream_size / 2] ^= 0x01;
  /* Only the original length is checked, so the extra byte plays no part; one low bit in the
     middle is flipped. */
  const quarn_status flipped = quarn_verify_buffer(NULL, longer, stream_size);
  CHECK(flipped == QUARN_NOT_REPRODUCED || flipped == QUARN_TRUNCATED || flipped == QUARN_DAMAGED);

  size_t overlong_size = 0;
  unsigned char* overlong = compress_text(QUARN_TYPE_PC, (const unsigned char*)"aaaaaaaaaaaaaaaa",
                                          16, &overlong_size);
  overlong[4] = 2;
  /* As with restoring, a bit stream that codes more than the header states is damage. */
  CHECK_STATUS(quarn_verify_buffer(NULL, overlong, overlong_size), QUARN_DAMAGED);
  quarn_context_free(context);
  free(overlong);
  free(longer);
  free(stream);
  free(text);
}

/* The other levels: streams every reader restores, checked at their level. */
static void test_levels(void) {
  const size_t size = 40000;
  unsigned char* text = make_text(size);
  unsigned char* stream = malloc((size_t)quarn_compress_bound(size));
  unsigned char* out = malloc(size);
  quarn_context* context = quarn_context_new();
  /* Only the three levels are accepted, and setting a level needs a context. */
  CHECK_STATUS(quarn_set_level(context, 7), QUARN_INVALID_ARGUMENT);
  CHECK_STATUS(quarn_set_level(NULL, QUARN_LEVEL_FAST), QUARN_INVALID_ARGUMENT);
  const int levels[] = {QUARN_LEVEL_FAST, QUARN_LEVEL_BEST};
  for (int i = 0; i < 2; ++i) {
    CHECK_STATUS(quarn_set_level(context, levels[i]), QUARN_OK);
    size_t stream_size = 0;
    CHECK_STATUS(quarn_compress_buffer(context, QUARN_TYPE_PC, text, size, stream,
                                       (size_t)quarn_compress_bound(size), &stream_size),
                 QUARN_OK);
    size_t written = 0;
    /* A null context restores with default settings, which shows that a reader with no level set
       restores these streams. */
    CHECK_STATUS(quarn_restore_buffer(NULL, stream, stream_size, out, size, &written), QUARN_OK);
    CHECK(written == size && memcmp(out, text, size) == 0);
    /* The check compresses again at the context's level, so it must match the encoder that wrote
       the stream. */
    CHECK_STATUS(quarn_verify_buffer(context, stream, stream_size), QUARN_OK);
  }
  quarn_context_free(context);
  free(out);
  free(stream);
  free(text);
}

static void test_status_texts(void) {
  /* The statuses are contiguous from 0 to QUARN_NOT_REPRODUCED, so the loop reaches each one, and
     each must have its own text. */
  for (int s = QUARN_OK; s <= QUARN_NOT_REPRODUCED; ++s) {
    const char* text = quarn_status_text((quarn_status)s);
    CHECK(text != NULL && text[0] != '\0' && strcmp(text, "unknown status") != 0);
  }
  CHECK(strcmp(quarn_status_text((quarn_status)99), "unknown status") == 0);
  CHECK(strcmp(quarn_version(), "1.0.2") == 0);
}

int main(void) {
  test_round_trips_both_ways();
  test_headers();
  test_known_streams();
  test_not_a_stream();
  test_truncated();
  test_damaged();
  test_read_and_write_failures();
  test_sizes();
  test_output_too_small();
  test_invalid_arguments();
  test_conversions();
  test_progress();
  test_threads_and_trailing_bytes();
  test_verify();
  test_levels();
  test_status_texts();
  /* Every test runs even after a failure; the exit status is 1 when any check failed. */
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  printf("api_test: every check passed\n");
  return 0;
}
