// SPDX-License-Identifier: MIT
#include "raw_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <climits>
#include <utility>

#include "console.h"
#include "failure.h"
#include "interruption.h"
#include "quote.h"

#ifdef _WIN32
#include <io.h>

#include <array>
#include <cstring>

#include "windows_api.h"
#include "windows_file_id.h"
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace rawstretch {

namespace {

#ifdef _WIN32
using stat_buffer = struct _stati64;
int stat_fd(int fd, stat_buffer* st) { return _fstati64(fd, st); }
constexpr int binary_flag = O_BINARY | O_NOINHERIT;
using io_count = unsigned int;  // the count type of _read and _write
HANDLE handle_of(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// The errno value the C runtime gives for a Windows error of a file call.
int errno_from(DWORD error) {
  switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_DRIVE_LOCKED:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      return EINVAL;
  }
}

// Marks an open file to be removed as its last handle is closed, if the
// handle was opened with the right to (create_new_file). A device or pipe is
// never marked.
void remove_on_close(HANDLE handle) {
  if (GetFileType(handle) != FILE_TYPE_DISK) return;
  FILE_DISPOSITION_INFO gone{};
  gone.DeleteFile = TRUE;
  (void)SetFileInformationByHandle(handle, FileDispositionInfo, &gone, sizeof gone);
}

// Creates `name`, which must not exist yet, for writing, with the right to
// remove it through its handle (remove_on_close), so that a run that stops
// removes its own file and no other. Where that right is refused (a folder
// that lets one create files but not remove them, a device), the file is
// opened as the C runtime opens it, without that right, and a run that
// stops leaves it, empty.
int create_new_file(const std::wstring& name) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  for (const DWORD access : {DWORD{GENERIC_WRITE | DELETE}, DWORD{GENERIC_WRITE}}) {
    handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) break;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_from(GetLastError());
    return -1;
  }
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    const int error = errno;
    remove_on_close(handle);
    CloseHandle(handle);
    errno = error;
  }
  return fd;
}

