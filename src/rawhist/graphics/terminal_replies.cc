// SPDX-License-Identifier: MIT
#include "terminal_replies.h"

#include <algorithm>

namespace rawstretch {

std::string graphics_queries() {
  return "\x1b_Gi=" + std::to_string(kitty_query_id) +
         ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
         "\x1b[?1;1;0S"
         "\x1b[?2;1;0S"
         "\x1b[16t"
         "\x1b[14t"
         "\x1b[>0q"
         "\x1b[c";
}

namespace {

constexpr char escape = '\x1b';

// The numbers of a parameter string of digits and semicolons; nothing where
// it holds anything else. Empty parameters are left out ("62;" is 62), and
// each is held to a million.
std::optional<std::vector<int>> numbers_of(const std::string& text) {
  std::vector<int> values;
  bool digits = false;
  int value = 0;
  for (const char c : text) {
    if (c == ';') {
      if (digits) values.push_back(value);
      digits = false;
      value = 0;
    } else if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 1000000);
      digits = true;
    } else {
      return std::nullopt;
    }
  }
  if (digits) values.push_back(value);
  return values;
}

bool is_csi_parameter(std::uint8_t b) { return b >= 0x20 && b <= 0x3f; }

// Whether a CSI held (ESC [ and parameter bytes so far) may still become a
// reply: CSI ? ... (its parameters looked at as it ends), or CSI 4 ; ... t
// and CSI 6 ; ... t of digits and semicolons. Any other is a key's, handed
// on at once, so that a key split across reads is never taken for a reply
// cut off.
bool may_become_reply(const std::string& held) {
  const std::string parameters = held.substr(2);
  if (parameters.empty() || parameters[0] == '?') return true;
  if (parameters[0] != '4' && parameters[0] != '6') return false;
  if (parameters.size() > 1 && parameters[1] != ';') return false;
  return parameters.find_first_not_of("0123456789;") == std::string::npos;
}
bool is_csi_final(std::uint8_t b) { return b >= 0x40 && b <= 0x7e; }

}  // namespace

void reply_reader::add(const std::uint8_t* data, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) add_byte(data[i]);
}

void reply_reader::add(const std::string& bytes) {
  for (const char c : bytes) add_byte(static_cast<std::uint8_t>(c));
}

void reply_reader::finish() {
  if (complete()) {
    release();
  } else {
    drop_stalled();
  }
}

void reply_reader::drop_stalled() {
  if (state_ == state::escape) {
    release();
    return;
  }
  held_.clear();
  state_ = state::ground;
}

void reply_reader::drop_then(std::uint8_t byte) {
  held_.clear();
  state_ = state::ground;
  add_byte(byte);
}

std::string reply_reader::take_keys() {
  std::string keys;
  keys.swap(keys_);
  return keys;
}

void reply_reader::release() {
  keys_ += held_;
  held_.clear();
  state_ = state::ground;
}

void reply_reader::add_byte(std::uint8_t byte) {
  const char c = static_cast<char>(byte);
  // Hands on all but this byte as keys, and reads this byte afresh.
  const auto give_up = [&]() {
    held_.pop_back();
    release();
    add_byte(byte);
  };
  switch (state_) {
    case state::ground:
      if (c == escape) {
        held_ = c;
        state_ = state::escape;
      } else {
        keys_ += c;
      }
      return;
    case state::escape:
      held_ += c;
      if (c == '[') {
        state_ = state::csi;
      } else if (c == '_' || c == 'P') {
        state_ = state::string;
      } else {
        give_up();
      }
      return;
    case state::csi: {
      // After CSI '?', a byte that ends no reply breaks off a reply.
      const bool reply_only = held_.size() > 2 && held_[2] == '?';
      if (reply_only && !is_csi_parameter(byte) && c != 'c' && c != 'S') {
        drop_then(byte);
        return;
      }
      held_ += c;
      if (is_csi_final(byte)) {
        end_csi();
      } else if (!is_csi_parameter(byte)) {
        give_up();
      } else if (held_.size() > max_reply_length || !may_become_reply(held_)) {
        release();
      }
      return;
    }
    case state::string: {
      held_ += c;
      // The kitty reply is an APC starting with G, XTVERSION's a DCS with >|.
      const bool apc = held_[1] == '_';
      const std::size_t at = held_.size() - 1;
      const bool fits = (apc && (at != 2 || c == 'G')) ||
                        (!apc && (at != 2 || c == '>') && (at != 3 || c == '|'));
      if (!fits) {
        give_up();
      } else if (c == escape) {
        state_ = state::string_escape;
      } else if (held_.size() > max_reply_length) {
        release();
      }
      return;
    }
    case state::string_escape:
      held_ += c;
      if (c == '\\') {
        end_string();
      } else {
        // No ESC inside a reply but its end: what came before it was none.
        held_.resize(held_.size() - 2);
        release();
        add_byte(static_cast<std::uint8_t>(escape));
        add_byte(byte);
      }
      return;
  }
}

