// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "console_windows.h"
#include "file_system.h"
#include "stop.h"
#include "stop_windows.h"
#include "windows_api.h"
#include "windows_file_id.h"

namespace rawstretch {

namespace {

constexpr std::size_t max_io_count = std::size_t{1} << 30;

unsigned int clamp_count(std::size_t count) {
  return static_cast<unsigned int>(count < max_io_count ? count : max_io_count);
}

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

// Creates `name` for writing with the right to remove it through its handle,
// so that a stop removes this run's file and no other; where that right is
// refused, without it (and a stop leaves the file, empty).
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

// The volume serial and 128-bit file id, where given (Windows 8 and later).
std::optional<FILE_ID_INFO> file_id_info(HANDLE handle) {
  FILE_ID_INFO info;
  if (handle == INVALID_HANDLE_VALUE ||
      !GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) {
    return std::nullopt;
  }
  return info;
}

std::optional<file_identity> identity_of(int fd) {
  // st_ino is always 0 here: the volume serial and file id identify the file.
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

}  // namespace

int open_file(const std::string& name, open_mode mode) {
  // Wide calls open any name, which the ANSI code page cannot.
  const std::wstring wide = wide_from_utf8(name);
  if (mode == open_mode::create_new) return create_new_file(wide);
  const int flags = (mode == open_mode::read ? O_RDONLY : O_WRONLY) | O_BINARY | O_NOINHERIT;
  return _wopen(wide.c_str(), flags, _S_IREAD | _S_IWRITE);
}

bool status_of(int fd, file_status& status) {
  struct _stati64 st {};
  if (_fstati64(fd, &st) != 0) return false;
  const int type = st.st_mode & S_IFMT;
  status.type = type == S_IFREG   ? file_status::kind::regular
                : type == S_IFDIR ? file_status::kind::directory
                : type == S_IFCHR ? file_status::kind::character_device
                                  : file_status::kind::other;
  status.size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
  status.identity = identity_of(fd);
  return true;
}

long long read_fd(int fd, void* buffer, std::size_t count) {
  return _read(fd, buffer, clamp_count(count));
}

// A write to a disk file is held against a stop (whose clean-up must not
// meet it half done) and made by WriteFile, whose error is known (wine's C
// runtime says EINVAL for a full disk). A pipe or device write may wait for
// ever, so it is not held.
long long write_fd(int fd, const void* buffer, std::size_t count) {
  const HANDLE handle = handle_of(fd);
  if (GetFileType(handle) != FILE_TYPE_DISK) return _write(fd, buffer, clamp_count(count));
  const stop_signals_held held;
  DWORD written = 0;
  if (!WriteFile(handle, buffer, clamp_count(count), &written, nullptr)) {
    errno = errno_from(GetLastError());
    return -1;
  }
  return written;
}

int close_fd(int fd) { return _close(fd); }

long long seek_fd(int fd, long long offset, int whence) { return _lseeki64(fd, offset, whence); }

int truncate_fd(int fd, std::uint64_t length) {
  const stop_signals_held held;
  const errno_t error = _chsize_s(fd, static_cast<long long>(length));
  if (error != 0) errno = error;
  return error == 0 ? 0 : -1;
}

bool can_read_within(int, int) { return false; }

int standard_input_named(const std::string&) { return -1; }

std::string missing_link_target(const std::string&) { return ""; }

void close_removing(int fd, const std::string&) {
  remove_on_close(handle_of(fd));
  close_fd(fd);
}

std::optional<file_identity> identity_of_name(const std::string&) { return std::nullopt; }

bool is_same_named_pipe(const std::string&, const std::string&) { return false; }

// Equal file ids are one file where both volumes are known (wine gives
// inherited standard handles a volume serial of 0); zero ids tell nothing.
same_file same_by_file_id(int a, int b) {
  const std::optional<FILE_ID_INFO> x = file_id_info(handle_of(a));
  const std::optional<FILE_ID_INFO> y = file_id_info(handle_of(b));
  constexpr std::array<std::uint8_t, 16> no_id{};
  if (!x || !y || std::memcmp(x->FileId.Identifier, no_id.data(), 16) == 0) {
    return same_file::cannot_tell;
  }
  if (std::memcmp(x->FileId.Identifier, y->FileId.Identifier, 16) != 0) return same_file::no;
  if (x->VolumeSerialNumber == 0 || y->VolumeSerialNumber == 0) return same_file::cannot_tell;
  return x->VolumeSerialNumber == y->VolumeSerialNumber ? same_file::yes : same_file::no;
}

}  // namespace rawstretch
