/* Starts a command and prints the milliseconds from its exec to the first lit (non-black) pixel
 * that its window named NAME shows, read back from the X server with the shared-memory extension
 * as often as it can (the window's own pixels: a window manager's frame around it does not
 * count); then ends the command with SIGTERM.
 *
 *   first_lit NAME COMMAND [ARGUMENT...]     (DISPLAY names the server) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static int Ignore(Display* display, XErrorEvent* event)
{
	(void)display;
	(void)event;
	return 0;
}

// The mapped window named `name` under `parent`, or 0.
static Window Find(Display* display, Window parent, const char* name)
{
	char* found = NULL;
	XWindowAttributes attributes;
	if (XFetchName(display, parent, &found) && found != NULL) {
		const int same = strcmp(found, name) == 0;
		XFree(found);
		if (same && XGetWindowAttributes(display, parent, &attributes)
			&& attributes.map_state == IsViewable)
			return parent;
	}
	Window root, up, *children = NULL;
	unsigned count = 0;
	Window result = 0;
	if (XQueryTree(display, parent, &root, &up, &children, &count)) {
		for (unsigned i = 0; i < count && result == 0; i++)
			result = Find(display, children[i], name);
		XFree(children);
	}
	return result;
}

static double Now(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr, "usage: first_lit NAME COMMAND [ARGUMENT...]\n");
		return 2;
	}
	Display* display = XOpenDisplay(NULL);
	if (display == NULL || !XShmQueryExtension(display)) {
		fprintf(stderr, "first_lit: no X display with shared memory\n");
		return 1;
	}
	const int screen = DefaultScreen(display);
	// Big enough for any window on the screen.
	const int most = DisplayWidth(display, screen) * DisplayHeight(display, screen) * 4;
	XShmSegmentInfo segment;
	segment.shmid = shmget(IPC_PRIVATE, most, IPC_CREAT | 0600);
	segment.shmaddr = shmat(segment.shmid, NULL, 0);
	segment.readOnly = False;
	XShmAttach(display, &segment);
	XSync(display, False);
	shmctl(segment.shmid, IPC_RMID, NULL);
	XSetErrorHandler(Ignore);

	const double start = Now();
	const pid_t child = fork();
	if (child == 0) {
		execvp(argv[2], argv + 2);
		_exit(127);
	}
	double lit = -1;
	Window window = 0;
	XImage* image = NULL;
	int width = 0, height = 0;
	while (Now() - start < 10000) {
		if (waitpid(child, NULL, WNOHANG) == child)
			break;
		if (window == 0) {
			window = Find(display, RootWindow(display, screen), argv[1]);
			XWindowAttributes attributes;
			if (window == 0 || !XGetWindowAttributes(display, window, &attributes)) {
				window = 0;
				continue;
			}
			width = attributes.width;
			height = attributes.height;
			image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap,
				segment.shmaddr, &segment, width, height);
		}
		if (!XShmGetImage(display, window, image, 0, 0, AllPlanes))
			continue;
		for (int y = 0; y < height && lit < 0; y++) {
			const uint32_t* row =
				(const uint32_t*)(image->data + (size_t)y * image->bytes_per_line);
			for (int x = 0; x < width; x++)
				if ((row[x] & 0xffffff) != 0) {
					lit = Now() - start;
					break;
				}
		}
		if (lit >= 0)
			break;
	}
	kill(child, SIGTERM);
	waitpid(child, NULL, 0);
	if (lit < 0) {
		fprintf(stderr, "first_lit: nothing lit within 10 s\n");
		return 1;
	}
	printf("%.1f\n", lit);
	return 0;
}
