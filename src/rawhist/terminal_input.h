// SPDX-License-Identifier: MIT
// What a terminal sends, read the same way on every system: the replies to
// the graphics queries among the typed keys, their deadline, the keys
// decoded, a lone Esc told from the start of a key's sequence by time, and
// the replies still owed read before the terminal is let go. The platform
// gives bytes (or keys it decodes itself, as a Windows console's records)
// and a wait on its clock, nothing more: an input_device, which a test can
// fake.
#ifndef RAWSTRETCH_TERMINAL_INPUT_H
#define RAWSTRETCH_TERMINAL_INPUT_H

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "terminal_replies.h"
#include "tune_keys.h"

namespace rawstretch {

using input_clock = std::chrono::steady_clock;

// How long a lone Esc waits for the rest of a key's sequence.
constexpr std::chrono::milliseconds escape_wait{100};

struct tune_event {
  // resized: the size changed; resumed: the process continued after a stop.
  // Either way the screen is to be drawn again at the current size.
  // answered: the terminal has answered the queries, or the deadline has
  // passed. idle: nothing came by the time the caller gave.
  enum class kind { key, resized, resumed, answered, idle } what = kind::key;
  tune_key key;
};

// What the platform's terminal gives at one time.
struct device_input {
  // none: nothing (the time came, or a signal woke the wait); bytes: read
  // from the terminal; key: a key the platform decoded itself; resized:
  // the size changed; waiting: something has come that next() will return,
  // not read yet (poll() only); ended: the terminal's input has ended.
  enum class kind { none, bytes, key, resized, waiting, ended } what = kind::none;
  std::string bytes;
  tune_key key;
};

// The platform's side of a terminal's input.
class input_device {
 public:
  virtual ~input_device() = default;
  input_device() = default;
  input_device(const input_device&) = delete;
  input_device& operator=(const input_device&) = delete;

  // The time now on the clock the waits use.
  virtual input_clock::time_point now() = 0;

  // Waits until `until` (without one, for as long as it takes) and returns
  // what came: at most `most` bytes, so that a caller reading one byte at a
  // time leaves what follows unread. none where the time came or a signal
  // came first.
  virtual device_input wait(std::optional<input_clock::time_point> until, std::size_t most) = 0;

  // What has come already, without waiting: bytes read, waiting, ended, or
  // none.
  virtual device_input poll() = 0;

  // Acts on what was noted meanwhile (signals, a suspend); true where the
  // screen is to be drawn again, the process having continued or the size
  // changed.
  virtual bool redraw_due() { return false; }

  // Ctrl-Z typed: stops the job where the platform does (true where the
  // screen is then to be drawn again); `passed` set where the key is
  // rather given to the caller as typed.
  virtual bool suspend(bool& passed) {
    passed = true;
    return false;
  }

  // The wait for the replies is over (answered is returned).
  virtual void answered() {}
};

// The input of one terminal, through `device`, which outlives it.
class terminal_input {
 public:
  explicit terminal_input(input_device& device) : device_(device) {}

  // The queries (graphics_queries()) have just gone out: from here on what
  // comes is read for their replies among the keys, a reply split across
  // reads too. Once the reply to DA1 ends the batch, or `deadline` has
  // passed, next() returns answered, and replies() holds what came. A reply
  // that comes after the deadline is no key either, and half a reply
  // followed by nothing for a key's time is dropped. Keys typed meanwhile
  // are kept, in order.
  void asked(std::chrono::milliseconds deadline);

  // Forgets the keys read so far (typed blind, before the view was seen).
  void drop_keys();

  // Waits for the next key (or mouse action), redraw or answer. A lone Esc
  // counts once no more bytes follow within escape_wait; the end of the
  // input reads as a leave key; Ctrl-Z goes to the device's suspend().
  // With `until`, returns idle once that time comes with nothing to return,
  // what has come read first even where it has passed already (a lone Esc
  // still waiting for its key's time is kept for the next call).
  tune_event next(std::optional<input_clock::time_point> until = std::nullopt);

  // True where next() has something to return at once, without waiting.
  bool pending();

  // Reads the replies still owed, one byte at a time, until the batch ends
  // or its deadline passes, so that none is left for the next program;
  // keys typed after the batch stay unread. Keys met among the replies are
  // kept.
  void drain();

  // Whether replies are owed: asked, and neither the batch ended nor its
  // deadline passed (drain() not done).
  bool owed() const { return owed_until_.has_value(); }

  // drain(), then the wait ended: the replies that came (empty where the
  // terminal said nothing).
  const terminal_replies& answer();

  const terminal_replies& replies() const { return replies_; }

 private:
  void route(std::string_view bytes);
  // Whether next() is to return answered: the batch complete, or its
  // deadline passed.
  bool answer_due();
  void take_answer();
  std::optional<tune_key> next_key();

  input_device& device_;
  key_stream keys_;
  std::optional<tune_key> ahead_;  // a key pending() took from the keys
  bool ended_ = false;             // the input has ended: a leave key from here on
  // The replies read among the keys, from the queries sent until the batch
  // is complete (after the deadline too, so that a late reply is no key).
  std::optional<reply_reader> reader_;
  std::optional<input_clock::time_point> deadline_;    // until answered is returned
  std::optional<input_clock::time_point> owed_until_;  // until drain() stops
  terminal_replies replies_;
};

}  // namespace rawstretch

#endif
