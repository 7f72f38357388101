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
 *   journey_look find PID TITLE KIND SECONDS
 *                                             waits, looking five times a second, for a shown window
 *                                             of PID titled TITLE, of KIND, that holds still from one
 *                                             look to the next (SECONDS 0: one look, the window as it
 *                                             is); prints "id x y w h". KIND
 *                                             is "window" (a window of its own, standing over no
 *                                             other: the main window), "box" (one that stands over
 *                                             another, WM_TRANSIENT_FOR: a dialog, a message, a
 *                                             panel) or "any". Exit status 1 when none came in time.
 *   journey_look gone PID TITLE KIND SECONDS
 *                                             waits the same way until no such window is shown;
 *                                             exit status 1 when one still was when time was up.
 *   journey_look keyboard PID TITLE KIND SECONDS
 *                                             waits the same way until the X server gives the keys
 *                                             to such a window (its input focus in it); prints its
 *                                             id. Exit status 1 when none had them in time.
 *   journey_look shot FILE                    the whole screen into FILE as a binary PPM: no
 *                                             compression, so a step's picture costs a copy of the
 *                                             screen and no more (written beside, then renamed)
 *   journey_look key COMBO [COMBO ...]        each combination typed through the X server's test
 *                                             extension: keysym names joined by "+", modifiers
 *                                             first ("Tab", "shift+Tab", "ctrl+a", "A")
 *   journey_look mousemove X Y                the pointer moved to X Y of the screen
 *   journey_look click|mousedown|mouseup BUTTON
 *                                             a button clicked (pressed and released), pressed, released
 *   journey_look serve                        every call above, one a line on standard input, its
 *                                             fields apart by tabs after a first field, the call's
 *                                             own name; each answer ends with a line "\036NAME STATUS".
 *                                             One process and one connection for a whole journey:
 *                                             on a busy machine starting a process costs more than
 *                                             most looks.
 *
 * Boxes are in screen pixels and must lie on the screen. Exit status 2 on a bad call, 1 when the
 * screen cannot be read, 3 for a key that no key of the keyboard gives (xdotool can type it). */
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <malloc.h>
#include <stdint.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>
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
  /* The usual screen, 8 bits a colour in 32-bit pixels of this machine's order, read directly: a
   * whole screen's pixels one call each cost more than the rest of a look. */
  uint16_t one = 1;
  if (image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
      image->blue_mask == 0xff && (image->byte_order == LSBFirst) == (*(uint8_t *)&one == 1)) {
    for (long row = 0; row < h; ++row) {
      const uint32_t *in = (const uint32_t *)(image->data + row * image->bytes_per_line);
      unsigned char *out = rgb + 3 * row * w;
      for (long col = 0; col < w; ++col, out += 3) {
        out[0] = (unsigned char)(in[col] >> 16);
        out[1] = (unsigned char)(in[col] >> 8);
        out[2] = (unsigned char)in[col];
      }
    }
    XDestroyImage(image);
    return 1;
  }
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
                  "       find|gone|keyboard PID TITLE KIND SECONDS |\n"
                  "       shot FILE | key COMBO... |\n"
                  "       mousemove X Y | click|mousedown|mouseup BUTTON | serve\n");
  return 2;
}

/* The connections a call works on: the display for looks, and for input a connection of its own
 * with the test extension, opened at the first key or pointer call. */
struct conn {
  Display *display;
  xcb_connection_t *input;
  xcb_window_t root;
};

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

enum { KIND_ANY, KIND_WINDOW, KIND_BOX };

/* KIND's word as a number; -1 for none of the three. */
static int kind_of_word(const char *word) {
  if (strcmp(word, "any") == 0) return KIND_ANY;
  if (strcmp(word, "window") == 0) return KIND_WINDOW;
  if (strcmp(word, "box") == 0) return KIND_BOX;
  return -1;
}

/* Whether w stands over another window (a dialog, a message, a panel) or is a window of its own. */
static int kind_of_window(Display *display, Window w) {
  Window over = None;
  return XGetTransientForHint(display, w, &over) && over != None ? KIND_BOX : KIND_WINDOW;
}

/* What a look asks for: the windows of pid, every one printed, or the first that matches kept. */
struct look {
  unsigned long pid;
  Atom pid_atom;
  const char *title; /* NULL: print every window */
  int kind;          /* KIND_ANY, or only windows of that kind */
  int found;
  long line[5]; /* id x y w h of the first match */
};

