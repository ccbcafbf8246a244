// SPDX-License-Identifier: MIT
// Watches a rectangle of an X screen and says when it changes, for the key
// latency benchmark (key_latency.py): it grabs the rectangle as fast as the
// server gives it (MIT-SHM where the server has it) and, for every grab
// that differs from the one before, prints the grab's time on the
// monotonic clock (the clock Python's time.monotonic_ns reads) and the
// bounding box of the pixels that changed:
//   ready NS                  the first grab, taken before any key is sent
//   change NS X0 Y0 X1 Y1     pixels X0..X1-1, Y0..Y1-1 changed
//   end NS GRABS              nothing changed for QUIET_MS after a change,
//                             or MAX_MS passed
// Usage: screen_watch X Y WIDTH HEIGHT QUIET_MS MAX_MS (DISPLAY from the
// environment).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

static long long now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

int main(int argc, char** argv) {
  if (argc != 7) {
    fprintf(stderr, "usage: screen_watch X Y WIDTH HEIGHT QUIET_MS MAX_MS\n");
    return 2;
  }
  const int x = atoi(argv[1]), y = atoi(argv[2]);
  const int width = atoi(argv[3]), height = atoi(argv[4]);
  const long long quiet = atoll(argv[5]) * 1000000LL, most = atoll(argv[6]) * 1000000LL;
  Display* display = XOpenDisplay(NULL);
  if (display == NULL || width <= 0 || height <= 0) {
    fprintf(stderr, "screen_watch: no display, or an empty rectangle\n");
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XShmSegmentInfo shm;
  XImage* image = NULL;
  if (XShmQueryExtension(display)) {
    image = XShmCreateImage(display, DefaultVisual(display, screen),
                            (unsigned)DefaultDepth(display, screen), ZPixmap, NULL, &shm,
                            (unsigned)width, (unsigned)height);
    shm.shmid = shmget(IPC_PRIVATE, (size_t)image->bytes_per_line * (size_t)height, IPC_CREAT | 0600);
    shm.shmaddr = shm.shmid < 0 ? (char*)-1 : shmat(shm.shmid, NULL, 0);
    if (shm.shmaddr == (char*)-1) {
      XDestroyImage(image);  // no shared memory here: plain grabs
      image = NULL;
    } else {
      image->data = shm.shmaddr;
      shm.readOnly = False;
      XShmAttach(display, &shm);
      shmctl(shm.shmid, IPC_RMID, NULL);  // gone once both sides detach
    }
  }
  unsigned char* before = NULL;
  long long grabs = 0;
  long long start = now_ns(), last_change = start;
  for (;;) {
    XImage* grab = image;
    if (image != NULL) {
      XShmGetImage(display, root, image, x, y, AllPlanes);
    } else {
      grab = XGetImage(display, root, x, y, (unsigned)width, (unsigned)height, AllPlanes, ZPixmap);
    }
    const long long t = now_ns();
    ++grabs;
    const size_t stride = (size_t)grab->bytes_per_line;
    const size_t bytes = stride * (size_t)height;
    if (before == NULL) {
      before = malloc(bytes);
      memcpy(before, grab->data, bytes);
      printf("ready %lld\n", t);
      fflush(stdout);
      start = last_change = t;
    } else if (memcmp(before, grab->data, bytes) != 0) {
      int x0 = width, y0 = height, x1 = 0, y1 = 0;
      const int pixel = grab->bits_per_pixel / 8;
      for (int r = 0; r < height; ++r) {
        const unsigned char* a = before + (size_t)r * stride;
        const unsigned char* b = (const unsigned char*)grab->data + (size_t)r * stride;
        if (memcmp(a, b, (size_t)width * (size_t)pixel) == 0) continue;
        if (r < y0) y0 = r;
        y1 = r + 1;
        for (int c = 0; c < width; ++c) {
          if (memcmp(a + c * pixel, b + c * pixel, (size_t)pixel) != 0) {
            if (c < x0) x0 = c;
            if (c + 1 > x1) x1 = c + 1;
          }
        }
      }
      memcpy(before, grab->data, bytes);
      printf("change %lld %d %d %d %d\n", t, x0, y0, x1, y1);
      fflush(stdout);
      last_change = t;
    }
    if (grab != image) XDestroyImage(grab);
    // Quiet counts from the first change: a window still starting is not
    // a screen at rest.
    if ((last_change != start && t - last_change >= quiet) || t - start >= most) break;
  }
  printf("end %lld %lld\n", now_ns(), grabs);
  free(before);
  if (image != NULL) {
    XShmDetach(display, &shm);
    XDestroyImage(image);
    shmdt(shm.shmaddr);
  }
  XCloseDisplay(display);
  return 0;
}
