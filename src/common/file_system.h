// SPDX-License-Identifier: MIT
// The system's file calls as the raw files use them: raw bytes, descriptors
// not inherited, names in UTF-8. A failed call returns as it says, errno set.
#ifndef RAWSTRETCH_FILE_SYSTEM_H
#define RAWSTRETCH_FILE_SYSTEM_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "file_identity.h"

namespace rawstretch {

// What the system tells of an open file.
struct file_status {
  enum class kind { regular, directory, character_device, other } type = kind::other;
  std::uint64_t size = 0;                 // as reported, which may be wrong (/proc)
  std::optional<file_identity> identity;  // empty where unknown
};

enum class open_mode {
  read,
  write,       // an existing file, its contents left as they are
  create_new,  // a file that must not exist yet (removable by handle on Windows)
};

// Causes of a failed file call that errno has no value for, which only
// Windows reports (where "Permission denied" or "Invalid argument" would
// name the wrong one).
constexpr int error_file_in_use = 0x7200;         // another program has it open
constexpr int error_name_characters = 0x7201;     // characters no Windows name holds
constexpr int error_name_part_too_long = 0x7202;  // a part longer than a name may be
constexpr int error_name_not_allowed = 0x7203;    // another name Windows refuses

// The cause of a file call's failure `error` (an errno value or one of the
// above) in words.
std::string file_error_text(int error);

// A descriptor, or -1.
int open_file(const std::string& name, open_mode mode);
// False where the system does not tell.
bool status_of(int fd, file_status& status);
// As read() and write(): the bytes moved (at most 1 GiB a call), or -1.
// Windows holds off a stop during a write to a regular file.
long long read_fd(int fd, void* buffer, std::size_t count);
long long write_fd(int fd, const void* buffer, std::size_t count);
int close_fd(int fd);
long long seek_fd(int fd, long long offset, int whence);
// Cuts a regular file to `length` bytes, held against a stop.
int truncate_fd(int fd, std::uint64_t length);

// Writes all `size` bytes, retrying after a signal; returns how many went
// (fewer with errno set). Safe in a POSIX signal handler.
std::size_t write_fully(int fd, const void* data, std::size_t size);

// A new file for reading and writing in the system's folder for temporary
// files (POSIX: TMPDIR, else /tmp; Windows: GetTempPath's), which no name
// reaches (nameless, or its name removed at once; on Windows removed on
// close) and which goes once closed, however the run ends: a descriptor, or
// -1 with errno set. `folder` is set to the folder used, for a message.
int open_temporary_file(std::string& folder);

// Whether reading `fd` would return within `milliseconds`; false where the
// system cannot tell (Windows).
bool can_read_within(int fd, int milliseconds);

// A new descriptor for standard input where `name` denotes it and it is no
// regular file, else -1: reopened, a pipe could wait for ever, a socket fail.
int standard_input_named(const std::string& name);

// Where a dangling symbolic link chain ends; empty unless `name` is one.
std::string missing_link_target(const std::string& name);

// Closes `fd`, a file this run created, and removes it but no other file put in its place.
void close_removing(int fd, const std::string& name);

// The identity of file `name` without opening it for reading or writing
// (which could wait on a pipe, or be refused on Windows while another
// program has the file open); on Windows only for a file on a disk.
std::optional<file_identity> identity_of_name(const std::string& name);

// Whether both names are one named pipe other than standard input. Never on Windows.
bool is_same_named_pipe(const std::string& a, const std::string& b);

// Whether regular files `a` and `b`, not fully identified, are one file by
// what the system tells (wine's standard handles: a file id, no volume).
same_file same_by_file_id(int a, int b);

}  // namespace rawstretch

#endif
