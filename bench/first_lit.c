/* Starts a command and prints the milliseconds from its exec to the first lit (non-black) pixel
 * that the X server shows on its screen, read back with the shared-memory extension as often as
 * it can; then ends the command with SIGTERM. The server's root must start black (Xvfb -br).
 *
 *   first_lit COMMAND [ARGUMENT...]     (DISPLAY names the server) */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double Now(void)
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
	if (argc < 2) {
		fprintf(stderr, "usage: first_lit COMMAND [ARGUMENT...]\n");
		return 2;
	}
	Display* display = XOpenDisplay(NULL);
	if (display == NULL || !XShmQueryExtension(display)) {
		fprintf(stderr, "first_lit: no X display with shared memory\n");
		return 1;
	}
	const int screen = DefaultScreen(display);
	const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
	XShmSegmentInfo segment;
	XImage* image = XShmCreateImage(display, DefaultVisual(display, screen),
		DefaultDepth(display, screen), ZPixmap, NULL, &segment, width, height);
	segment.shmid = shmget(IPC_PRIVATE, image->bytes_per_line * height, IPC_CREAT | 0600);
	segment.shmaddr = image->data = shmat(segment.shmid, NULL, 0);
	segment.readOnly = False;
	XShmAttach(display, &segment);
	XSync(display, False);
	shmctl(segment.shmid, IPC_RMID, NULL);

	const double start = Now();
	const pid_t child = fork();
	if (child == 0) {
		execvp(argv[1], argv + 1);
		_exit(127);
	}
	double lit = -1;
	while (Now() - start < 10000) {
		XShmGetImage(display, RootWindow(display, screen), image, 0, 0, AllPlanes);
		for (int y = 0; y < height && lit < 0; y++) {
			const uint32_t* row = (const uint32_t*)(image->data + (size_t)y * image->bytes_per_line);
			for (int x = 0; x < width; x++)
				if ((row[x] & 0xffffff) != 0) {
					lit = Now() - start;
					break;
				}
		}
		if (lit >= 0 || waitpid(child, NULL, WNOHANG) == child)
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
