// SPDX-License-Identifier: MIT
#include "terminal_input.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace rawstretch {
namespace {

using std::chrono::milliseconds;

constexpr auto leave = tune_action::leave;
constexpr auto log_counts = tune_action::log_counts;
constexpr auto clipping = tune_action::clipping;
constexpr auto kind_key = tune_event::kind::key;
constexpr auto answered = tune_event::kind::answered;
constexpr auto resumed = tune_event::kind::resumed;
constexpr auto idle = tune_event::kind::idle;

// A whole DA1 reply: its final `c` ends the batch, and the 4 among its parameters is what sets
// `sixel`.
const std::string device_attributes = "\x1b[?62;4c";

// A terminal on a clock of its own: what it sends, each at a time from the
// start; a wait moves the clock on to what comes next or to its end.
class fake_device : public input_device {
 public:
  // `at` counts from the device's start. Entries must stand in order of time, since only the front
  // one is ever looked at.
  struct sent {
    milliseconds at;
    std::string bytes;  // empty: the input ends
  };

  explicit fake_device(std::deque<sent> script) : script_(std::move(script)) {}

  input_clock::time_point now() override { return now_; }

  // Either the front entry comes by `until`, and the clock moves to its time, or the clock moves
  // to `until` and nothing is returned. No real time passes, so the tests can check exact
  // milliseconds.
  device_input wait(std::optional<input_clock::time_point> until, std::size_t most) override {
    // A reader that waits again and again for a time already past spins.
    spins_ = until && *until <= now_ ? spins_ + 1 : 0;
    // The count goes back to 0 on a wait that still has time to run, so only an unbroken run of
    // waits for a past time fails. Returning ended lets the reader's loop finish instead of
    // hanging the test.
    if (spins_ > 100) {
      ADD_FAILURE() << "waits again and again for a time already past";
      return {device_input::kind::ended, {}, {}};
    }
    // An entry due exactly at `until` is still delivered; only a later one lets the wait time out.
    if (script_.empty() || (until && start_ + script_.front().at > *until)) {
      if (!until) {
        ADD_FAILURE() << "waits for ever on a terminal that sends nothing more";
        return {device_input::kind::ended, {}, {}};
      }
      // `until` may lie before now, and the clock must not go back.
      now_ = std::max(now_, *until);
      return {};
    }
    now_ = std::max(now_, start_ + script_.front().at);
    return take(most);
  }

  // Unlike wait(), leaves the clock where it is: an entry not yet due reads as nothing. One that
  // is due is taken whole.
  device_input poll() override {
    if (script_.empty() || start_ + script_.front().at > now_) return {};
    return take(std::string::npos);
  }

  bool suspend(bool& passed) override {
    ++suspends;
    passed = pass_suspend;
    return !pass_suspend;
  }

  void answered() override { ++answers; }

  milliseconds elapsed() const { return std::chrono::duration_cast<milliseconds>(now_ - start_); }

  // The time `at` after the start.
  input_clock::time_point after(milliseconds at) const { return start_ + at; }

  // The clock moved on to `at` after the start, as by a caller busy
  // meanwhile.
  void busy_until(milliseconds at) { now_ = std::max(now_, start_ + at); }

  // What it has sent that was not read.
  std::string unread() const {
    std::string rest;
    for (const sent& s : script_) rest += s.bytes;
    return rest;
  }

  bool pass_suspend = true;
  int suspends = 0;
  int answers = 0;

 private:
  // Gives up to `most` bytes of the front entry. The rest stays in front with its old time, so a
  // reader of single bytes gets the next one without the clock moving.
  device_input take(std::size_t most) {
    sent& next = script_.front();
    if (next.bytes.empty()) {
      script_.pop_front();
      return {device_input::kind::ended, {}, {}};
    }
    device_input in{device_input::kind::bytes, next.bytes.substr(0, most), {}};
    next.bytes.erase(0, in.bytes.size());
    // An entry read to its end has to go at once: left in the script with no bytes, it would read
    // as the end of the input.
    if (next.bytes.empty()) script_.pop_front();
    return in;
  }

