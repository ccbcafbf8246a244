# SPDX-License-Identifier: MIT
"""The signals that a handler can catch and whose default action ends a
process, as the end-to-end test scripts send them to the tools, the
environment that leaves the fault signals to the tools under the
sanitizers, and the default actions restored for what a test starts."""

import os
import signal

_NAMES = ("SIGINT", "SIGTERM", "SIGHUP", "SIGQUIT", "SIGALRM", "SIGXCPU", "SIGVTALRM", "SIGPROF",
          "SIGUSR1", "SIGUSR2", "SIGPIPE", "SIGXFSZ", "SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL",
          "SIGTRAP", "SIGSYS", "SIGABRT", "SIGIO", "SIGPWR", "SIGSTKFLT", "SIGEMT", "SIGLOST")
_REAL_TIME = (range(signal.SIGRTMIN, signal.SIGRTMAX + 1) if hasattr(signal, "SIGRTMIN")
              else range(0))
STOP_SIGNALS = sorted({getattr(signal, name) for name in _NAMES if hasattr(signal, name)} |
                      set(_REAL_TIME))
# Both tools ignore these two, so that the write they stand for fails and is
# reported instead.
IGNORED = (signal.SIGPIPE, signal.SIGXFSZ)


def reaching_the_tool(emulator):
    """STOP_SIGNALS less those that a tool run under `emulator` (words of a
    command) cannot be sent: qemu's user-mode emulation keeps the first two
    real-time signals for itself, and dies by them, handing each later one
    on as the program's signal two below."""
    if not any("qemu" in word for word in emulator):
        return STOP_SIGNALS
    return [number for number in STOP_SIGNALS if number not in _REAL_TIME[:2]]


def leaving_faults_to_the_tools(env=None):
    """`env` (by default the test's own) with AddressSanitizer's handlers of
    the fault signals turned off: the tools handle a signal only where it
    has its default action, and would leave those to the sanitizer."""
    env = dict(os.environ if env is None else env)
    flags = ("handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0:"
             "handle_sigtrap=0")
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
        env[name] = ":".join(part for part in (env.get(name, ""), flags) if part)
    return env


def signal_name(number):
    """SIGTERM, or SIGRTMIN+3 for a real-time signal that has no name."""
    try:
        return signal.Signals(number).name
    except ValueError:
        return f"SIGRTMIN+{number - signal.SIGRTMIN}"


def default_actions():
    """Gives every signal its default action; for a child before it runs its
    program (Popen's preexec_fn), as a shell at a terminal starts a job,
    however the test itself was started: a shell without job control starts
    what it runs in the background with SIGINT and SIGQUIT ignored, which
    every program after keeps, and the tools leave an ignored signal
    ignored."""
    for number in signal.valid_signals() - {signal.SIGKILL, signal.SIGSTOP}:
        try:
            signal.signal(number, signal.SIG_DFL)
        except (OSError, ValueError):
            pass  # one that the C library keeps for itself
