/* An archive checker: checks every stream named on the command line in
 * one process, by restoring it and compressing it again, and says which
 * ones do not verify.
 *
 *   check_streams STREAM...     exit status 0 when every stream verifies */
#include <quarn/quarn.h>

#include <stdio.h>

static ptrdiff_t read_file(void* user, void* buffer, size_t capacity) {
  const size_t got = fread(buffer, 1, capacity, (FILE*)user);
  return got == 0 && ferror((FILE*)user) ? -1 : (ptrdiff_t)got;
}

int main(int argc, char** argv) {
  quarn_context* context = quarn_context_new();
  if (context == NULL) return 2;
  int bad = 0;
  for (int i = 1; i < argc; ++i) {
    FILE* file = fopen(argv[i], "rb");
    const quarn_status status =
        file == NULL ? QUARN_READ_FAILED : quarn_verify_stream(context, read_file, file);
    if (file != NULL) fclose(file);
    quarn_counts counts;
    quarn_get_counts(context, &counts);
    printf("%s: %s (%llu bytes restored)\n", argv[i],
           status == QUARN_OK ? "verified" : quarn_status_text(status),
           (unsigned long long)counts.text_size);
    bad += status != QUARN_OK;
  }
  quarn_context_free(context);
  return bad == 0 ? 0 : 1;
}
