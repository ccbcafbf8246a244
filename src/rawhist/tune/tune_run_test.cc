// SPDX-License-Identifier: MIT
#include "tune_run.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "coarse_picture.h"
#include "failure.h"
#include "graphics_test_support.h"
#include "kitty_image.h"

namespace rawstretch {
namespace {

using std::chrono::milliseconds;
using test::decode_base64;
using test::decode_png;
using test::decoded_png;
using test::kitty_command;
using test::kitty_commands;
using test::noise;

// A terminal on a clock of its own: the input it gives, each at a time from
// the start, and a cost in time for every frame drawn. A wait moves the
// clock on to the next input or to the wait's end.
class fake_terminal final : public tune_io {
 public:
  struct input {
    milliseconds at;
    tune_event event;
    terminal_size size{0, 0};  // for resized: the new size
  };
  struct frame {
    milliseconds at;    // when it began to go out
    std::string bytes;  // what was written
    bool queued;        // input had come that the frame does not show
  };

  fake_terminal(terminal_size size, std::deque<input> script, milliseconds frame_cost)
      : size_(size), script_(std::move(script)), frame_cost_(frame_cost) {}

  void start() override { ++starts; }
  bool escapes() const override { return true; }
  terminal_size size() const override { return size_; }
  pixel_size pixels() const override { return {size_.columns * 10, size_.rows * 20}; }
  bool can_ask() const override { return false; }
  void ask(const std::string&, milliseconds) override { ADD_FAILURE() << "asked"; }
  const terminal_replies& replies() const override { return replies_; }
  void on_leave(const std::string& bytes) override { leave_bytes = bytes; }

  void draw(const std::string& bytes) override {
    EXPECT_EQ(starts, 1) << "drawn before start()";
    frames.push_back({elapsed(), bytes, arrived()});
    now_ += frame_cost_;
  }

  // Input that came while a frame went out is returned even where
  // `until` has passed, as terminal_input does.
  tune_event next(std::optional<input_clock::time_point> until) override {
    if (script_.empty() || (until && start_ + script_.front().at > std::max(*until, now_))) {
      if (!until) {
        ADD_FAILURE() << "waits for ever on a terminal that sends nothing more";
        return {tune_event::kind::key, {tune_action::leave, 0}};
      }
      now_ = std::max(now_, *until);
      return {tune_event::kind::idle, {}};
    }
    const input in = script_.front();
    script_.pop_front();
    now_ = std::max(now_, start_ + in.at);
    if (in.event.what == tune_event::kind::resized) size_ = in.size;
    return in.event;
  }

  bool pending() override { return arrived(); }
  input_clock::time_point now() override { return now_; }
  void finish() override { ++finishes; }

  milliseconds elapsed() const { return std::chrono::duration_cast<milliseconds>(now_ - start_); }

  int starts = 0;
  int finishes = 0;
  std::string leave_bytes;
  std::vector<frame> frames;

 private:
  bool arrived() const { return !script_.empty() && start_ + script_.front().at <= now_; }

