# SPDX-License-Identifier: MIT
"""A model of the screen of an xterm, fed with what a program writes to its
terminal, for tests that compare what a person would see."""
import codecs
import re


class Screen:
    """Enough of an xterm to show what the tools draw: printing with the
    wrap at the right margin (the cursor waits in the last column), line
    feeds, cursor positioning, erasing, and the alternate screen; strings
    (DCS, APC, OSC) are passed over. The main
    screen keeps every line (no scrolling off), so it holds the whole
    transcript; colours and modes are ignored."""

    def __init__(self, columns, rows):
        self.columns, self.rows = columns, rows
        self.main = [[]]
        self.alternate = None
        self.row = self.column = 0
        self.wrap_pending = False
        self.saved = (0, 0)
        self.pending = ""
        self.decoder = codecs.getincrementaldecoder("utf-8")(errors="replace")

    @property
    def grid(self):
        return self.alternate if self.alternate is not None else self.main

    def _top(self):
        return 0 if self.alternate is not None else max(0, len(self.main) - self.rows)

    def _line(self):
        grid = self.grid
        while len(grid) <= self.row:
            grid.append([])
        line = grid[self.row]
        while len(line) < self.column:
            line.append(" ")
        return line

    def _line_feed(self):
        self.row += 1
        if self.alternate is not None and self.row >= self.rows:
            del self.alternate[0]
            self.alternate.append([])
            self.row = self.rows - 1
        self._line()

    def _put(self, char):
        if self.wrap_pending:
            self.column = 0
            self._line_feed()
            self.wrap_pending = False
        line = self._line()
        if self.column < len(line):
            line[self.column] = char
        else:
            line.append(char)
        if self.column == self.columns - 1:
            self.wrap_pending = True
        else:
            self.column += 1

    def _erase_line(self, mode):
        line = self._line()
        if mode == 0:
            del line[self.column:]
        elif mode == 1:
            line[:self.column + 1] = [" "] * min(len(line), self.column + 1)
        else:
            line.clear()

    def _csi(self, private, params, final):
        numbers = [int(p) if p.isdigit() else 0 for p in params.split(";")] if params else []

        def number(i, default):
            return numbers[i] if len(numbers) > i and numbers[i] > 0 else default

        if private == "?":
            if "1049" in params.split(";") and final in "hl":
                if final == "h" and self.alternate is None:
                    self.saved = (self.row, self.column)
                    self.alternate = [[] for _ in range(self.rows)]
                elif final == "l" and self.alternate is not None:
                    self.alternate = None
                    self.row, self.column = self.saved
            return
        self.wrap_pending = False
        if final in "Hf":
            self.row = self._top() + min(number(0, 1), self.rows) - 1
            self.column = min(number(1, 1), self.columns) - 1
        elif final == "K":
            self._erase_line(number(0, 0))
        elif final == "J":
            mode = number(0, 0)
            grid = self.grid
            if mode == 0:
                self._erase_line(0)
                del grid[self.row + 1:]
            else:
                for line in grid[self._top():]:
                    line.clear()
            if self.alternate is not None:
                while len(self.alternate) < self.rows:
                    self.alternate.append([])
        elif final == "A":
            self.row = max(self._top(), self.row - number(0, 1))
        elif final == "B":
            self.row += number(0, 1)
        elif final == "C":
            self.column = min(self.columns - 1, self.column + number(0, 1))
        elif final == "D":
            self.column = max(0, self.column - number(0, 1))
        elif final == "G":
            self.column = min(number(0, 1), self.columns) - 1
        # m (colours) and anything else: no change to the text

    def feed(self, data):
        self.pending += self.decoder.decode(data)
        text, i = self.pending, 0
        while i < len(text):
            c = text[i]
            if c == "\x1b":
                csi = re.match(r"\x1b\[([?>=]?)([0-9;:]*)[ -/]*([@-~])", text[i:])
                osc = re.match(r"\x1b\][^\x07\x1b]*(\x07|\x1b\\)", text[i:])
                # DCS, APC, PM and SOS strings (sixel, kitty's graphics, the
                # queries of the terminal's graphics) show nothing.
                string = re.match(r"\x1b[P_^X][^\x1b]*\x1b\\", text[i:])
                if csi:
                    self._csi(csi.group(1), csi.group(2), csi.group(3))
                    i += csi.end()
                elif osc:
                    i += osc.end()
                elif string:
                    i += string.end()
                elif i + 1 == len(text) or (
                        re.match(r"\x1b(\[[?>=]?[0-9;:]*[ -/]*|\][^\x07\x1b]*\x1b?|[P_^X][^\x1b]*\x1b?)$",
                                 text[i:])):
                    break  # the rest of the sequence is still to come
                else:  # two-byte sequences; anything malformed is dropped with them
                    if text[i + 1] == "7":
                        self.saved = (self.row, self.column)
                    elif text[i + 1] == "8":
                        self.row, self.column = self.saved
                    i += 2
                continue
            if c == "\r":
                self.column = 0
                self.wrap_pending = False
            elif c == "\n":
                self._line_feed()
                self.wrap_pending = False
            elif c == "\b":
                self.column = max(0, self.column - 1)
                self.wrap_pending = False
            elif c == "\t":
                self.column = min(self.columns - 1, (self.column // 8 + 1) * 8)
            elif c >= " ":
                self._put(c)
            i += 1
        self.pending = text[i:]

    def text(self):
        """The main screen's text, up to the cursor, as it stands."""
        lines = ["".join(line) for line in self.main[:self.row + 1]] if self.alternate is None \
            else ["".join(line) for line in self.main]
        return "\n".join(lines)

    @staticmethod
    def _lines(grid):
        lines = ["".join(line).rstrip() for line in grid]
        while lines and not lines[-1]:
            lines.pop()
        return lines

    def main_lines(self):
        return self._lines(self.main)

    def alternate_lines(self):
        return self._lines(self.alternate or [])