  std::deque<sent> script_;
  int spins_ = 0;
  // Declared before `now_`, which is initialized from it.
  input_clock::time_point start_ = input_clock::time_point(std::chrono::hours(1));
  input_clock::time_point now_ = start_;
};

tune_action next_key(terminal_input& input) {
  const tune_event event = input.next();
  EXPECT_EQ(event.what, kind_key);
  return event.key.action;
}

TEST(TerminalInput, RepliesAmongKeysAnswerOnceTheBatchEnds) {
  // The DA1 reply is split over the reads at 6 and 7 ms. In "4cc" the first `c` ends the batch and
  // the second is a typed key.
  fake_device device({{milliseconds(5), "l\x1b_Gi=31;OK\x1b\\"},
                      {milliseconds(6), "\x1b[?62;"},
                      {milliseconds(7), "4cc"}});
  terminal_input input(device);
  input.asked(milliseconds(1000));
  EXPECT_EQ(next_key(input), log_counts);
  // Comes before the key `c`, although both were in the same read.
  EXPECT_EQ(input.next().what, answered);
  EXPECT_EQ(device.elapsed(), milliseconds(7));
  EXPECT_TRUE(input.replies().device_attributes);
  EXPECT_TRUE(input.replies().kitty_graphics);
  EXPECT_TRUE(input.replies().sixel);
  EXPECT_EQ(next_key(input), clipping);
  EXPECT_EQ(device.answers, 1);
}

TEST(TerminalInput, ASilentTerminalAnswersAtTheDeadlineAndALateReplyIsNoKey) {
  // The reply comes 500 ms after the deadline. The `l` right behind it must be the next key, with
  // none of the reply's bytes read as keys before it.
  fake_device device({{milliseconds(1500), device_attributes + "l"}, {milliseconds(1600), ""}});
  terminal_input input(device);
  input.asked(milliseconds(1000));
  EXPECT_EQ(input.next().what, answered);
  EXPECT_EQ(device.elapsed(), milliseconds(1000));
  EXPECT_FALSE(input.replies().device_attributes);
  EXPECT_EQ(next_key(input), log_counts);
  EXPECT_EQ(next_key(input), leave);  // the input's end
}

TEST(TerminalInput, ALoneEscCountsAfterAKeysTimeAndBeginsASequenceBefore) {
  // The Esc comes at 0 and its time ends at 100 ms. With "l" at 500 it counts as a key at 100;
  // with "[C" at 99 the three bytes make one arrow key.
  const struct {
    std::deque<fake_device::sent> script;
    tune_action first;
    milliseconds at;
  } rows[] = {
      {{{milliseconds(0), "\x1b"}, {milliseconds(500), "l"}}, leave, milliseconds(100)},
      {{{milliseconds(0), "\x1b"}, {milliseconds(99), "[C"}},
       tune_action::move_low,
       milliseconds(99)},
  };
  for (const auto& row : rows) {
    fake_device device(row.script);
    terminal_input input(device);
    EXPECT_EQ(next_key(input), row.first);
    EXPECT_EQ(device.elapsed(), row.at);
  }
}

TEST(TerminalInput, AWaitUntilATimeEndsIdleAndLosesNoKey) {
  fake_device device({{milliseconds(10), "l"},
                      {milliseconds(120), "c"},
                      {milliseconds(200), "\x1b"},
                      {milliseconds(260), "[C"},
                      {milliseconds(400), "\x1b"}});
  terminal_input input(device);
  // The steps share one device and one input, so each starts at the clock and the bytes the step
  // before it left. Both `until` and `elapsed` count from the device's start, not from the step.
  const struct {
    milliseconds busy;  // the caller busy until then before it waits
    std::optional<milliseconds> until;
    tune_event::kind what;
    tune_action action;
    milliseconds elapsed;
  } steps[] = {
      // A key before the time; nothing by the time; the time passed.
      {milliseconds(0), milliseconds(50), kind_key, log_counts, milliseconds(10)},
      {milliseconds(0), milliseconds(100), idle, tune_action::none, milliseconds(100)},
      {milliseconds(0), milliseconds(100), idle, tune_action::none, milliseconds(100)},
      // A key that came while the caller was busy past its time.
      {milliseconds(150), milliseconds(130), kind_key, clipping, milliseconds(150)},
      // An Esc with its key's time not over: kept, and the start of a key.
      {milliseconds(0), milliseconds(230), idle, tune_action::none, milliseconds(230)},
      {milliseconds(0), milliseconds(1000), kind_key, tune_action::move_low, milliseconds(260)},
      {milliseconds(0), std::nullopt, kind_key, leave, milliseconds(500)},  // a lone Esc
  };
  for (const auto& step : steps) {
    // In the fourth step this puts the clock at 150, past the `until` of 130; the `c` sent at 120
    // must still be returned, not idle.
    device.busy_until(step.busy);
    std::optional<input_clock::time_point> until;
    if (step.until) until = device.after(*step.until);
    const tune_event event = input.next(until);
    EXPECT_EQ(event.what, step.what) << step.elapsed.count();
    EXPECT_EQ(event.key.action, step.action) << step.elapsed.count();
    EXPECT_EQ(device.elapsed(), step.elapsed);
  }
}

TEST(TerminalInput, HalfAReplyThenSilenceIsDroppedAndTheNextKeyKept) {
  // The half comes at 10 ms and is dropped long before 400. Were it still held, the `q` would be
  // read as its next byte; were it decoded as typed, other keys would come first.
  for (const std::string half : {"\x1b[?62;", "\x1b[6;17"}) {
    fake_device device({{milliseconds(10), half}, {milliseconds(400), "q"}});
    terminal_input input(device);
    input.asked(milliseconds(1000));
    // The message leaves out the Esc, which would disturb the terminal showing it.
    EXPECT_EQ(next_key(input), leave) << half.substr(1);
    EXPECT_EQ(device.elapsed(), milliseconds(400));
  }
}

TEST(TerminalInput, DrainReadsTheRepliesOwedAndNoMore) {
  // Key, reply and later typing come as one entry, so "xyz" stays unread only if the drain asks
  // for a single byte at a time.
  fake_device device({{milliseconds(5), "l" + device_attributes + "xyz"}});
  terminal_input input(device);
  input.asked(milliseconds(1000));
  input.drain();
  EXPECT_FALSE(input.owed());
  EXPECT_EQ(device.unread(), "xyz");
  EXPECT_TRUE(input.replies().device_attributes);
  // A drain reads the replies but does not use up the answered event, which next() returns ahead
  // of the key kept.
  EXPECT_EQ(input.next().what, answered);
  EXPECT_EQ(next_key(input), log_counts);  // typed among the replies: kept
}

TEST(TerminalInput, DrainStopsAtTheDeadline) {
  fake_device device({{milliseconds(2000), device_attributes}});
  terminal_input input(device);
  input.asked(milliseconds(1000));
  input.drain();
  EXPECT_EQ(device.elapsed(), milliseconds(1000));
  // The reply due at 2000 was neither waited for nor read.
  EXPECT_EQ(device.unread(), device_attributes);
  EXPECT_FALSE(input.answer().device_attributes);
}

TEST(TerminalInput, NothingIsOwedWithoutQueries) {
  // With no call to asked(), a drain has to return without reading or moving the clock, even with
  // a key on its way.
  fake_device device({{milliseconds(5), "l"}});
  terminal_input input(device);
  input.drain();
  EXPECT_EQ(device.unread(), "l");
  EXPECT_EQ(device.elapsed(), milliseconds(0));
}

TEST(TerminalInput, CtrlZGoesToTheDevice) {
  fake_device passes({{milliseconds(0), "\x1a"}});
  terminal_input kept(passes);
  EXPECT_EQ(next_key(kept), tune_action::suspend);

  fake_device stops({{milliseconds(0), "\x1a"}});
  // The fake's suspend() now returns true, as after a stop and a continue, so next() reports
  // resumed and no key.
  stops.pass_suspend = false;
  terminal_input suspended(stops);
  EXPECT_EQ(suspended.next().what, resumed);
  EXPECT_EQ(stops.suspends, 1);
}

TEST(TerminalInput, PendingTakesWhatHasComeWithoutWaiting) {
  fake_device device({{milliseconds(0), "l"}, {milliseconds(50), "c"}});
  terminal_input input(device);
  EXPECT_TRUE(input.pending());
  EXPECT_EQ(next_key(input), log_counts);
  // The `c` is due at 50 ms and the clock still stands at 0.
  EXPECT_FALSE(input.pending());
  EXPECT_EQ(device.elapsed(), milliseconds(0));
  EXPECT_EQ(next_key(input), clipping);
}

TEST(TerminalInput, PendingLeavesTheAnswerForNext) {
  // An empty script: only the deadline can make something pending.
  fake_device device({});
  terminal_input input(device);
  input.asked(milliseconds(1000));
  EXPECT_FALSE(input.pending());
  (void)device.wait(device.now() + milliseconds(1000), 1);  // the deadline passes
  EXPECT_TRUE(input.pending());
  // Asked twice, since pending() must not use up the answer it finds.
  EXPECT_TRUE(input.pending());
  EXPECT_EQ(input.next().what, answered);
  EXPECT_EQ(device.answers, 1);
}

TEST(TerminalInput, TheInputsEndIsALeaveKeyFromThenOn) {
  fake_device device({{milliseconds(3), ""}});
  terminal_input input(device);
  EXPECT_EQ(next_key(input), leave);
  // After the end nothing more is read: the script is empty, and a wait without a time on it would
  // fail the test.
  EXPECT_TRUE(input.pending());
  EXPECT_EQ(next_key(input), leave);
}

}  // namespace
}  // namespace rawstretch
