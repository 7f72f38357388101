/* What the screen shows in a few boxes, read straight from the X server of $DISPLAY, for the
 * desktop journeys. One program run answers every box of a look, so that a journey can look as
 * often as a person would without starting an image converter each time (which grabs the whole
 * screen for every box).
 *
 *   journey_look sum X Y W H [X Y W H ...]   a checksum of each box's pixels, one a line
 *   journey_look pixel X Y                    "r g b" (0-255) of one point
 *   journey_look darkest X Y W H              the darkest point's grey, 0-100 (100: all white)
 *   journey_look windows PID                  the shown windows of process PID, "id x y w h title" a
 *                                             line (the client area on the screen)
 *   journey_look find PID TITLE MINW MAXW SECONDS [NOT-ID]
 *                                             waits, looking five times a second, for a shown window
 *                                             of PID titled TITLE, MINW to MAXW wide, other than
 *                                             NOT-ID, that holds still from one look to the next
 *                                             (SECONDS 0: one look, the window as it is); prints
 *                                             "id x y w h". Exit status 1 when none came in time.
 *   journey_look gone PID TITLE MINW MAXW SECONDS [NOT-ID]
 *                                             waits the same way until no such window is shown;
 *                                             exit status 1 when one still was when time was up.
 *   journey_look shot FILE                    the whole screen into FILE as a binary PPM: no
 *                                             compression, so a step's picture costs a copy of the
 *                                             screen and no more (written beside, then renamed)
 *
 * Boxes are in screen pixels and must lie on the screen. Exit status 2 on a bad call, 1 when the
 * screen cannot be read. */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static int number(const char *text, long *out) {
  char *end;
  *out = strtol(text, &end, 10);
  return *text != '\0' && *end == '\0';
}