void reply_reader::end_csi() {
  const char final = held_.back();
  const bool private_marker = held_.size() > 3 && held_[2] == '?';
  const std::optional<std::vector<int>> numbers =
      numbers_of(held_.substr(private_marker ? 3 : 2, held_.size() - (private_marker ? 4 : 3)));
  if (!numbers || (private_marker ? final != 'c' && final != 'S' : final != 't')) {
    release();  // a key
    return;
  }
  const std::vector<int>& n = *numbers;
  if (final == 'c') {
    replies_.device_attributes = true;
    replies_.attributes = n;
    replies_.sixel = n.size() > 1 && std::find(n.begin() + 1, n.end(), 4) != n.end();
  } else if (final == 'S') {
    // Item, status (0: success), values. Some terminals answer an item they
    // lack with another item's number and a failure status.
    if (n.size() >= 3 && n[0] == 1 && n[1] == 0 && n[2] > 0) replies_.colour_registers = n[2];
    if (n.size() >= 4 && n[0] == 2 && n[1] == 0 && n[2] > 0 && n[3] > 0) {
      replies_.sixel_geometry = pixel_size{n[2], n[3]};
    }
  } else if (n.size() == 3 && n[1] > 0 && n[2] > 0) {
    // CSI 4 ; height ; width t and CSI 6 ; height ; width t.
    if (n[0] == 4) replies_.window_size = pixel_size{n[2], n[1]};
    if (n[0] == 6) replies_.cell_size = pixel_size{n[2], n[1]};
  }
  held_.clear();
  state_ = state::ground;
}

void reply_reader::end_string() {
  const std::string body = held_.substr(3, held_.size() - 5);
  if (held_[1] == '_') {
    // Keys ; message: "i=31;OK", or an error such as "i=31;EINVAL:...".
    const std::size_t semicolon = body.find(';');
    const std::string keys = body.substr(0, semicolon);
    const std::string message = semicolon == std::string::npos ? "" : body.substr(semicolon + 1);
    const std::string ours = "i=" + std::to_string(kitty_query_id);
    bool our_id = false;
    for (std::size_t at = 0; at <= keys.size();) {
      std::size_t comma = keys.find(',', at);
      if (comma == std::string::npos) comma = keys.size();
      our_id = our_id || keys.compare(at, comma - at, ours) == 0;
      at = comma + 1;
    }
    if (our_id) {
      replies_.kitty_replied = true;
      replies_.kitty_graphics = message == "OK";
    }
  } else {
    std::string version = body.substr(1);  // after the '|'
    for (char& c : version) {
      if (c < ' ' || c > '~') c = '?';
    }
    replies_.version = version;
  }
  held_.clear();
  state_ = state::ground;
}

std::size_t batch_end_watch::add(const std::uint8_t* data, std::size_t size) {
  std::size_t taken = 0;
  while (taken < size && state_ != ended_state) {
    const std::uint8_t b = data[taken++];
    int next = 0;
    if (b == 0x1b) {
      next = 1;
    } else if (state_ == 1) {
      next = b == '[' ? 2 : 0;
    } else if (state_ == 2) {
      next = b == '?' ? 3 : 0;
    } else if (state_ == 3) {
      next = b == 'c' ? ended_state : (b >= '0' && b <= '9') || b == ';' ? 3 : 0;
    }
    state_ = next;
  }
  return taken;
}

}  // namespace rawstretch
