# SPDX-License-Identifier: MIT
"""What the test scripts share, one job to a module:

- stretch: the levels rawstretch writes, worked out from the formula;
- pty_terminal: a pseudo-terminal of a given size, made the controlling
  terminal of what a test starts;
- x_display: Xvfb on a display number of its own, the real terminals
  started on it, their windows, and waits with a deadline;
- screenshots: the screen read back, a picture found in it pixel for
  pixel, and the pictures the terminals are meant to show.

The scripts in tests/ import it as `harness` (their folder is the first
on the module path); those in bench/ put tests/ on the path first."""
