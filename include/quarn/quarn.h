/*
 * quarn: compressed streams for the trip between a PC (ASCII text) and a
 * mainframe host (EBCDIC text in fixed-length records).
 *
 * A stream is a five-byte header (a type byte, then the uncompressed length,
 * most significant byte first) followed by a bit stream: a sliding
 * dictionary over a 4096-byte window with an adaptive Huffman code. The type
 * byte says whether the stream holds host data (QUARN_TYPE_HOST, 0x1E) or PC
 * text (QUARN_TYPE_PC, 0x1F), and so how a restore may convert it.
 *
 * The library never prints, never exits, never opens a file and never
 * installs a signal handler. Every call returns a quarn_status. All state
 * lives in a quarn_context (or in the call, for a null context), so two
 * contexts may be used on two threads at once; one context serves one call
 * at a time.
 *
 * Compressing needs the length up front, since the header carries it first:
 * the buffer calls know it, the streaming call takes it from the caller and
 * fails with QUARN_SIZE_CHANGED when the input holds more or fewer bytes.
 * Both ways the streams are the same, bit for bit, as the quarn programs
 * write.
 */
#ifndef QUARN_QUARN_H
#define QUARN_QUARN_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32) && defined(QUARN_SHARED_BUILD)
#define QUARN_API __declspec(dllexport)
#elif defined(__GNUC__)
#define QUARN_API __attribute__((visibility("default")))
#else
#define QUARN_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define QUARN_VERSION_MAJOR 1
#define QUARN_VERSION_MINOR 0
#define QUARN_VERSION_PATCH 2

/* The two type bytes. */
#define QUARN_TYPE_HOST 0x1E /* host (EBCDIC) data, or any binary data */
#define QUARN_TYPE_PC 0x1F   /* PC (ASCII) text */

#define QUARN_HEADER_SIZE 5
/* The length field has 32 bits: no stream holds more. */
#define QUARN_MAX_TEXT_SIZE 0xFFFFFFFFu

typedef enum quarn_status {
  QUARN_OK = 0,
  QUARN_NOT_A_STREAM = 1,     /* empty, or the first byte is no type byte */
  QUARN_TRUNCATED = 2,        /* the stream ends before its stated length is restored */
  QUARN_DAMAGED = 3,          /* the stream asks for more bytes than its header states */
  QUARN_READ_FAILED = 4,      /* the read callback reported a failure */
  QUARN_WRITE_FAILED = 5,     /* the write callback reported a failure */
  QUARN_TOO_LARGE = 6,        /* more than QUARN_MAX_TEXT_SIZE bytes to compress */
  QUARN_SIZE_CHANGED = 7,     /* the input held more or fewer bytes than stated */
  QUARN_OUTPUT_TOO_SMALL = 8, /* the caller's output buffer cannot hold the result */
  QUARN_INVALID_ARGUMENT = 9, /* a null pointer, or a value out of range */
  QUARN_NO_MEMORY = 10,       /* a context's working memory could not be had */
  QUARN_NOT_REPRODUCED = 11   /* the stream restores, but compressing the text again
                                 gives another stream (see quarn_verify_stream) */
} quarn_status;

/* A short English text for each status, never null ("unknown status" for a
 * value outside the enumeration). */
QUARN_API const char* quarn_status_text(quarn_status status);

/* The library's version as "1.0.2". */
QUARN_API const char* quarn_version(void);

/* ---- Headers ------------------------------------------------------------ */

typedef struct quarn_header {
  uint8_t stream_type; /* QUARN_TYPE_HOST or QUARN_TYPE_PC */
  uint32_t text_size;  /* uncompressed length */
} quarn_header;

/* Reads the header from the first `size` bytes of a stream. QUARN_OK, or
 * QUARN_NOT_A_STREAM (empty, or no type byte first), or QUARN_TRUNCATED (a
 * type byte, then fewer than four length bytes). */
QUARN_API quarn_status quarn_read_header(const void* bytes, size_t size, quarn_header* header);

