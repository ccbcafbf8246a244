// SPDX-License-Identifier: MIT
#include "terminal_session_posix.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "failure.h"
#include "file_system.h"
#include "stop.h"

namespace rawstretch {

namespace terminal_session {

namespace {

// Read by the handlers. session_fd is set after the rest and cleared before
// they change, so that a handler that finds it finds them whole; the
// deadline is set before owed.
volatile std::sig_atomic_t session_fd = -1;
volatile std::sig_atomic_t session_shown = as_before;
termios saved_modes{};
termios held_modes{};
char notice[128];
volatile std::sig_atomic_t notice_size = 0;
char notice_erase[16];
volatile std::sig_atomic_t notice_erase_size = 0;
char leave[512];
volatile std::sig_atomic_t leave_size = 0;
batch_end_watch watch;
timespec owed_deadline{};
volatile std::sig_atomic_t owed = 0;

// Waits until `deadline` for the next byte from `fd` while the watch has
// not seen the batch end, and reads that one byte (never more, so that
// keys typed after the batch stay unread). False where the batch has
// ended, the deadline passed, or the terminal failed or hung up.
bool read_owed_byte(int fd) {
  while (!watch.ended()) {
    timespec now{};
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left_ns =
        (static_cast<long long>(owed_deadline.tv_sec) - now.tv_sec) * 1000000000LL +
        (owed_deadline.tv_nsec - now.tv_nsec);
    if (left_ns <= 0) return false;
    pollfd watched{fd, POLLIN, 0};
    const int ready = ::poll(&watched, 1, static_cast<int>((left_ns + 999999) / 1000000));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    std::uint8_t byte = 0;
    const ssize_t n = read(fd, &byte, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return false;
    (void)watch.add(&byte, 1);
    return true;
  }
  return false;
}

void put_back_on_stop() { (void)put_back_in_handler(); }

void write_string(int fd, const char* text, std::size_t size) { (void)write_fully(fd, text, size); }

}  // namespace

void begin(int fd, const termios& saved) {
  const stop_signals_held held;
  session_fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  saved_modes = saved;
  held_modes = saved;
  session_shown = as_before;
  notice_size = 0;
  leave_size = 0;
  owed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  session_fd = fd;
  on_stop_put_back_terminal(put_back_on_stop);
}

void end() {
  const stop_signals_held held;
  on_stop_put_back_terminal(nullptr);
  session_fd = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void set_shown(shown now) {
  std::atomic_signal_fence(std::memory_order_seq_cst);
  session_shown = now;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void set_held(const termios& held) {
  // Set while nothing reads it: before the modes are first changed.
  held_modes = held;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void set_notice(const std::string& text, const std::string& erase) {
  notice_size = 0;
  notice_erase_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t erase_size = erase.copy(notice_erase, sizeof notice_erase);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  notice_erase_size = static_cast<std::sig_atomic_t>(erase_size);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = text.copy(notice, sizeof notice);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  notice_size = static_cast<std::sig_atomic_t>(size);
}

void set_leave(const std::string& bytes) {
  // A handler that comes meanwhile writes none of it, or all of it.
  leave_size = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const std::size_t size = bytes.copy(leave, sizeof leave - 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  leave_size = static_cast<std::sig_atomic_t>(size);
}

void owe_replies(long long deadline_ms) {
  owed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  watch.reset();
  owed_deadline = monotonic_after(deadline_ms);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  owed = 1;
}

void seen(const std::uint8_t* data, std::size_t size) { (void)watch.add(data, size); }

void settled() { owed = 0; }

int put_back_in_handler() {
  const int fd = session_fd;
  const int now = session_shown;
  if (fd < 0 || now == as_before) return now;
  write_string(fd, leave, static_cast<std::size_t>(leave_size));
  if (owed != 0) {
    while (read_owed_byte(fd)) {
    }
    owed = 0;
  }
  if (now == loading_noticed) {
    write_string(fd, notice_erase, static_cast<std::size_t>(notice_erase_size));
  }
  (void)tcsetattr(fd, TCSANOW, &saved_modes);
  return now;
}

void show_again_in_handler(int shown_before) {
  const int fd = session_fd;
  if (fd < 0 || shown_before == as_before) return;
  while (tcsetattr(fd, TCSANOW, &held_modes) != 0 && errno == EINTR) {
  }
  if (shown_before == loading_noticed) {
    write_string(fd, notice, static_cast<std::size_t>(notice_size));
  }
}

}  // namespace terminal_session

timespec monotonic_after(long long milliseconds) {
  timespec t{};
  (void)clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += static_cast<time_t>(milliseconds / 1000);
  t.tv_nsec += static_cast<long>(milliseconds % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
  return t;
}

input_clock::time_point tty_device::now() { return input_clock::now(); }

device_input tty_device::read_some(std::size_t most) {
  char bytes[4096];
  const ssize_t n = read(fd_, bytes, std::min(most, sizeof bytes));
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return {};
  // A drain (one byte at a time) ends quietly on a failure; the view's
  // reads report it.
  if (n < 0 && errno != EIO && most > 1) throw io_failure("terminal", errno);
  if (n <= 0) return {device_input::kind::ended, {}, {}};
  const auto size = static_cast<std::size_t>(n);
  terminal_session::seen(reinterpret_cast<const std::uint8_t*>(bytes), size);
  return {device_input::kind::bytes, std::string(bytes, size), {}};
}

device_input tty_device::wait(std::optional<input_clock::time_point> until, std::size_t most) {
  int timeout = -1;
  if (until) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - now()).count();
    timeout = static_cast<int>(std::clamp<long long>(left, 0, 60000));
  }
  // A drain waits for the terminal alone: the signals noted meanwhile are
  // acted on after it.
  pollfd watched[2] = {{fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  const nfds_t count = signal_fd_ >= 0 && most > 1 ? 2 : 1;
  const int ready = ::poll(watched, count, timeout);
  if (ready < 0) {
    if (errno == EINTR) return {};
    if (most == 1) return {device_input::kind::ended, {}, {}};
    throw io_failure("terminal", errno);
  }
  if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    return read_some(most);
  }
  return {};
}

device_input tty_device::poll() {
  pollfd watched[2] = {{fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
  const nfds_t count = signal_fd_ >= 0 ? 2 : 1;
  if (::poll(watched, count, 0) <= 0) return {};
  if (count == 2 && (watched[1].revents & POLLIN) != 0)
    return {device_input::kind::waiting, {}, {}};
  if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) return read_some(4096);
  return {};
}

}  // namespace rawstretch