  terminal_size size_;
  std::deque<input> script_;
  milliseconds frame_cost_;
  terminal_replies replies_;
  input_clock::time_point start_ = input_clock::time_point(std::chrono::hours(1));
  input_clock::time_point now_ = start_;
};

// The kitty ids --tune shows its image under, in turn.
constexpr std::uint32_t tune_image_ids[2] = {0x72480001, 0x72480002};

fake_terminal::input key_at(int ms, tune_action action, int step = 0) {
  return {milliseconds(ms), {tune_event::kind::key, {action, step}}};
}

// 800 x 500 pixels of noise (reduced on the fake's screen), or as large as
// given, held, counted and in cell histograms.
struct noise_image {
  grey_picture picture;
  std::optional<held_image> held;
  level_counts counts;
  cell_histograms cells;
  explicit noise_image(std::size_t width = 800, std::size_t height = 500)
      : picture(noise(width, height, 7, false)),
        held(held_image(picture)),
        cells(width, height, 80, 40) {
    count_levels(picture.levels.data(), picture.levels.size(), counts);
    cells.add(picture.levels.data(), picture.levels.size());
  }
};

tune_setup setup_for(graphics_request graphics) {
  tune_setup setup;
  setup.start = {0, 255};
  setup.suggested = {10, 245};
  setup.mode = colour_mode::truecolor;
  setup.graphics = graphics;
  return setup;
}

// The picture `bytes` send: the image's kitty commands (not the
// histogram's), or the first iTerm2 image (the picture is sent before the
// histogram); its pixels as the PNG holds them; none where the frame sends
// no picture.
struct sent_picture {
  std::size_t width = 0;
  std::size_t height = 0;
  std::size_t channels = 0;
  std::vector<std::uint8_t> pixels;
};

std::optional<sent_picture> picture_in(const std::string& bytes) {
  const std::string iterm = "\x1b]1337;File=";
  if (const std::size_t at = bytes.find(iterm); at != std::string::npos) {
    const std::size_t from = bytes.find(':', at) + 1;
    const decoded_png png =
        decode_png(decode_base64(bytes.substr(from, bytes.find('\a', from) - from)));
    return sent_picture{png.width, png.height, png.channels, png.pixels};
  }
  std::string commands;
  for (std::size_t at = bytes.find("\x1b_G"); at != std::string::npos;
       at = bytes.find("\x1b_G", at)) {
    const std::size_t end = bytes.find("\x1b\\", at);
    if (end == std::string::npos) break;
    commands += bytes.substr(at, end + 2 - at);
    at = end + 2;
  }
  std::string payload;
  bool ours = false;
  for (const kitty_command& c : kitty_commands(commands)) {
    const auto a = c.keys.find("a");
    if (a != c.keys.end()) {
      if (a->second != "T") continue;
      const std::string id = c.keys.at("i");
      ours = id == std::to_string(tune_image_ids[0]) || id == std::to_string(tune_image_ids[1]);
    }
    if (ours) payload += c.payload;
  }
  if (payload.empty()) return std::nullopt;
  const decoded_png png = decode_png(decode_base64(payload));
  return sent_picture{png.width, png.height, png.channels, png.pixels};
}

// Whether every `block` x `block` block of `p` is of one colour.
bool in_blocks(const sent_picture& p, std::size_t block) {
  for (std::size_t y = 0; y < p.height; ++y) {
    for (std::size_t x = 0; x < p.width; ++x) {
      for (std::size_t c = 0; c < p.channels; ++c) {
        const std::size_t from = ((y / block * block) * p.width + x / block * block) * p.channels;
        if (p.pixels[(y * p.width + x) * p.channels + c] != p.pixels[from + c]) return false;
      }
    }
  }
  return true;
}

TEST(TuneRun, KeysToFramesAndEveryWayOut) {
  const struct {
    const char* name;
    std::deque<fake_terminal::input> script;
    graphics_request graphics;
    bool leaves;
    stretch_bounds chosen;
    std::size_t frames;
  } cases[] = {
      {"accepted at once",
       {key_at(100, tune_action::accept)},
       graphics_request::blocks,
       false,
       {0, 255},
       1},
      {"bounds moved, then accepted",
       {key_at(100, tune_action::move_low, 10), key_at(200, tune_action::move_high, -1),
        key_at(300, tune_action::accept)},
       graphics_request::kitty,
       false,
       {10, 254},
       3},
      {"a key that changes nothing draws nothing",
       {key_at(100, tune_action::none), key_at(200, tune_action::suggested),
        key_at(300, tune_action::accept)},
       graphics_request::kitty,
       false,
       {10, 245},
       2},
      // Input came while a frame went out, then a pause: the next key's
      // frame in full at once.
      {"a key long after input that came during a frame",
       {key_at(100, tune_action::move_low, 1), key_at(105, tune_action::none),
        key_at(1000, tune_action::move_low, 1), key_at(2000, tune_action::accept)},
       graphics_request::iterm,
       false,
       {2, 255},
       3},
      {"left after a move",
       {key_at(100, tune_action::move_low, 1), key_at(200, tune_action::leave)},
       graphics_request::kitty,
       true,
       {0, 0},
       2},
      {"left in half blocks",
       {key_at(100, tune_action::leave)},
       graphics_request::blocks,
       true,
       {0, 0},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const noise_image image;
    fake_terminal terminal({60, 24}, c.script, milliseconds(10));
    std::optional<stretch_bounds> chosen;
    bool left = false;
    try {
      chosen = run_tune(terminal, image.cells, image.held, image.counts, setup_for(c.graphics));
    } catch (const failure& f) {
      EXPECT_TRUE(f.is_silent());
      EXPECT_EQ(f.status(), exit_no_choice);
      left = true;
    }
    EXPECT_EQ(left, c.leaves);
    if (!c.leaves) {
      ASSERT_TRUE(chosen);
      EXPECT_EQ(chosen->low, c.chosen.low);
      EXPECT_EQ(chosen->high, c.chosen.high);
    }
    // The terminal is put back once, whichever way the view ends.
    EXPECT_EQ(terminal.finishes, 1);
    EXPECT_EQ(terminal.frames.size(), c.frames);
    if (c.graphics == graphics_request::kitty) {
      // Every way out takes the pictures away.
      EXPECT_NE(terminal.leave_bytes.find(kitty_delete(tune_image_ids[0])), std::string::npos);
      EXPECT_NE(terminal.leave_bytes.find(kitty_delete(tune_image_ids[1])), std::string::npos);
      EXPECT_TRUE(picture_in(terminal.frames.front().bytes));
    }
  }
}

TEST(TuneRun, InputThatHasComeIsActedOnBeforeOneFrame) {
  // Twenty keys come while the first frame goes out: one frame after them,
  // in full, with the bounds of the last.
  std::deque<fake_terminal::input> script;
  for (int i = 0; i < 20; ++i) script.push_back(key_at(1 + i, tune_action::move_low, 1));
  script.push_back(key_at(1000, tune_action::accept));
  const noise_image image;
  fake_terminal terminal({60, 24}, script, milliseconds(100));
  const stretch_bounds chosen =
      run_tune(terminal, image.cells, image.held, image.counts, setup_for(graphics_request::kitty));
  EXPECT_EQ(chosen.low, 20);
  ASSERT_EQ(terminal.frames.size(), 2u);
  EXPECT_EQ(terminal.frames[1].at, milliseconds(100));
  EXPECT_FALSE(terminal.frames[1].queued);
  const std::optional<sent_picture> p = picture_in(terminal.frames[1].bytes);
  ASSERT_TRUE(p);
  EXPECT_FALSE(in_blocks(*p, coarse_block));
}

// The picture a calm run (one key a second) ends on for the same keys.
sent_picture calm_picture(const std::vector<tune_key>& keys) {
  std::deque<fake_terminal::input> script;
  int at = 0;
  for (const tune_key& k : keys) script.push_back(key_at(at += 1000, k.action, k.step));
  script.push_back(key_at(at + 1000, tune_action::accept));
  const noise_image image;
  fake_terminal terminal({60, 24}, script, milliseconds(100));
  (void)run_tune(terminal, image.cells, image.held, image.counts,
                 setup_for(graphics_request::iterm));
  for (auto f = terminal.frames.rbegin(); f != terminal.frames.rend(); ++f) {
    if (const std::optional<sent_picture> p = picture_in(f->bytes)) return *p;
  }
  ADD_FAILURE() << "no picture";
  return {};
}

TEST(TuneRun, KeysFasterThanFramesDrawCoarseThenInFullOncePaused) {
  // A held key: 30 a second for a second, against frames that take 100 ms.
  // Frames longer and shorter than the pause.
  const struct {
    const char* name;
    std::vector<tune_key> keys;
    milliseconds cost;
  } cases[] = {
      {"the low bound held up", std::vector<tune_key>(30, {tune_action::move_low, 1}),
       milliseconds(100)},
      {"the overlay on, then the high bound held down",
       [] {
         std::vector<tune_key> keys{{tune_action::clipping, 0}};
         keys.insert(keys.end(), 29, {tune_action::move_high, -1});
         return keys;
       }(),
       milliseconds(40)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<fake_terminal::input> script;
    const int first = 1000;
    const int gap = 33;
    int last = first;
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      last = first + gap * static_cast<int>(i);
      script.push_back(key_at(last, c.keys[i].action, c.keys[i].step));
    }
    script.push_back(key_at(5000, tune_action::accept));
    const noise_image image;
    const milliseconds cost = c.cost;
    fake_terminal terminal({60, 24}, script, cost);
    (void)run_tune(terminal, image.cells, image.held, image.counts,
                   setup_for(graphics_request::iterm));

    // The first picture, each key's frame, the full one at the end.
    const std::vector<fake_terminal::frame>& frames = terminal.frames;
    ASSERT_GE(frames.size(), 5u);
    std::vector<sent_picture> pictures;
    for (const fake_terminal::frame& f : frames) {
      // The view never draws over input it has not read: no queue.
      EXPECT_FALSE(f.queued) << "at " << f.at.count();
      const std::optional<sent_picture> p = picture_in(f.bytes);
      ASSERT_TRUE(p) << "at " << f.at.count();
      pictures.push_back(*p);
    }
    // The key's first frame in full; those drawn while keys kept coming
    // through it coarse, and each after all the keys come by then.
    EXPECT_EQ(frames[1].at, milliseconds(first));
    EXPECT_FALSE(in_blocks(pictures[1], coarse_block));
    for (std::size_t i = 2; i + 1 < frames.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_LE(frames[i].at.count(), last + cost.count());
      EXPECT_TRUE(in_blocks(pictures[i], coarse_block));
      EXPECT_LT(frames[i].bytes.size(), frames.back().bytes.size());
      EXPECT_FALSE(std::equal(pictures[i].pixels.begin(), pictures[i].pixels.end(),
                              pictures[i - 1].pixels.begin(), pictures[i - 1].pixels.end()))
          << "the picture stands still";
    }
    // The input stopped: the picture in full, as a calm run leaves it, a
    // pause after the last key was read or once its frame has gone out,
    // whichever is later (the key came while a frame went out).
    EXPECT_EQ(frames.back().at - frames[frames.size() - 2].at, std::max(cost, input_pause));
    EXPECT_LE(frames.back().at.count(), last + 2 * std::max(cost, input_pause).count());
    const sent_picture calm = calm_picture(c.keys);
    EXPECT_EQ(pictures.back().width, calm.width);
    EXPECT_EQ(pictures.back().height, calm.height);
    EXPECT_TRUE(pictures.back().pixels == calm.pixels);
    EXPECT_FALSE(in_blocks(pictures.back(), coarse_block));
  }
}

TEST(TuneRun, AKeyDuringTheFullPictureAfterAPauseIsDrawnCoarse) {
  // A held key let go at 1957 ms: its coarse frame from 2000 to 2100, the
  // full one from 2100 (a pause after the key was read) to 2200; a key at
  // 2150 comes during it, so its frame is coarse again, then full.
  std::deque<fake_terminal::input> script;
  for (int i = 0; i < 30; ++i) script.push_back(key_at(1000 + 33 * i, tune_action::move_low, 1));
  script.push_back(key_at(2150, tune_action::move_low, 1));
  script.push_back(key_at(5000, tune_action::accept));
  const noise_image image;
  fake_terminal terminal({60, 24}, script, milliseconds(100));
  (void)run_tune(terminal, image.cells, image.held, image.counts,
                 setup_for(graphics_request::iterm));
  const std::vector<fake_terminal::frame>& frames = terminal.frames;
  ASSERT_GE(frames.size(), 4u);
  const std::size_t n = frames.size();
  const struct {
    std::size_t from_end;
    milliseconds at;
    bool coarse;
  } expected[] = {{4, milliseconds(2000), true},
                  {3, milliseconds(2100), false},
                  {2, milliseconds(2200), true},
                  {1, milliseconds(2300), false}};
  for (const auto& e : expected) {
    const fake_terminal::frame& f = frames[n - e.from_end];
    EXPECT_EQ(f.at, e.at);
    const std::optional<sent_picture> p = picture_in(f.bytes);
    ASSERT_TRUE(p) << e.at.count();
    EXPECT_EQ(in_blocks(*p, coarse_block), e.coarse) << e.at.count();
  }
}

TEST(TuneRun, KittyAndEnlargedPicturesStayFullWhileKeysComeFast) {
  const struct {
    const char* name;
    graphics_request graphics;
    std::size_t width, height;
  } cases[] = {{"kitty", graphics_request::kitty, 800, 500},
               {"iTerm2, enlarged", graphics_request::iterm, 200, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::deque<fake_terminal::input> script;
    for (int i = 0; i < 30; ++i) {
      script.push_back(key_at(1000 + 33 * i, tune_action::move_low, 1));
    }
    script.push_back(key_at(5000, tune_action::accept));
    const noise_image image(c.width, c.height);
    fake_terminal terminal({60, 24}, script, milliseconds(100));
    (void)run_tune(terminal, image.cells, image.held, image.counts, setup_for(c.graphics));
    ASSERT_GE(terminal.frames.size(), 5u);
    for (const fake_terminal::frame& f : terminal.frames) {
      EXPECT_FALSE(f.queued) << f.at.count();
      const std::optional<sent_picture> p = picture_in(f.bytes);
      ASSERT_TRUE(p) << f.at.count();
      EXPECT_FALSE(in_blocks(*p, coarse_block)) << f.at.count();
    }
  }
}

TEST(TuneRun, ANewSizeDrawsTheViewAnewOnAClearedScreen) {
  const noise_image image;
  fake_terminal::input resize{milliseconds(200), {tune_event::kind::resized, {}}, {40, 16}};
  fake_terminal terminal(
      {60, 24}, {key_at(100, tune_action::move_low, 1), resize, key_at(300, tune_action::accept)},
      milliseconds(10));
  (void)run_tune(terminal, image.cells, image.held, image.counts,
                 setup_for(graphics_request::kitty));
  ASSERT_EQ(terminal.frames.size(), 3u);
  const std::string& before = terminal.frames[1].bytes;
  const std::string& after = terminal.frames[2].bytes;
  EXPECT_EQ(before.find("\x1b[2J"), std::string::npos);
  // The picture shown taken away, the screen cleared, a picture sent again
  // within the new size's pixels.
  const std::size_t cleared = after.find("\x1b[H\x1b[2J");
  ASSERT_NE(cleared, std::string::npos);
  EXPECT_LT(after.find("\x1b_Ga=d"), cleared);
  const std::optional<sent_picture> p = picture_in(after);
  const std::optional<sent_picture> old = picture_in(before);
  ASSERT_TRUE(p && old);
  EXPECT_LE(p->width, 400u);
  EXPECT_LE(p->height, 320u);
  EXPECT_LT(p->width * p->height, old->width * old->height);
}

}  // namespace
}  // namespace rawstretch