// Names are UTF-8 inside the program; the wide calls open a name in any
// language, which the narrow ones (in the ANSI code page) cannot.
int open_file(const std::string& name, int flags) {
  if ((flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) {
    return create_new_file(wide_from_utf8(name));
  }
  return _wopen(wide_from_utf8(name).c_str(), flags, _S_IREAD | _S_IWRITE);
}
long long read_fd(int fd, void* buffer, io_count count) { return _read(fd, buffer, count); }
// A write to a regular file, or a cut, is held against a stop, whose
// clean-up runs on a thread of its own and must not meet it half done; a
// write to a pipe or device is not, since it may wait for ever and a stop
// must still end it (and does nothing to such an output). A file is written
// with WriteFile itself, so that its error is known: the C runtime under
// wine reports a full disk as EINVAL.
long long write_fd(int fd, const void* buffer, io_count count) {
  const HANDLE handle = handle_of(fd);
  if (GetFileType(handle) != FILE_TYPE_DISK) return _write(fd, buffer, count);
  const stop_signals_held held;
  DWORD written = 0;
  if (!WriteFile(handle, buffer, count, &written, nullptr)) {
    errno = errno_from(GetLastError());
    return -1;
  }
  return written;
}
int close_fd(int fd) { return _close(fd); }
// A console is what takes console modes (_isatty() is also true for NUL and
// every other character device). GetConsoleMode needs a handle open for
// reading; one open for writing alone, as an output is, is a console if it
// takes a console write of nothing: of text (CON, CONOUT$) or of input
// records (CONIN$).
bool is_tty(int fd) {
  const HANDLE handle = handle_of(fd);
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return true;
  if (GetFileType(handle) != FILE_TYPE_CHAR) return false;
  DWORD written = 0;
  INPUT_RECORD record{};
  return WriteConsoleW(handle, L"", 0, &written, nullptr) ||
         WriteConsoleInputW(handle, &record, 0, &written);
}
long long seek_fd(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }
int truncate_fd(int fd, std::uint64_t length) {
  const stop_signals_held held;
  const errno_t error = _chsize_s(fd, static_cast<long long>(length));
  if (error != 0) errno = error;
  return error == 0 ? 0 : -1;
}

// The volume serial number and the 128-bit file id of the file open as
// `handle`, where the system gives them (Windows 8 and later).
std::optional<FILE_ID_INFO> file_id_info(HANDLE handle) {
  FILE_ID_INFO info;
  if (handle == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    return std::nullopt;
  }
  return info;
}

std::optional<file_identity> identity_of(int fd, const stat_buffer&) {
  // st_ino is always 0 on Windows; the volume serial number and the file id
  // identify the file instead: 128 bits where the volume gives them
  // (Windows 8 and later), else the 64-bit file index.
  BY_HANDLE_FILE_INFORMATION info;
  const HANDLE handle = handle_of(fd);
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  std::optional<std::array<std::uint8_t, 16>> file_id;
  if (const std::optional<FILE_ID_INFO> id_info = file_id_info(handle)) {
    file_id.emplace();
    static_assert(sizeof id_info->FileId.Identifier == 16, "a 128-bit file id");
    std::memcpy(file_id->data(), id_info->FileId.Identifier, 16);
  }
  return windows_file_identity(info.dwVolumeSerialNumber,
                               (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow,
                               file_id);
}

// Whether the files open as `a` and `b` are the same by their file ids:
// different ids are different files; equal ones are the same file where
// both volumes are known, and cannot tell where one is not (wine gives the
// standard handles it inherits from a Linux parent a volume serial of 0).
// A file system that has no such ids gives zeros, which tell nothing.
same_file same_by_file_id(HANDLE a, HANDLE b) {
  const std::optional<FILE_ID_INFO> x = file_id_info(a);
  const std::optional<FILE_ID_INFO> y = file_id_info(b);
  constexpr std::array<std::uint8_t, 16> no_id{};
  if (!x || !y || std::memcmp(x->FileId.Identifier, no_id.data(), 16) == 0) {
    return same_file::cannot_tell;
  }
  if (std::memcmp(x->FileId.Identifier, y->FileId.Identifier, 16) != 0) return same_file::no;
  if (x->VolumeSerialNumber == 0 || y->VolumeSerialNumber == 0) return same_file::cannot_tell;
  return x->VolumeSerialNumber == y->VolumeSerialNumber ? same_file::yes : same_file::no;
}
#else
using stat_buffer = struct stat;
int stat_fd(int fd, stat_buffer* st) { return fstat(fd, st); }
constexpr int binary_flag = O_CLOEXEC;
using io_count = std::size_t;
int open_file(const std::string& name, int flags) { return open(name.c_str(), flags, 0666); }
long long read_fd(int fd, void* buffer, io_count count) { return read(fd, buffer, count); }
long long write_fd(int fd, const void* buffer, io_count count) { return write(fd, buffer, count); }
int close_fd(int fd) { return close(fd); }
bool is_tty(int fd) { return isatty(fd) != 0; }
int remove_file(const std::string& name) { return unlink(name.c_str()); }
long long seek_fd(int fd, long long offset, int whence) {
  return static_cast<long long>(lseek(fd, static_cast<off_t>(offset), whence));
}
int truncate_fd(int fd, std::uint64_t length) { return ftruncate(fd, static_cast<off_t>(length)); }

std::optional<file_identity> identity_of(int, const stat_buffer& st) {
  return file_identity{static_cast<std::uint64_t>(st.st_dev),
                       static_cast<std::uint64_t>(st.st_ino)};
}
#endif

// Whether reading `fd` would return (with bytes or the end) within
// `milliseconds` rather than wait longer. Windows cannot tell for every
// kind of handle, and says no.
bool can_read_within(int fd, int milliseconds) {
#ifdef _WIN32
  (void)fd;
  (void)milliseconds;
  return false;
#else
  pollfd ready{};
  ready.fd = fd;
  ready.events = POLLIN;
  int n = 0;
  do {
    n = poll(&ready, 1, milliseconds);
  } while (n < 0 && errno == EINTR);
  return n == 1;
#endif
}

bool can_read_at_once(int fd) { return can_read_within(fd, 0); }

// A new descriptor for standard input if `name` denotes it and it is not a
// regular file; -1 otherwise. Opening such a name again would wait for a
// writer that may have gone (a named pipe) or fail (a socket), while the
// descriptor already open reads on from where the answers stopped.
int standard_input_named(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return -1;
#else
  struct stat by_name {};
  struct stat by_fd {};
  if (stat(name.c_str(), &by_name) != 0 || fstat(STDIN_FILENO, &by_fd) != 0 ||
      S_ISREG(by_fd.st_mode) || by_name.st_dev != by_fd.st_dev || by_name.st_ino != by_fd.st_ino) {
    return -1;
  }
  return fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
#endif
}

// Where a symbolic link to no file would make its file: the path its chain
// of links ends at. Empty if that is not a missing file (the chain is too
// long, or the file has just been made).
std::string missing_link_target(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return "";
#else
  std::string path = name;
  for (int links = 0; links < 40; ++links) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return errno == ENOENT ? path : "";
    if (!S_ISLNK(st.st_mode)) return "";
    std::string target(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), &target[0], target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return "";
    target.resize(static_cast<std::size_t>(n));
    // A relative target is taken from the folder that holds the link.
    const std::size_t slash = path.rfind('/');
    if (target[0] != '/' && slash != std::string::npos) target.insert(0, path, 0, slash + 1);
    path = std::move(target);
  }
  return "";
#endif
}

#ifndef _WIN32
// Whether `name` still names the open file `fd`, so that removing it by name
// removes that file and no other.
bool still_named(int fd, const std::string& name) {
  struct stat by_fd {};
  struct stat by_name {};
  return fstat(fd, &by_fd) == 0 && stat(name.c_str(), &by_name) == 0 &&
         by_fd.st_dev == by_name.st_dev && by_fd.st_ino == by_name.st_ino;
}
#endif

// Closes `fd`, an output this run created, and removes that file and no
// other put in its place: on Windows through the handle the run holds,
// elsewhere by name if the name still leads to it.
void close_removing(int fd, const std::string& name) {
#ifdef _WIN32
  (void)name;
  remove_on_close(handle_of(fd));
  close_fd(fd);
#else
  const bool ours = still_named(fd, name);
  close_fd(fd);
  if (ours) (void)remove_file(name);
#endif
}

// Largest count handed to one read or write call; keeps the count within
// what every platform's call accepts.
constexpr std::size_t max_io_count = std::size_t{1} << 30;

io_count clamp_count(std::size_t count) {
  return static_cast<io_count>(count < max_io_count ? count : max_io_count);
}

bool is_directory(const stat_buffer& st) { return (st.st_mode & S_IFMT) == S_IFDIR; }
bool is_regular_file(const stat_buffer& st) { return (st.st_mode & S_IFMT) == S_IFREG; }

// Opens `name` and reads its status; throws failure(`what`) if either fails.
int open_with_status(const std::string& name, int flags, const std::string& what, stat_buffer& st) {
  const int fd = open_file(name, flags);
  if (fd < 0) {
    const int error = errno;
    throw io_failure(what, error);
  }
  if (stat_fd(fd, &st) != 0) {
    const int error = errno;
    close_fd(fd);
    throw io_failure(what, error);
  }
  return fd;
}

}  // namespace

