// SPDX-License-Identifier: MIT
#include "terminal_input.h"

#include <limits>

namespace rawstretch {

void terminal_input::asked(std::chrono::milliseconds deadline) {
  reader_.emplace();
  deadline_ = device_.now() + deadline;
  owed_until_ = deadline_;
}

void terminal_input::drop_keys() {
  keys_ = key_stream();
  ahead_.reset();
}

void terminal_input::route(std::string_view bytes) {
  if (!reader_) {
    keys_.add(bytes);
    return;
  }
  reader_->add(std::string(bytes));
  keys_.add(reader_->take_keys());
  if (!reader_->complete()) return;
  // DA1 has answered, last: nothing more to read for.
  replies_ = reader_->replies();
  reader_->finish();
  keys_.add(reader_->take_keys());
  reader_.reset();
  owed_until_.reset();
}

bool terminal_input::answer_due() { return deadline_ && (!reader_ || device_.now() >= *deadline_); }

void terminal_input::take_answer() {
  // What came is what there is. The reader reads on (a reply may be
  // arriving); what it holds is dropped only once it stalls.
  deadline_.reset();
  if (reader_) replies_ = reader_->replies();
  device_.answered();
}

std::optional<tune_key> terminal_input::next_key() {
  if (ahead_) {
    const std::optional<tune_key> key = ahead_;
    ahead_.reset();
    return key;
  }
  return keys_.next(true);
}

tune_event terminal_input::next(std::optional<input_clock::time_point> until_given) {
  constexpr std::size_t any = std::numeric_limits<std::size_t>::max();
  for (;;) {
    if (device_.redraw_due()) return {tune_event::kind::resumed, {}};
    if (answer_due()) {
      take_answer();
      return {tune_event::kind::answered, {}};
    }
    while (const std::optional<tune_key> key = next_key()) {
      if (key->action != tune_action::suspend) return {tune_event::kind::key, *key};
      bool passed = false;
      const bool redraw = device_.suspend(passed);
      if (passed) return {tune_event::kind::key, *key};
      if (redraw) return {tune_event::kind::resumed, {}};
    }
    if (ended_) return {tune_event::kind::key, {tune_action::leave, 0}};
    // A lone Esc is the Esc key once nothing more follows it within a key's
    // time, and a reply cut off is dropped; the replies are waited for
    // until their deadline.
    const bool lone_escape = keys_.waiting() || (reader_ && reader_->holds_sequence());
    const input_clock::time_point now = device_.now();
    std::optional<input_clock::time_point> until;
    if (lone_escape) until = now + escape_wait;
    if (deadline_ && (!until || *deadline_ < *until)) until = deadline_;
    if (until_given && (!until || *until_given < *until)) until = until_given;
    const device_input in = device_.wait(until, any);
    switch (in.what) {
      case device_input::kind::bytes:
        route(in.bytes);
        break;
      case device_input::kind::key:
        return {tune_event::kind::key, in.key};
      case device_input::kind::resized:
        return {tune_event::kind::resized, {}};
      case device_input::kind::ended:
        ended_ = true;
        break;
      case device_input::kind::waiting:
        break;
      case device_input::kind::none:
        // The deadline, the caller's time, a key's time or a signal.
        if (lone_escape && device_.now() >= now + escape_wait) {
          if (reader_ && reader_->holds_sequence()) {
            reader_->drop_stalled();
            keys_.add(reader_->take_keys());
          }
          if (const std::optional<tune_key> key = keys_.next(false)) {
            return {tune_event::kind::key, *key};
          }
        }
        // Only once what has come is read: a time already past polls.
        if (until_given && device_.now() >= *until_given) return {tune_event::kind::idle, {}};
        break;
    }
  }
}

bool terminal_input::pending() {
  if (ahead_ || ended_ || answer_due()) return true;
  ahead_ = keys_.next(true);
  if (ahead_) return true;
  const device_input in = device_.poll();
  switch (in.what) {
    case device_input::kind::bytes:
      route(in.bytes);
      ahead_ = keys_.next(true);
      return ahead_.has_value();
    case device_input::kind::none:
      return false;
    case device_input::kind::ended:
      ended_ = true;
      return true;
    default:
      return true;
  }
}

void terminal_input::drain() {
  while (owed_until_ && reader_ && device_.now() < *owed_until_) {
    const device_input in = device_.wait(owed_until_, 1);
    if (in.what == device_input::kind::bytes) {
      route(in.bytes);
    } else if (in.what == device_input::kind::ended) {
      ended_ = true;
      break;
    }
    // Anything else that comes meanwhile (a console's mouse record, a
    // resize) is of no use to a view that is going.
  }
  owed_until_.reset();
}

const terminal_replies& terminal_input::answer() {
  drain();
  deadline_.reset();
  if (reader_) {
    replies_ = reader_->replies();
    reader_->finish();
    keys_.add(reader_->take_keys());
    reader_.reset();
  }
  return replies_;
}

}  // namespace rawstretch
