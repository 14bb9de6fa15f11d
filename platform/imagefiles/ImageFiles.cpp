// Loading picture files into memory.
#include "ImageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

#include "Errors.h"
#include "Translate.h"

namespace {

std::string ReasonFor(int error) {
  switch (error) {
  case ENOENT:
    return Tr("file not found");
  case EACCES:
  case EPERM:
    return Tr("permission denied");
  case EISDIR:
    return Tr("it is a folder");
  default:
    return TrFormat("error number %1$s", error);
  }
}

// A relative path is looked up from the working folder, which a user who started the program
// from somewhere else does not see; name it.
[[noreturn]] void RaiseCannotOpen(const std::string& path, const std::string& reason) {
  if (!path.empty() && std::filesystem::path(path).is_relative()) {
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::current_path(error);
    if (!error)
      throw EFOpenError(TrFormat("cannot open the file %1$s: %2$s (looked for it from the "
                                 "working folder %3$s)",
                                 path, reason, folder.string()));
  }
  throw EFOpenError(TrFormat("cannot open the file %1$s: %2$s", path, reason));
}

class TFileDescriptor {
public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() { ::close(fd_); }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fd_; }

private:
  int fd_;
};

} // namespace

bool IsPictureTooLarge(std::int64_t width, std::int64_t height) {
  return width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels;
}

std::string TooLargeReason(std::int64_t width, std::int64_t height) {
  return TrFormat("the picture is too large (%1$s x %2$s; at most %3$s per side and %4$s "
                  "pixels in all)",
                  width, height, kMaxPictureSide, kMaxPicturePixels);
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
#ifdef _WIN32
  // Bytes as they are, not text; Windows has no descriptors inherited across exec, no
  // controlling terminal and no FIFO in the file system to guard against.
  const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);
  // Windows refuses to open a folder as a file, as if it were locked.
  std::error_code folderError;
  if (fd < 0 && errno == EACCES && std::filesystem::is_directory(path, folderError))
    RaiseCannotOpen(path, Tr("it is a folder"));
#else
  // Non-blocking, so that opening a FIFO does not wait for a writer before it is refused.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
#endif
  if (fd < 0)
    RaiseCannotOpen(path, ReasonFor(errno));
  const TFileDescriptor file(fd);

  struct stat info {};
  if (::fstat(file.Get(), &info) != 0)
    RaiseCannotOpen(path, ReasonFor(errno));
  if (S_ISDIR(info.st_mode))
    RaiseCannotOpen(path, Tr("it is a folder"));
  if (!S_ISREG(info.st_mode))
    RaiseCannotOpen(path, Tr("it is not a regular file"));
  if (info.st_size > kMaxImageFileBytes)
    RaiseCannotOpen(path, Tr("the file is too large"));

  // One spare byte shows whether the file grew since fstat; reading goes on to its real end,
  // but never past the limit.
  constexpr auto kLimit = static_cast<std::size_t>(kMaxImageFileBytes);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size) + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (bytes.size() > kLimit)
        RaiseCannotOpen(path, Tr("the file is too large"));
      bytes.resize(std::min(bytes.size() * 2, kLimit + 1));
    }
    // At most 1 GiB a call: Windows' read counts in an unsigned int.
    const auto want =
        static_cast<unsigned int>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
    const ssize_t got = ::read(file.Get(), bytes.data() + filled, want);
    if (got < 0) {
      if (errno == EINTR)
        continue;
      RaiseCannotOpen(path, ReasonFor(errno));
    }
    if (got == 0)
      break;
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}