/* The largest stream that compressing `text_size` bytes can give, header
 * included; 0 when `text_size` is above QUARN_MAX_TEXT_SIZE. */
QUARN_API uint64_t quarn_compress_bound(uint64_t text_size);

/* The most text that a complete stream of `stream_size` bytes (header
 * included) can restore to: no valid stream does better than 15 bytes for
 * 10 bits (a match whose length has a one-bit code, at the nearest
 * position), so 12 bytes per byte of bit stream. A header that states more
 * belongs to a cut stream, or to no stream at all. */
QUARN_API uint64_t quarn_restore_bound(uint64_t stream_size);

/* ---- Contexts ----------------------------------------------------------- */

/* A context holds the settings below and the coder's working memory (about
 * 250 KiB, taken at the first call that needs it), reused by every call made
 * with it. Every call also accepts a null context: it then works with the
 * default settings and memory of its own. */
typedef struct quarn_context quarn_context;

/* A new context with the default settings; null when out of memory. */
QUARN_API quarn_context* quarn_context_new(void);
/* Frees a context and its memory; a null context is ignored. */
QUARN_API void quarn_context_free(quarn_context* context);

/* Compressing: 1 (the default) runs the match search in turn with the
 * coder; 2 lets it run a second searcher on a thread of its own. The stream
 * is the same either way. Other values: QUARN_INVALID_ARGUMENT. Callbacks
 * come on the caller's thread, except that quarn_compress_stream at the
 * fast and best levels with 2 may call `read` on its own thread too (never
 * two calls at once) while `write` and `progress` run on the caller's. */
QUARN_API quarn_status quarn_set_threads(quarn_context* context, unsigned threads);

/* Compressing: which encoder writes the stream. Every level writes streams
 * that every reader of the format restores; only QUARN_LEVEL_DEFAULT (the
 * default) writes exactly the standard encoder's streams, bit for bit, as
 * old archives hold them. QUARN_LEVEL_FAST: several times faster, slightly
 * larger streams. QUARN_LEVEL_BEST: smaller streams, slower. Checking a
 * stream (quarn_verify_*) compresses again at the context's level. */
typedef enum quarn_level {
  QUARN_LEVEL_DEFAULT = 0,
  QUARN_LEVEL_FAST = 1,
  QUARN_LEVEL_BEST = 2
} quarn_level;
QUARN_API quarn_status quarn_set_level(quarn_context* context, int level);

/* Progress: `progress` is called once with done = 0 when a non-empty job
 * starts (the header is then read or written), and then each time the
 * count of text bytes done passes the next of `marks` evenly spaced marks
 * (total / marks bytes apart, the first at 0), at most once per coding step.
 * A null `progress` (the default) reports nothing; `marks` must be 1 or
 * more. */
typedef void (*quarn_progress_fn)(void* user, uint64_t done, uint64_t total);
QUARN_API quarn_status quarn_set_progress(quarn_context* context, quarn_progress_fn progress,
                                          void* user, uint32_t marks);

/* What restoring does with the restored bytes, by the stream's type byte.
 * The default: every stream restores byte for byte. */
QUARN_API quarn_status quarn_convert_none(quarn_context* context);
/* Host data (0x1E) is translated from EBCDIC to ASCII and, when
 * `line_length` is not 0, a CR LF follows every line_length + 1 bytes; PC
 * text (0x1F) restores unchanged. (The PC text edition.) */
QUARN_API quarn_status quarn_convert_to_pc_text(quarn_context* context, uint32_t line_length);
/* PC text (0x1F) becomes EBCDIC records: printable bytes are translated,
 * bytes below 0x20 dropped, and each CR LF (and the end of the text) ends a
 * record, padded with EBCDIC blanks to `record_length` when that is not 0;
 * host data (0x1E) restores unchanged. (The host edition.) */
QUARN_API quarn_status quarn_convert_to_host_records(quarn_context* context,
                                                     uint32_t record_length);

/* What the last call with the context did, whatever its status: for a
 * failed restore, the bytes delivered are the prefix the readable part of
 * the stream determines, and stay valid. */
