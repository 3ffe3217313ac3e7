/* A CUPS backend for the printer tests: it appends each job's bytes to the
 * file its device URI names ("skelfile:/path/to/file"). The private print
 * server of tests/platform/host/private_cups.h installs it. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  const char* uri = getenv("DEVICE_URI");
  if (argc < 6 || uri == NULL || strncmp(uri, "skelfile:", 9) != 0) return 1;
  int in = argc > 6 ? open(argv[6], O_RDONLY) : 0;
  int out = open(uri + 9, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (in < 0 || out < 0) return 1;
  char buf[65536];
  ssize_t n;
  while ((n = read(in, buf, sizeof buf)) > 0) {
    ssize_t done = 0;
    while (done < n) {
      ssize_t w = write(out, buf + done, (size_t)(n - done));
      if (w < 0) return 1;
      done += w;
    }
  }
  return n < 0 || close(out) != 0;
}
