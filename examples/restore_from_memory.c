/* Restores a stream held in memory: the header says how big the text is,
 * so the output buffer is made to measure. (The stream here is made on the
 * spot; a real caller has it from a socket, a database or a file.) */
#include <quarn/quarn.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void) {
  const char* text = "From the host to the PC and back, byte for byte. "
                     "From the host to the PC and back, byte for byte.";
  const size_t size = strlen(text);

  unsigned char stream[512];
  size_t stream_size = 0;
  quarn_status status = quarn_compress_buffer(NULL, QUARN_TYPE_HOST, text, size, stream,
                                              sizeof stream, &stream_size);
  if (status != QUARN_OK) {
    fprintf(stderr, "compress: %s\n", quarn_status_text(status));
    return 1;
  }

  quarn_header header;
  status = quarn_read_header(stream, stream_size, &header);
  if (status != QUARN_OK) {
    fprintf(stderr, "header: %s\n", quarn_status_text(status));
    return 1;
  }
  unsigned char* restored = malloc(header.text_size + 1u);
  size_t written = 0;
  status = quarn_restore_buffer(NULL, stream, stream_size, restored, header.text_size, &written);
  if (status != QUARN_OK) {
    /* `written` bytes are still good: the prefix the stream determines. */
    fprintf(stderr, "restore: %s after %zu bytes\n", quarn_status_text(status), written);
    free(restored);
    return 1;
  }
  restored[written] = '\0';
  printf("%zu bytes in %zu, restored: %s\n", size, stream_size, (const char*)restored);
  const int same = written == size && memcmp(restored, text, size) == 0;
  free(restored);
  return same ? 0 : 1;
}