void check_output_is_not_input(const std::optional<file_identity>& input,
                               const std::optional<file_identity>& output,
                               const std::string& input_name, const std::string& output_name) {
  if (!input || !output) {
    throw failure(exit_io_error, "cannot create output file " + quoted(output_name),
                  "cannot tell whether it is the input file " + quoted(input_name) +
                      " (the system did not identify " + (input ? "it" : "the input") +
                      "); refusing to overwrite it");
  }
  if (*input == *output) {
    throw answer_failure(
        "output file " + quoted(output_name),
        "is the same file as the input file " + quoted(input_name) + "; refusing to overwrite it");
  }
}

void check_output_is_not_input_pipe(const std::string& input_name, const std::string& output_name) {
#ifdef _WIN32
  (void)input_name;
  (void)output_name;
#else
  struct stat in {};
  struct stat out {};
  struct stat standard_input {};
  if (stat(input_name.c_str(), &in) != 0 || !S_ISFIFO(in.st_mode) ||
      stat(output_name.c_str(), &out) != 0 || in.st_dev != out.st_dev || in.st_ino != out.st_ino) {
    return;
  }
  if (fstat(STDIN_FILENO, &standard_input) == 0 && standard_input.st_dev == in.st_dev &&
      standard_input.st_ino == in.st_ino) {
    return;
  }
  throw answer_failure("output file " + quoted(output_name),
                       "is the same named pipe as the input file " + quoted(input_name) +
                           "; a run cannot both read and write it");
#endif
}

