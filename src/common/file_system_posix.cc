// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "file_system.h"
#include "stop_posix.h"

namespace rawstretch {

namespace {

// Larger requests are cut to this size, so a caller must expect a short count and loop, as
// write_fully() does.
constexpr std::size_t max_io_count = std::size_t{1} << 30;

std::size_t clamp_count(std::size_t count) { return count < max_io_count ? count : max_io_count; }

// Leaves inode_high at 0, so that comparing two identities here rests on device and inode alone.
file_identity identity_of(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool same_inode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

int open_file(const std::string& name, open_mode mode) {
  const int flags = mode == open_mode::read    ? O_RDONLY
                    : mode == open_mode::write ? O_WRONLY
                                               : O_WRONLY | O_CREAT | O_EXCL;
  // O_EXCL makes creation fail if the name exists, even as a dangling link. Without O_TRUNC,
  // opening for writing keeps the old contents. The mode 0666 counts only on creation and is
  // narrowed by the umask.
  return open(name.c_str(), flags | O_CLOEXEC, 0666);
}

bool status_of(int fd, file_status& status) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return false;
  status.type = S_ISREG(st.st_mode)   ? file_status::kind::regular
                : S_ISDIR(st.st_mode) ? file_status::kind::directory
                : S_ISCHR(st.st_mode) ? file_status::kind::character_device
                                      : file_status::kind::other;
  // A negative size would turn into a huge unsigned number, so it becomes 0.
  status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  status.identity = identity_of(st);
  return true;
}

long long read_fd(int fd, void* buffer, std::size_t count) {
  return read(fd, buffer, clamp_count(count));
}

long long write_fd(int fd, const void* buffer, std::size_t count) {
  return write(fd, buffer, clamp_count(count));
}

int close_fd(int fd) { return close(fd); }

long long seek_fd(int fd, long long offset, int whence) {
  return static_cast<long long>(lseek(fd, static_cast<off_t>(offset), whence));
}

int truncate_fd(int fd, std::uint64_t length) { return ftruncate(fd, static_cast<off_t>(length)); }

int open_temporary_file(std::string& folder) {
  const char* named = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps `folder` non-empty for the back() call
  // below.
  folder = named != nullptr && named[0] != '\0' ? named : "/tmp";
#ifdef O_TMPFILE
  // Nameless from the start where the system and the file system allow it.
  const int nameless = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Any failure here falls through to the named file, whose own error is the one reported.
  if (nameless >= 0) return nameless;
#endif
  // Else a new name (never an existing file), removed at once.
  std::string name = folder + (folder.back() == '/' ? "" : "/") + "rawhist-XXXXXX";
  // mkostemp() replaces the six X characters in place, so it needs the string's own writable
  // buffer; afterwards `name` holds the real name for unlink().
  const int fd = mkostemp(&name[0], O_CLOEXEC);
  if (fd < 0) return -1;
  if (unlink(name.c_str()) != 0) {
    // close() may change errno, so the cause of the failed unlink() is kept across it.
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool can_read_within(int fd, int milliseconds) {
  pollfd ready{};
  ready.fd = fd;
  ready.events = POLLIN;
  int n = 0;
  do {
    n = poll(&ready, 1, milliseconds);
  } while (n < 0 && errno == EINTR);
  // A hang-up or error also counts as ready, since a read would then return at once instead of
  // waiting. A timeout gives 0 and a failed poll -1, both false.
  return n == 1;
}

int standard_input_named(const std::string& name) {
  struct stat by_name {};
  struct stat by_fd {};
  // stat() follows links, so a name such as /dev/stdin is compared by the file it leads to.
  // Redirected regular files are turned away, because a duplicate would share standard input's
  // file position.
  if (stat(name.c_str(), &by_name) != 0 || fstat(STDIN_FILENO, &by_fd) != 0 ||
      S_ISREG(by_fd.st_mode) || !same_inode(by_name, by_fd)) {
    return -1;
  }
  // A duplicate lets the caller close its descriptor while standard input stays open. The 0 sets
  // no lower bound on the new number.
  return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
}

std::string missing_link_target(const std::string& name) {
  std::string path = name;
  // The limit ends a ring of links, which would otherwise be followed for ever; such a ring gives
  // an empty result.
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    // lstat() looks at the link itself, so each step is seen. ENOENT marks the chain's end;
    // another error, such as a folder that may not be searched, gives no target.
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : "";
    if (!S_ISLNK(st.st_mode)) return "";
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), &target[0], target.size());
    // readlink() cuts a long target without an error, so a completely filled buffer is taken as
    // possibly cut and refused.
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return "";
    target.resize(static_cast<std::size_t>(n));
    // A relative target is taken from the folder that holds the link.
    const std::size_t slash = path.rfind('/');
    // For link "a/b" holding "c", the prefix "a/" is put in front and the next step looks at
    // "a/c". A link named without a slash needs no prefix.
    if (target[0] != '/' && slash != std::string::npos) target.insert(0, path, 0, slash + 1);
    path = std::move(target);
  }
  return "";
}

void close_removing(int fd, const std::string& name) {
  // Checked before closing: while `fd` is open its inode number cannot pass to a new file, which
  // could then be taken for this one.
  const bool ours = still_named(fd, name.c_str());
  close(fd);
  if (ours) (void)unlink(name.c_str());
}

std::optional<file_identity> identity_of_name(const std::string& name) {
  struct stat st {};
  if (stat(name.c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

bool is_same_named_pipe(const std::string& a, const std::string& b) {
  struct stat by_a {};
  struct stat by_b {};
  struct stat standard_input {};
  // Uses stat() only, as opening a pipe could wait for its other end. Where standard input is
  // closed, fstat() fails and there is nothing to exclude, so two names of one pipe still give
  // true.
  return stat(a.c_str(), &by_a) == 0 && S_ISFIFO(by_a.st_mode) && stat(b.c_str(), &by_b) == 0 &&
         same_inode(by_a, by_b) &&
         !(fstat(STDIN_FILENO, &standard_input) == 0 && same_inode(standard_input, by_a));
}

// An open file's status always identifies it here.
same_file same_by_file_id(int, int) { return same_file::cannot_tell; }

}  // namespace rawstretch