/* Reads the box into rgb (3 bytes a pixel, rows in order); 0 when the box is off the screen. */
static int grab(Display *display, long x, long y, long w, long h, unsigned char *rgb) {
  Window root = DefaultRootWindow(display);
  if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > DisplayWidth(display, DefaultScreen(display)) ||
      y + h > DisplayHeight(display, DefaultScreen(display)))
    return 0;
  XImage *image = XGetImage(display, root, (int)x, (int)y, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
  if (!image) return 0;
  for (long row = 0; row < h; ++row)
    for (long col = 0; col < w; ++col) {
      unsigned long p = XGetPixel(image, (int)col, (int)row);
      unsigned char *out = rgb + 3 * (row * w + col);
      out[0] = (unsigned char)((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
      out[1] = (unsigned char)((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
      out[2] = (unsigned char)((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
    }
  XDestroyImage(image);
  return 1;
}

static int usage(void) {
  fprintf(stderr, "usage: journey_look sum X Y W H [X Y W H ...] | pixel X Y | darkest X Y W H | windows PID |\n"
                  "       find|gone PID TITLE MINW MAXW SECONDS [NOT-ID] | shot FILE\n");
  return 2;
}

/* A window may go while we look at it: its errors are no reason to stop. */
static int ignore_errors(Display *display, XErrorEvent *event) {
  (void)display;
  (void)event;
  return 0;
}

/* The window's title as a person reads it (its UTF-8 name, else its plain name) into title. */
static void get_title(Display *display, Window w, char *title, size_t size) {
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False), utf8 = XInternAtom(display, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  title[0] = '\0';
  if (XGetWindowProperty(display, w, net_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && count > 0) {
    snprintf(title, size, "%s", (char *)data);
  } else {
    char *name = NULL;
    if (XFetchName(display, w, &name) && name) {
      snprintf(title, size, "%s", name);
      XFree(name);
    }
  }
  if (data) XFree(data);
}

/* What a look asks for: the windows of pid, every one printed, or the first that matches kept. */
struct look {
  unsigned long pid;
  Atom pid_atom;
  const char *title; /* NULL: print every window */
  long min_width, max_width;
  unsigned long not_id;
  int found;
  long line[5]; /* id x y w h of the first match */
};

/* Looks at one window: when it is shown and its _NET_WM_PID is the look's, prints it or keeps it
 * as the look asks. */
static void look_at(Display *display, Window root, Window c, struct look *look) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int ours = XGetWindowProperty(display, c, look->pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                &data) == Success &&
             data && count == 1 && format == 32 && *(unsigned long *)data == look->pid;
  if (data) XFree(data);
  XWindowAttributes a;
  if (!ours || !XGetWindowAttributes(display, c, &a) || a.map_state != IsViewable) return;
  int x, y;
  Window child;
  char title[1024];
  if (!XTranslateCoordinates(display, c, root, 0, 0, &x, &y, &child)) return;
  get_title(display, c, title, sizeof title);
  if (!look->title) {
    printf("%lu %d %d %d %d %s\n", (unsigned long)c, x, y, a.width, a.height, title);
  } else if (!look->found && strcmp(title, look->title) == 0 && (unsigned long)c != look->not_id &&
             a.width >= look->min_width && a.width <= look->max_width) {
    look->found = 1;
    long line[5] = {(long)c, x, y, a.width, a.height};
    memcpy(look->line, line, sizeof line);
  }
}

/* The child of root that holds w (w itself when it is one); None when w is gone. */
static Window top_level_of(Display *display, Window root, Window w) {
  for (;;) {
    Window r, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(display, w, &r, &parent, &children, &n)) return None;
    if (children) XFree(children);
    if (parent == root || parent == None) return w;
    w = parent;
  }
}

/* Every window of the whole tree under w, in the tree's order: for a window manager that keeps no
 * list of the windows it manages. */
static void look_through_tree(Display *display, Window root, Window w, struct look *look) {
  Window r, parent, *children = NULL;
  unsigned int n = 0;
  if (!XQueryTree(display, w, &r, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    look_at(display, root, children[i], look);
    XWindowAttributes a;
    if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable)
      look_through_tree(display, root, children[i], look);
  }
  if (children) XFree(children);
}

/* Every shown window of the look's process, front to back as the screen stacks them: the
 * top-level windows (the children of the root: windows the window manager leaves alone, such as
 * menus, or every window under one that does not reparent) and the windows the window manager
 * manages (its _NET_CLIENT_LIST), each after the frame it put it in. The windows inside those (a
 * frame's decorations, a program's own child windows) are not looked at: a program's windows are
 * the ones it gives to the window manager. Without that list, the whole tree. */
static void list_windows(Display *display, Window root, struct look *look) {
  Atom list_atom = XInternAtom(display, "_NET_CLIENT_LIST", False);
  Atom type;
  int format;
  unsigned long count = 0, after;
  unsigned char *data = NULL;
  if (XGetWindowProperty(display, root, list_atom, 0, 4096, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) != Success ||
      !data || format != 32) {
    if (data) XFree(data);
    look_through_tree(display, root, root, look);
    return;
  }
  Window *clients = (Window *)data;
  Window *holders = calloc(count ? count : 1, sizeof(Window));
  for (unsigned long k = 0; holders && k < count; ++k) holders[k] = top_level_of(display, root, clients[k]);
  Window r, parent, *children = NULL;
  unsigned int n = 0;
  if (holders && XQueryTree(display, root, &r, &parent, &children, &n)) {
    for (unsigned int i = 0; i < n; ++i) {
      look_at(display, root, children[i], look);
      for (unsigned long k = 0; k < count; ++k)
        if (holders[k] == children[i] && clients[k] != children[i]) look_at(display, root, clients[k], look);
    }
  }
  if (children) XFree(children);
  free(holders);
  XFree(data);
}

/* The whole screen into path as a binary PPM, written to a file beside it and renamed, so that a
 * picture is either whole or not there. */
static int shot(Display *display, const char *path) {
  long w = DisplayWidth(display, DefaultScreen(display)), h = DisplayHeight(display, DefaultScreen(display));
  unsigned char *rgb = malloc((size_t)(w * h * 3));
  size_t length = strlen(path) + 5;
  char *partial = malloc(length);
  int ok = rgb && partial && grab(display, 0, 0, w, h, rgb);
  if (ok) {
    snprintf(partial, length, "%s.new", path);
    FILE *out = fopen(partial, "wb");
    ok = out && fprintf(out, "P6\n%ld %ld\n255\n", w, h) > 0 && fwrite(rgb, 3, (size_t)(w * h), out) == (size_t)(w * h);
    if (out && fclose(out) != 0) ok = 0;
    if (ok) ok = rename(partial, path) == 0;
    if (!ok) remove(partial);
  }
  if (!ok) fprintf(stderr, "journey_look: cannot write the screen to %s\n", path);
  free(partial);
  free(rgb);
  return ok ? 0 : 1;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* find|gone PID TITLE MINW MAXW SECONDS [NOT-ID]: one process for a whole wait, looking five
 * times a second on one connection, where a look a process costs more than the look. */
static int wait_for(int argc, char **argv) {
  long pid, min_width, max_width, seconds, not_id = 0;
  if ((argc != 7 && argc != 8) || !number(argv[2], &pid) || pid <= 0 || !number(argv[4], &min_width) ||
      !number(argv[5], &max_width) || !number(argv[6], &seconds) || seconds < 0 ||
      (argc == 8 && argv[7][0] != '\0' && !number(argv[7], &not_id)))
    return usage();
  int find = strcmp(argv[1], "find") == 0;
  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "journey_look: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  double deadline = now() + (double)seconds;
  long settled[5] = {0};
  int was_found = 0, status = 1;
  for (;;) {
    struct look look = {(unsigned long)pid, pid_atom, argv[3], min_width, max_width, (unsigned long)not_id, 0, {0}};
    list_windows(display, DefaultRootWindow(display), &look);
    if (!find && !look.found) {
      status = 0;
      break;
    }
    /* Settled: the same window at the same place a moment later. A window manager may still be
     * placing a newly mapped window, and a click on it then can miss. */
    if (find && look.found && (seconds == 0 || (was_found && memcmp(look.line, settled, sizeof settled) == 0))) {
      printf("%ld %ld %ld %ld %ld\n", look.line[0], look.line[1], look.line[2], look.line[3], look.line[4]);
      status = 0;
      break;
    }
    was_found = look.found;
    memcpy(settled, look.line, sizeof settled);
    if (now() >= deadline) break;
    struct timespec pause = {0, 200 * 1000 * 1000};
    nanosleep(&pause, NULL);
  }
  XCloseDisplay(display);
  return status;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  const char *what = argv[1];
  int boxes_from = 2, per_box = 4;
  if (strcmp(what, "shot") == 0) {
    if (argc != 3) return usage();
    Display *display = XOpenDisplay(NULL);
    if (!display) {
      fprintf(stderr, "journey_look: cannot open the display\n");
      return 1;
    }
    int status = shot(display, argv[2]);
    XCloseDisplay(display);
    return status;
  }
  if (strcmp(what, "windows") == 0) {
    long pid;
    if (argc != 3 || !number(argv[2], &pid) || pid <= 0) return usage();
    Display *display = XOpenDisplay(NULL);
    if (!display) {
      fprintf(stderr, "journey_look: cannot open the display\n");
      return 1;
    }
    XSetErrorHandler(ignore_errors);
    struct look look = {(unsigned long)pid, XInternAtom(display, "_NET_WM_PID", False), NULL, 0, 0, 0, 0, {0}};
    list_windows(display, DefaultRootWindow(display), &look);
    XCloseDisplay(display);
    return 0;
  }
  if (strcmp(what, "find") == 0 || strcmp(what, "gone") == 0) return wait_for(argc, argv);
  if (strcmp(what, "pixel") == 0) {
    if (argc != 4) return usage();
    per_box = 2;
  } else if (strcmp(what, "darkest") == 0) {
    if (argc != 6) return usage();
  } else if (strcmp(what, "sum") != 0 || argc < 6 || (argc - 2) % 4 != 0) {
    return usage();
  }
  long v[4] = {0, 0, 1, 1};
  for (int i = boxes_from; i < argc; ++i)
    if (!number(argv[i], &v[0])) return usage();

  Display *display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "journey_look: cannot open the display\n");
    return 1;
  }
  int status = 0;
  for (int i = boxes_from; i < argc && status == 0; i += per_box) {
    for (int k = 0; k < per_box; ++k) number(argv[i + k], &v[k]);
    if (per_box == 2) v[2] = v[3] = 1;
    unsigned char *rgb = malloc((size_t)(v[2] * v[3] * 3));
    if (!rgb || !grab(display, v[0], v[1], v[2], v[3], rgb)) {
      fprintf(stderr, "journey_look: cannot read %ldx%ld+%ld+%ld\n", v[2], v[3], v[0], v[1]);
      status = 1;
    } else if (per_box == 2) {
      printf("%d %d %d\n", rgb[0], rgb[1], rgb[2]);
    } else if (strcmp(what, "darkest") == 0) {
      int darkest = 255;
      for (long p = 0; p < v[2] * v[3]; ++p) {
        int grey = (299 * rgb[3 * p] + 587 * rgb[3 * p + 1] + 114 * rgb[3 * p + 2] + 500) / 1000;
        if (grey < darkest) darkest = grey;
      }
      printf("%d\n", darkest * 100 / 255);
    } else {
      uint64_t hash = 1469598103934665603ull; /* FNV-1a */
      for (long p = 0; p < v[2] * v[3] * 3; ++p) hash = (hash ^ rgb[p]) * 1099511628211ull;
      printf("%016llx\n", (unsigned long long)hash);
    }
    free(rgb);
  }
  XCloseDisplay(display);
  return status;
}