input_file::input_file(const std::string& name) : name_(name) {
  const std::string what = "cannot open input file " + quoted(name);
  stat_buffer st;
  fd_ = standard_input_named(name);
  if (fd_ >= 0) {
    if (stat_fd(fd_, &st) != 0) {
      const int error = errno;
      close_fd(fd_);
      throw io_failure(what, error);
    }
  } else {
    fd_ = open_with_status(name, O_RDONLY | binary_flag, what, st);
  }
  if (is_directory(st)) {
    close_fd(fd_);
    throw io_failure(what, EISDIR);
  }
  regular_ = is_regular_file(st);
  size_ = regular_ && st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  identity_ = identity_of(fd_, st);
}

input_file::~input_file() {
  if (fd_ >= 0) close_fd(fd_);
}

std::size_t input_file::read_some(std::uint8_t* buffer, std::size_t capacity) {
  for (;;) {
    const long long n = read_fd(fd_, buffer, clamp_count(capacity));
    if (n >= 0) return static_cast<std::size_t>(n);
    const int error = errno;
    if (error != EINTR) throw io_failure("error reading input file " + quoted(name_), error);
  }
}

bool input_file::readable_within(int milliseconds) const {
#ifdef _WIN32
  (void)milliseconds;
  return true;
#else
  return regular_ || can_read_within(fd_, milliseconds);
#endif
}

std::uint64_t input_file::size_now() const {
  stat_buffer st;
  if (stat_fd(fd_, &st) != 0) {
    const int error = errno;
    throw io_failure("cannot examine input file " + quoted(name_), error);
  }
  const std::uint64_t size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  return size > origin_ ? size - origin_ : 0;
}

void input_file::start_at(std::uint64_t offset) {
  const auto target = static_cast<long long>(offset);
  if (!regular_ || seek_fd(fd_, target, SEEK_SET) != target) {
    const int error = regular_ ? errno : ESPIPE;
    throw io_failure("cannot read input file " + quoted(name_) + " from the end of the answers",
                     error);
  }
  origin_ = offset;
  size_ = size_ > offset ? size_ - offset : 0;
}

std::optional<std::uint64_t> input_file::skip_rest(std::uint8_t* scratch, std::size_t capacity) {
  std::uint64_t skipped = 0;
  const long long here = regular_ ? seek_fd(fd_, 0, SEEK_CUR) : -1;
  const std::uint64_t end = origin_ + size_;  // the reported size, as an offset
  if (here >= 0 && end > static_cast<std::uint64_t>(here)) {
    // Seek over what the reported size promises, once its last byte is read.
    const auto last = static_cast<long long>(end - 1);
    if (seek_fd(fd_, last, SEEK_SET) == last && read_some(scratch, 1) == 1) {
      skipped = end - static_cast<std::uint64_t>(here);
    } else if (seek_fd(fd_, here, SEEK_SET) != here) {
      const int error = errno;
      throw io_failure("error reading input file " + quoted(name_), error);
    }
  }
  // Anything but a regular file is asked only whether it has ended by now:
  // a stream that pauses (a camera, a terminal) must not hold the run.
  if (!regular_ && !can_read_at_once(fd_)) return std::nullopt;
  if (read_some(scratch, capacity) > 0) return std::nullopt;
  return skipped;
}

std::optional<file_identity> identity_of_stream(std::FILE* stream) {
  stat_buffer st;
  const int fd = fileno(stream);
  if (fd < 0 || stat_fd(fd, &st) != 0) return std::nullopt;
  return identity_of(fd, st);
}

std::optional<file_identity> identity_of_name(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return std::nullopt;
#else
  stat_buffer st;
  if (stat(name.c_str(), &st) != 0) return std::nullopt;
  return identity_of(-1, st);
#endif
}

bool is_null_device(std::FILE* stream) {
  stat_buffer st;
  const int fd = fileno(stream);
  return fd >= 0 && stat_fd(fd, &st) == 0 && (st.st_mode & S_IFMT) == S_IFCHR && !is_tty(fd);
}

std::optional<std::uint64_t> position_of_stream(std::FILE* stream) {
  stat_buffer st;
  const int fd = fileno(stream);
  if (fd < 0 || stat_fd(fd, &st) != 0 || !is_regular_file(st)) return std::nullopt;
  const long long here = seek_fd(fd, 0, SEEK_CUR);
  if (here < 0) return std::nullopt;
  return static_cast<std::uint64_t>(here);
}