/* Whether c is a shown window whose _NET_WM_PID is the look's; its attributes into a. */
static int window_of(Display *display, Window c, const struct look *look, XWindowAttributes *a) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = NULL;
  int ours = XGetWindowProperty(display, c, look->pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                                &data) == Success &&
             data && count == 1 && format == 32 && *(unsigned long *)data == look->pid;
  if (data) XFree(data);
  return ours && XGetWindowAttributes(display, c, a) && a->map_state == IsViewable;
}

/* Looks at one window: when it is shown and its _NET_WM_PID is the look's, prints it or keeps it
 * as the look asks. */
static void look_at(Display *display, Window root, Window c, struct look *look) {
  XWindowAttributes a;
  if (!window_of(display, c, look, &a)) return;
  int x, y;
  Window child;
  char title[1024];
  if (!XTranslateCoordinates(display, c, root, 0, 0, &x, &y, &child)) return;
  get_title(display, c, title, sizeof title);
  if (!look->title) {
    printf("%lu %d %d %d %d %s\n", (unsigned long)c, x, y, a.width, a.height, title);
  } else if (!look->found && strcmp(title, look->title) == 0 &&
             (look->kind == KIND_ANY || kind_of_window(display, c) == look->kind)) {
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

static void pause_ms(long ms) {
  struct timespec pause = {ms / 1000, (ms % 1000) * 1000 * 1000};
  nanosleep(&pause, NULL);
}

/* find|gone PID TITLE KIND SECONDS: one call for a whole wait, looking five times a
 * second on one connection, where a look a process costs more than the look. */
static int wait_for(Display *display, int argc, char **argv) {
  long pid, seconds;
  int kind = argc >= 5 ? kind_of_word(argv[4]) : -1;
  if (argc != 6 || !number(argv[2], &pid) || pid <= 0 || kind < 0 || !number(argv[5], &seconds) || seconds < 0)
    return usage();
  int find = strcmp(argv[1], "find") == 0;
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  double deadline = now() + (double)seconds;
  long settled[5] = {0};
  int was_found = 0;
  for (;;) {
    struct look look = {(unsigned long)pid, pid_atom, argv[3], kind, 0, {0}};
    list_windows(display, DefaultRootWindow(display), &look);
    if (!find && !look.found) return 0;
    /* Settled: the same window at the same place a moment later. A window manager may still be
     * placing a newly mapped window, and a click on it then can miss. */
    if (find && look.found && (seconds == 0 || (was_found && memcmp(look.line, settled, sizeof settled) == 0))) {
      printf("%ld %ld %ld %ld %ld\n", look.line[0], look.line[1], look.line[2], look.line[3], look.line[4]);
      return 0;
    }
    was_found = look.found;
    memcpy(settled, look.line, sizeof settled);
    if (now() >= deadline) return 1;
    pause_ms(200);
  }
}

/* The window of pid that holds the X server's input focus, looked for from the focus up through
 * its parents (a program's own child window) and, where the focus is on a window manager's frame,
 * among the frame's children; None when the keys go to no window of pid. */
static Window focus_holder(Display *display, Atom pid_atom, unsigned long pid) {
  Window focus = None, root = DefaultRootWindow(display);
  int revert;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None || focus == PointerRoot) return None;
  struct look look = {pid, pid_atom, "", KIND_ANY, 0, {0}};
  XWindowAttributes a;
  for (Window w = focus; w != None && w != root;) {
    if (window_of(display, w, &look, &a)) return w;
    Window r, parent, *children = NULL;
    unsigned int n = 0;
    if (!XQueryTree(display, w, &r, &parent, &children, &n)) return None;
    if (w == focus)
      for (unsigned int i = 0; i < n; ++i)
        if (window_of(display, children[i], &look, &a)) {
          Window found = children[i];
          XFree(children);
          return found;
        }
    if (children) XFree(children);
    w = parent;
  }
  return None;
}

/* keyboard PID TITLE KIND SECONDS: waits, looking five times a second, until the keys go to a
 * shown window of PID titled TITLE of KIND; prints its id. */
static int wait_keyboard(Display *display, int argc, char **argv) {
  long pid, seconds;
  int kind = argc >= 5 ? kind_of_word(argv[4]) : -1;
  if (argc != 6 || !number(argv[2], &pid) || pid <= 0 || kind < 0 || !number(argv[5], &seconds) || seconds < 0)
    return usage();
  Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
  double deadline = now() + (double)seconds;
  for (;;) {
    Window w = focus_holder(display, pid_atom, (unsigned long)pid);
    char title[1024];
    if (w != None) get_title(display, w, title, sizeof title);
    if (w != None && strcmp(title, argv[3]) == 0 && (kind == KIND_ANY || kind_of_window(display, w) == kind)) {
      printf("%lu\n", (unsigned long)w);
      return 0;
    }
    if (now() >= deadline) return 1;
    pause_ms(200);
  }
}

/* The connection for input, opened once; 0 when the server has no test extension. */
static int open_input(struct conn *conn) {
  if (conn->input) return 1;
  xcb_connection_t *c = xcb_connect(DisplayString(conn->display), NULL);
  const xcb_query_extension_reply_t *ext = xcb_connection_has_error(c) ? NULL : xcb_get_extension_data(c, &xcb_test_id);
  if (!ext || !ext->present) {
    fprintf(stderr, "journey_look: the X server has no test extension\n");
    xcb_disconnect(c);
    return 0;
  }
  conn->input = c;
  conn->root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
  return 1;
}

/* Returns once the server has handled every event sent so far, so that a look after a key or a
 * click sees what it did to the server's state. */
static int input_sent(struct conn *conn) {
  xcb_get_input_focus_reply_t *reply = xcb_get_input_focus_reply(conn->input, xcb_get_input_focus(conn->input), NULL);
  free(reply);
  return reply ? 0 : 1;
}

static void fake(struct conn *conn, uint8_t type, uint8_t detail, int16_t x, int16_t y) {
  xcb_test_fake_input(conn->input, type, detail, XCB_CURRENT_TIME, type == XCB_MOTION_NOTIFY ? conn->root : XCB_NONE,
                      x, y, 0);
  xcb_flush(conn->input);
}

/* The key code of a keysym name and whether it needs Shift; 0 when no key gives it. */
static KeyCode key_of(Display *display, const char *name, int *shift) {
  static const char *const modifiers[][2] = {{"ctrl", "Control_L"}, {"control", "Control_L"}, {"shift", "Shift_L"},
                                             {"alt", "Alt_L"}, {"super", "Super_L"}, {"meta", "Meta_L"}};
  for (size_t i = 0; i < sizeof modifiers / sizeof modifiers[0]; ++i)
    if (strcmp(name, modifiers[i][0]) == 0) name = modifiers[i][1];
  KeySym sym = XStringToKeysym(name);
  KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(display, sym);
  *shift = 0;
  if (!code) return 0;
  int per = 0;
  KeySym *syms = XGetKeyboardMapping(display, code, 1, &per);
  int level = -1;
  for (int i = 0; syms && i < per && i < 2 && level < 0; ++i)
    if (syms[i] == sym) level = i;
  if (syms) XFree(syms);
  if (level < 0) return 0;
  *shift = level == 1;
  return code;
}

/* key COMBO...: each combination's keys pressed in order and released the other way round, a
 * little apart, as xdotool types them. Every combination is checked before the first is typed. */
static int type_keys(struct conn *conn, int argc, char **argv) {
  if (argc < 3) return usage();
  KeyCode shift_code = XKeysymToKeycode(conn->display, XK_Shift_L);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 2; i < argc; ++i) {
      char combo[256];
      KeyCode codes[10];
      int count = 0;
      if (snprintf(combo, sizeof combo, "%s", argv[i]) >= (int)sizeof combo) return usage();
      for (char *save = NULL, *part = strtok_r(combo, "+", &save); part; part = strtok_r(NULL, "+", &save)) {
        int shift;
        KeyCode code = key_of(conn->display, part, &shift);
        if (!code) {
          if (pass == 0) fprintf(stderr, "journey_look: no key gives \"%s\"\n", part);
          return 3;
        }
        if (count + 2 > 10) return usage();
        if (shift) codes[count++] = shift_code;
        codes[count++] = code;
      }
      if (count == 0) return usage();
      if (pass == 0) continue;
      if (!open_input(conn)) return 1;
      for (int k = 0; k < count; ++k) fake(conn, XCB_KEY_PRESS, codes[k], 0, 0);
      pause_ms(6);
      for (int k = count - 1; k >= 0; --k) fake(conn, XCB_KEY_RELEASE, codes[k], 0, 0);
      pause_ms(6);
    }
  return input_sent(conn);
}