typedef struct quarn_counts {
  uint64_t text_size;   /* text bytes coded, or restored (before any conversion) */
  uint64_t stream_size; /* stream bytes written, or read up to the last bit used;
                           header included */
  uint64_t output_size; /* bytes delivered to the output: the stream when
                           compressing, the converted text when restoring */
  uint64_t lone_line_feeds; /* restoring PC text to host records with a record
                               length: line feeds with no carriage return before
                               them, which end no record (Unix text) */
} quarn_counts;
QUARN_API quarn_status quarn_get_counts(const quarn_context* context, quarn_counts* counts);

/* ---- Buffer in, buffer out ---------------------------------------------- */

/* Compresses `size` bytes into a stream of type `stream_type` in `out`,
 * which holds `capacity` bytes (quarn_compress_bound(size) always
 * suffices). `*written` receives the stream's size. */
QUARN_API quarn_status quarn_compress_buffer(quarn_context* context, uint8_t stream_type,
                                             const void* text, size_t size, void* out,
                                             size_t capacity, size_t* written);

/* Restores the stream in `stream` (`size` bytes) into `out`, converted as
 * the context says. Unconverted, the header's text_size is the size needed.
 * `*written` receives the bytes delivered, also on failure. */
QUARN_API quarn_status quarn_restore_buffer(quarn_context* context, const void* stream,
                                            size_t size, void* out, size_t capacity,
                                            size_t* written);

/* ---- Streaming through callbacks ---------------------------------------- */

/* Fills up to `capacity` bytes of `buffer`; returns the count, 0 at the end
 * of the input, or a negative value on failure. */
typedef ptrdiff_t (*quarn_read_fn)(void* user, void* buffer, size_t capacity);
/* Takes all `size` bytes; returns 0 when they are written, anything else on
 * failure (the call then ends with QUARN_WRITE_FAILED). */
typedef int (*quarn_write_fn)(void* user, const void* bytes, size_t size);

/* Compresses exactly `text_size` bytes read through `read` into a stream of
 * type `stream_type` written through `write`, in constant memory. The
 * header goes out first, in a write of its own. Reads at most a buffer past
 * `text_size`, to tell an input that holds more (QUARN_SIZE_CHANGED). */
QUARN_API quarn_status quarn_compress_stream(quarn_context* context, uint8_t stream_type,
                                             uint64_t text_size, quarn_read_fn read,
                                             void* read_user, quarn_write_fn write,
                                             void* write_user);

/* Restores the stream read through `read` and writes the text, converted as
 * the context says, through `write`, in constant memory. Bytes after the
 * end of the stream are not looked at. */
QUARN_API quarn_status quarn_restore_stream(quarn_context* context, quarn_read_fn read,
                                            void* read_user, quarn_write_fn write,
                                            void* write_user);

/* ---- Checking a stream ---------------------------------------------------- */

/* The format has no checksum. These calls check a stream as far as that
 * allows: they restore it and compress the restored text again as it comes,
 * comparing the new stream with the stored one bit for bit (the last byte's
 * zero padding included), in one pass and constant memory; nothing is
 * written. QUARN_OK: the stream is exactly what the standard encoder writes
 * for the text it restores to. QUARN_TRUNCATED, QUARN_DAMAGED: as restoring
 * says. QUARN_NOT_REPRODUCED: the stream restores to text of its stated
 * length, but is not what the standard encoder writes for it: damaged,
 * followed by other bytes, or written by another encoder. Damage that leaves
 * the model untouched (a changed low bit of a match's position) can
 * reproduce itself and pass; most does not. The progress reports count the
 * restored bytes; the counts give the text restored and the stream bytes
 * compared. */
QUARN_API quarn_status quarn_verify_buffer(quarn_context* context, const void* stream,
                                           size_t size);
QUARN_API quarn_status quarn_verify_stream(quarn_context* context, quarn_read_fn read,
                                           void* read_user);

#ifdef __cplusplus
}
#endif

#endif /* QUARN_QUARN_H */