output_file::output_file(const std::string& name, const input_file& input)
    : name_(name), created_name_(name) {
  const std::string what = "cannot create output file " + quoted(name);
  // Opened without truncation, so that nothing is lost if it turns out to be
  // the input under another name or the run stops before its pass. A file
  // made here is known to be this run's, and is removed if the run stops.
  stat_buffer st;
  for (int attempt = 0; fd_ < 0; ++attempt) {
    {
      // Made and registered for removal with no stop in between.
      const stop_signals_held held;
      fd_ = open_file(created_name_, O_WRONLY | O_CREAT | O_EXCL | binary_flag);
      created_ = fd_ >= 0;
      if (created_) on_stop_remove(fd_, created_name_);
    }
    if (fd_ < 0 && errno == EEXIST) {
      created_name_ = name;
      fd_ = open_file(name, O_WRONLY | binary_flag);
      // A symbolic link to no file: the file is made where the link points,
      // as a shell's redirection makes it, and is this run's own under that
      // name (removing the link instead would lose the user's link).
      if (fd_ < 0 && errno == ENOENT) {
        created_name_ = missing_link_target(name);
        if (!created_name_.empty()) continue;
        created_name_ = name;
        errno = ENOENT;
      }
    }
    // Removed between the two opens: try again, a few times.
    if (fd_ < 0 && (errno != ENOENT || attempt == 3)) {
      const int error = errno;
      throw io_failure(what, error);
    }
  }
  if (stat_fd(fd_, &st) != 0) {
    const int error = errno;
    discard(created_);
    throw io_failure(what, error);
  }
  regular_ = is_regular_file(st);
  terminal_ = is_tty(fd_);
  identity_ = identity_of(fd_, st);
  // A device or pipe as the input (NUL, /dev/null) is no regular file.
  if (regular_ && input.is_regular()) {
    try {
      check_output_is_not_input(input.identity(), identity_, input.name(), name);
    } catch (const failure&) {
      discard(created_);
      throw;
    }
  }
}

void output_file::discard(bool remove) {
  // Told to leave the file and the file removed with no stop in between.
  const stop_signals_held held;
  on_stop_leave_alone();
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (remove) {
    close_removing(fd, created_name_);
  } else {
    close_fd(fd);
  }
}

output_file::~output_file() { discard(created_ && !started_); }

void output_file::start() {
  started_ = true;
  on_stop_leave_alone();
  // Devices and pipes cannot be emptied and have nothing to lose.
  if (regular_ && truncate_fd(fd_, 0) != 0) {
    const int error = errno;
    throw io_failure("cannot empty output file " + quoted(name_), error);
  }
}

void output_file::write_all(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const long long n = write_fd(fd_, data, clamp_count(count));
    const int error = n < 0 ? errno : EIO;
    if (n < 0 && error == EINTR) continue;
    if (n <= 0) throw io_failure("error writing output file " + quoted(name_), error);
    data += n;
    count -= static_cast<std::size_t>(n);
    written_ += static_cast<std::uint64_t>(n);
  }
}

std::uint64_t output_file::size_now() const {
  stat_buffer st;
  if (stat_fd(fd_, &st) != 0) {
    const int error = errno;
    throw io_failure("cannot examine output file " + quoted(name_), error);
  }
  return st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

same_file output_file::is_stream(std::FILE* stream) const {
  const std::optional<file_identity> stream_identity = identity_of_stream(stream);
  if (identity_ && stream_identity) {
    return *identity_ == *stream_identity ? same_file::yes : same_file::no;
  }
#ifdef _WIN32
  // Only a file on a disk can be a regular output, not a pipe or a device
  // (the console, NUL); and a file this run made is no stream it was given.
  const int fd = fileno(stream);
  if (!regular_ || created_ || fd < 0 || GetFileType(handle_of(fd)) != FILE_TYPE_DISK) {
    return same_file::no;
  }
  return same_by_file_id(handle_of(fd_), handle_of(fd));
#else
  return same_file::no;
#endif
}

void output_file::truncate(std::uint64_t length) {
  const std::string what = "cannot cut output file " + quoted(name_) + " back to whole lines";
  if (!regular_) throw io_failure(what, EINVAL);
  if (truncate_fd(fd_, length) != 0) {
    const int error = errno;
    throw io_failure(what, error);
  }
  written_ = length;
}

void output_file::keep_whole_lines_on_stop(std::uint64_t line_length) {
  if (regular_) on_stop_keep_whole_lines(fd_, line_length);
}

void output_file::close() {
  on_stop_leave_alone();
  const int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && close_fd(fd) != 0) {
    const int error = errno;
    throw io_failure("error closing output file " + quoted(name_), error);
  }
}

}  // namespace rawstretch
