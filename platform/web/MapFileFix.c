/* Debian 12's emscripten (3.1.6) reads a file's size for musl's __map_file through a stat layout
 * that does not match the one its fstat fills in, so the size comes out wrong and gettext reads
 * past the mapped catalogue (the page died with "memory access out of bounds" in __mo_lookup).
 * This is musl's own __map_file over the public calls, which agree on the layout; the linker
 * takes it instead of the C library's. Later releases (3.1.69 on Debian 13) read the size right
 * and keep their own: web/CMakeLists.txt links this for 3.1.6 alone. */
#include <fcntl.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

const unsigned char* __map_file(const char* pathname, size_t* size) {
  struct stat st;
  const unsigned char* map = MAP_FAILED;
  const int fd = open(pathname, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return 0;
  if (fstat(fd, &st) == 0) {
    map = mmap(0, (size_t)st.st_size, PROT_READ, MAP_SHARED, fd, 0);
    *size = (size_t)st.st_size;
  }
  close(fd);
  return map == MAP_FAILED ? 0 : map;
}