/* mousemove X Y | click|mousedown|mouseup BUTTON */
static int pointer(struct conn *conn, int argc, char **argv) {
  long v[2] = {0, 0};
  int move = strcmp(argv[1], "mousemove") == 0;
  if (argc != (move ? 4 : 3) || !number(argv[2], &v[0]) || (move && !number(argv[3], &v[1])) ||
      (!move && (v[0] < 1 || v[0] > 9)))
    return usage();
  if (!open_input(conn)) return 1;
  if (move) {
    fake(conn, XCB_MOTION_NOTIFY, 0, (int16_t)v[0], (int16_t)v[1]);
  } else {
    if (strcmp(argv[1], "mouseup") != 0) fake(conn, XCB_BUTTON_PRESS, (uint8_t)v[0], 0, 0);
    if (strcmp(argv[1], "click") == 0) pause_ms(12);
    if (strcmp(argv[1], "mousedown") != 0) fake(conn, XCB_BUTTON_RELEASE, (uint8_t)v[0], 0, 0);
  }
  return input_sent(conn);
}

/* The boxes of sum, pixel and darkest. */
static int boxes(Display *display, int argc, char **argv) {
  const char *what = argv[1];
  int per_box = 4;
  if (strcmp(what, "pixel") == 0) {
    if (argc != 4) return usage();
    per_box = 2;
  } else if (strcmp(what, "darkest") == 0) {
    if (argc != 6) return usage();
  } else if (argc < 6 || (argc - 2) % 4 != 0) {
    return usage();
  }
  long v[4] = {0, 0, 1, 1};
  for (int i = 2; i < argc; ++i)
    if (!number(argv[i], &v[0])) return usage();
  int status = 0;
  for (int i = 2; i < argc && status == 0; i += per_box) {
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
  return status;
}

/* One call (argv[1] names it) on open connections. */
static int run(struct conn *conn, int argc, char **argv) {
  if (argc < 2) return usage();
  const char *what = argv[1];
  if (strcmp(what, "shot") == 0) return argc == 3 ? shot(conn->display, argv[2]) : usage();
  if (strcmp(what, "windows") == 0) {
    long pid;
    if (argc != 3 || !number(argv[2], &pid) || pid <= 0) return usage();
    struct look look = {(unsigned long)pid, XInternAtom(conn->display, "_NET_WM_PID", False), NULL, KIND_ANY, 0, {0}};
    list_windows(conn->display, DefaultRootWindow(conn->display), &look);
    return 0;
  }
  if (strcmp(what, "find") == 0 || strcmp(what, "gone") == 0) return wait_for(conn->display, argc, argv);
  if (strcmp(what, "keyboard") == 0) return wait_keyboard(conn->display, argc, argv);
  if (strcmp(what, "key") == 0) return type_keys(conn, argc, argv);
  if (strcmp(what, "mousemove") == 0 || strcmp(what, "click") == 0 || strcmp(what, "mousedown") == 0 ||
      strcmp(what, "mouseup") == 0)
    return pointer(conn, argc, argv);
  if (strcmp(what, "sum") == 0 || strcmp(what, "pixel") == 0 || strcmp(what, "darkest") == 0)
    return boxes(conn->display, argc, argv);
  return usage();
}

/* serve: calls one a line, "NAME<tab>CALL<tab>ARG..." (no empty fields but the last), each
 * answered by its output and "\036NAME STATUS", until standard input ends. */
static int serve(struct conn *conn) {
  /* A screen's copy is megabytes, asked for again and again: kept by the allocator once it was
   * had, not given back to the system and faulted in afresh for the next. */
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  char *line = NULL;
  size_t size = 0;
  ssize_t length;
  while ((length = getline(&line, &size, stdin)) > 0) {
    if (line[length - 1] == '\n') line[--length] = '\0';
    char *fields[64];
    int count = 0;
    for (char *start = line;; ) {
      char *tab = strchr(start, '\t');
      if (count < 64) fields[count++] = start;
      if (!tab) break;
      *tab = '\0';
      start = tab + 1;
    }
    /* fields[0] is the call's name; run() sees it where a program's own name would stand. */
    int status = count >= 2 && count < 64 ? run(conn, count, fields) : usage();
    printf("\036%s %d\n", fields[0], status);
    fflush(stdout);
  }
  free(line);
  return 0;
}

int main(int argc, char **argv) {
  if (argc < 2) return usage();
  struct conn conn = {XOpenDisplay(NULL), NULL, 0};
  if (!conn.display) {
    fprintf(stderr, "journey_look: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(ignore_errors);
  int status = strcmp(argv[1], "serve") == 0 ? (argc == 2 ? serve(&conn) : usage()) : run(&conn, argc, argv);
  fflush(stdout);
  if (conn.input) xcb_disconnect(conn.input);
  XCloseDisplay(conn.display);
  return status;
}
