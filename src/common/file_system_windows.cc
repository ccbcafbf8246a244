// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <cwctype>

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

// Whether `name` starts with `prefix`, letters in any case.
bool starts_with(const std::wstring& name, const wchar_t* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != L'\0'; ++i) {
    if (i == name.size() || towlower(name[i]) != towlower(prefix[i])) return false;
  }
  return true;
}

// Why CreateFileW refused `name` with `error`, as file_error_text names it:
// what the name itself shows first, since no such name can exist (wine says
// a file is missing where Windows says the name is invalid).
int errno_for_name(const std::wstring& name, DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return error_file_in_use;
    case ERROR_ACCESS_DENIED: {
      const DWORD attributes = GetFileAttributesW(name.c_str());
      const bool folder =
          attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      return folder ? EISDIR : EACCES;
    }
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      break;
    default:
      return errno_from(error);
  }
  // \\?\ and \\.\ start a name with characters that may not follow.
  const std::size_t start = starts_with(name, L"\\\\?\\") || starts_with(name, L"\\\\.\\") ? 4 : 0;
  std::size_t part = 0;
  bool bad_character = false;
  for (std::size_t i = start; i < name.size(); ++i) {
    const wchar_t c = name[i];
    part = c == L'\\' || c == L'/' ? 0 : part + 1;
    if (part > 255) return error_name_part_too_long;
    if (c < 32 || c == L'"' || c == L'<' || c == L'>' || c == L'|' || c == L'*' || c == L'?') {
      bad_character = true;
    }
  }
  if (bad_character) return error_name_characters;
  if (error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME || error == ERROR_DIRECTORY) {
    return error_name_not_allowed;
  }
  return error == ERROR_FILENAME_EXCED_RANGE ? ENAMETOOLONG : ENOENT;
}

// What CreateFileW gave for `name` as a C-runtime descriptor with `flags`:
// -1 with errno for the cause where it gave no handle; where the runtime
// refuses the handle, -1 with the runtime's errno, the handle closed and
// the file removed first where this call `created` it.
int descriptor_for(const std::wstring& name, HANDLE handle, int flags, bool created) {
  if (handle == INVALID_HANDLE_VALUE) {
    errno = errno_for_name(name, GetLastError());
    return -1;
  }
  const int fd =
      _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY | _O_NOINHERIT);
  if (fd < 0) {
    const int error = errno;
    if (created) remove_on_close(handle);
    CloseHandle(handle);
    errno = error;
  }
  return fd;
}

// Opens `name` with `access` for the C runtime, as _wopen would (others may
// read and write it too), its failure's cause kept.
int open_existing(const std::wstring& name, DWORD access, int flags) {
  const HANDLE handle = CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return descriptor_for(name, handle, flags, false);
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
  return descriptor_for(name, handle, _O_WRONLY, true);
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

std::optional<file_identity> identity_of(HANDLE handle) {
  // st_ino is always 0 here: the volume serial and file id identify the file.
  BY_HANDLE_FILE_INFORMATION info;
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
  if (mode == open_mode::read) return open_existing(wide, GENERIC_READ, _O_RDONLY);
  return open_existing(wide, GENERIC_WRITE, _O_WRONLY);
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
  status.identity = identity_of(handle_of(fd));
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

int open_temporary_file(std::string& folder) {
  // GetTempPath's folder (from TMP or TEMP), with its backslash at the end.
  std::wstring path(MAX_PATH + 1, L'\0');
  DWORD length = GetTempPathW(static_cast<DWORD>(path.size()), &path[0]);
  if (length > path.size()) {
    path.assign(length, L'\0');
    length = GetTempPathW(static_cast<DWORD>(path.size()), &path[0]);
  }
  if (length == 0 || length > path.size()) {
    errno = length == 0 ? errno_from(GetLastError()) : ENAMETOOLONG;
    return -1;
  }
  path.resize(length);
  folder = utf8_from_wide(path);
  // A new name, never an existing file (CREATE_NEW), another one on a
  // clash; the system removes the file when its handle is closed.
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    wchar_t leaf[64];
    (void)std::swprintf(leaf, 64, L"rawhist-%lx-%llx.tmp", GetCurrentProcessId(),
                        static_cast<unsigned long long>(now.QuadPart) + attempt);
    const HANDLE handle =
        CreateFileW((path + leaf).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      errno = errno_from(error);
      return -1;
    }
    const int fd =
        _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY | _O_NOINHERIT);
    if (fd < 0) {
      const int error = errno;
      CloseHandle(handle);
      errno = error;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool can_read_within(int, int) { return false; }

int standard_input_named(const std::string&) { return -1; }

std::string missing_link_target(const std::string&) { return ""; }

void close_removing(int fd, const std::string&) {
  remove_on_close(handle_of(fd));
  close_fd(fd);
}

std::optional<file_identity> identity_of_name(const std::string& name) {
  const std::wstring wide = wide_from_utf8(name);
  // The device namespaces (\\.\, \\?\) hold pipes, where an open would take
  // an instance from the program that serves it: only a drive or UNC path there.
  if ((starts_with(wide, L"\\\\.\\") || starts_with(wide, L"\\\\?\\")) &&
      !starts_with(wide.substr(4), L"UNC\\") && !(wide.size() > 6 && wide[5] == L':')) {
    return std::nullopt;
  }
  // Its attributes alone, which no share mode refuses: a file that cmd
  // redirected a stream to cannot be opened for writing a second time.
  const HANDLE handle = CreateFileW(wide.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  std::optional<file_identity> identity;
  if (GetFileType(handle) == FILE_TYPE_DISK) identity = identity_of(handle);
  CloseHandle(handle);
  return identity;
}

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
