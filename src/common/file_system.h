// SPDX-License-Identifier: MIT
// The system's file calls as the raw files use them: raw bytes with no text
// translation, descriptors that other programs do not inherit, names in
// UTF-8 on every system. A call that fails returns as it says, with errno
// set. Platform parts: file_system_posix.cc, file_system_windows.cc.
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
  std::uint64_t size = 0;                 // what a regular file reports, which may be wrong (/proc)
  std::optional<file_identity> identity;  // empty where the system does not tell it
};

enum class open_mode {
  read,
  write,       // an existing file, its contents left as they are
  create_new,  // a file that must not exist yet (on Windows with the right
               // to remove it through its handle, where that is granted)
};

// A descriptor, or -1.
int open_file(const std::string& name, open_mode mode);
// False where the system does not tell.
bool status_of(int fd, file_status& status);
// As read() and write(): the bytes moved (at most 1 GiB a call), or -1. A
// write to a regular file on Windows is held against a stop (see stop.h).
long long read_fd(int fd, void* buffer, std::size_t count);
long long write_fd(int fd, const void* buffer, std::size_t count);
int close_fd(int fd);
long long seek_fd(int fd, long long offset, int whence);
// Cuts a regular file to `length` bytes, held against a stop.
int truncate_fd(int fd, std::uint64_t length);

// Writes all of `size` bytes as far as `fd` takes them, again after a
// signal; returns how many went (all, or fewer with errno set). Safe in a
// POSIX signal handler.
std::size_t write_fully(int fd, const void* data, std::size_t size);

// Whether reading `fd` would return (bytes or the end) within
// `milliseconds`; no where the system cannot tell (Windows).
bool can_read_within(int fd, int milliseconds);

// A new descriptor for standard input where `name` denotes it and it is no
// regular file, else -1: opened again, a named pipe would wait for a writer
// that may have gone, a socket fail.
int standard_input_named(const std::string& name);

// Where a symbolic link to no file would make its file: the path its chain
// of links ends at; empty where that is no missing file.
std::string missing_link_target(const std::string& name);

// Closes `fd`, a file this run created, and removes it and no other put in
// its place (by name where the name still leads to it; on Windows through
// the handle).
void close_removing(int fd, const std::string& name);

// The identity of the file `name` denotes, where the system tells it without
// opening it, which may wait (a named pipe); never on Windows.
std::optional<file_identity> identity_of_name(const std::string& name);

// Whether the two names denote one named pipe that is not standard input
// (which is read without opening it again). Never on Windows.
bool is_same_named_pipe(const std::string& a, const std::string& b);

// Whether the regular files open as `a` and `b`, which the system did not
// fully identify, are one file by what it does tell (wine's standard
// handles: a file id without a volume).
same_file same_by_file_id(int a, int b);

}  // namespace rawstretch

#endif
