// SPDX-License-Identifier: MIT
// What real terminals answered to graphics_queries(), recorded under Xvfb
// (tests/graphics_terminal_test.py --record prints them for the terminals
// it runs). The sizes in the replies are those of the windows recorded: the
// terminals' default windows, and the windows of the graphics tests.
#ifndef RAWSTRETCH_RECORDED_REPLIES_H
#define RAWSTRETCH_RECORDED_REPLIES_H

#include <string>

namespace rawstretch {
namespace test {
namespace recorded {

// In the terminals' default windows.
// xterm 379 -ti vt340: 1024 registers, a sixel area of 480 x 312.
inline const std::string xterm_vt340 =
    "\x1b[?1;0;1024S\x1b[?2;0;480;312S\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
// The same with numColorRegisters 256.
inline const std::string xterm_vt340_256 =
    "\x1b[?1;0;256S\x1b[?2;0;480;312S\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
// xterm 379 as a VT420, its default: no sixel.
inline const std::string xterm_vt420 =
    "\x1b[?1;3S\x1b[?2;3S\x1bP>|XTerm(379)\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
// mlterm 3.9.0, which answers the geometry query as a failure of item 1:
// cells of 10 x 19 pixels, a window of 800 x 456.
inline const std::string mlterm =
    "\x1b[?1;0;1024S\x1b[?1;3;0S\x1b[6;19;10t\x1b[4;456;800t\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
// kitty 0.26.5: cells of 9 x 18 pixels, a window of 639 x 396.
inline const std::string kitty =
    "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;396;639t\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";

// In the graphics tests' windows: xterm -ti vt340 (256 registers) at
// 100 x 46 cells, mlterm and kitty at 80 x 40.
inline const std::string xterm_vt340_256_100x46 =
    "\x1b[?1;0;256S\x1b[?2;0;600;598S\x1bP>|XTerm(379)\x1b\\\x1b[?63;1;2;4;6;9;15;16;22;28c";
inline const std::string mlterm_80x40 =
    "\x1b[?1;0;1024S\x1b[?1;3;0S\x1b[6;19;10t\x1b[4;760;800t\x1b[?63;1;2;3;4;6;7;15;18;22;29c";
inline const std::string kitty_80x40 =
    "\x1b_Gi=31;OK\x1b\\\x1b[6;18;9t\x1b[4;720;720t\x1bP>|kitty(0.26.5)\x1b\\\x1b[?62;c";

}  // namespace recorded
}  // namespace test
}  // namespace rawstretch

#endif
