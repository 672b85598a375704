/* Counts the frames of a program that pushes its frames to the X server: preloaded, it wraps the
 * function that BENCH_COUNT names and adds one to the 64-bit counter at the start of the file
 * BENCH_COUNT_FILE for each frame, where a script reads it while the program runs. With
 * BENCH_TIMES_FILE it also appends each frame's CLOCK_MONOTONIC time in nanoseconds there, as a
 * line. A frame is a call of XPutImage, or one of XShmPutImage that asks for a completion event
 * (bevelk's last rectangle of a frame). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static volatile uint64_t* counter;
static FILE* times;

static void Count(const char* name)
{
	const char* counted = getenv("BENCH_COUNT");
	if (counted == NULL || strcmp(counted, name) != 0)
		return;
	if (counter == NULL) {
		const char* path = getenv("BENCH_COUNT_FILE");
		int fd = path != NULL ? open(path, O_RDWR) : -1;
		if (fd < 0)
			return;
		void* mapped = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
		close(fd);
		if (mapped == MAP_FAILED)
			return;
		counter = mapped;
		const char* timesPath = getenv("BENCH_TIMES_FILE");
		if (timesPath != NULL)
			times = fopen(timesPath, "a");
	}
	__atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
	if (times != NULL) {
		struct timespec now;
		clock_gettime(CLOCK_MONOTONIC, &now);
		fprintf(times, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
		fflush(times);
	}
}

typedef struct _XDisplay Display;
typedef unsigned long Drawable;
typedef struct _XGC* GC;
typedef struct _XImage XImage;

// The next definition: after this library, or in the one that holds it where a program loaded
// that one privately (bevelk's display module).
static void* Next(const char* name, const char* library)
{
	void* found = dlsym(RTLD_NEXT, name);
	if (found == NULL) {
		void* loaded = dlopen(library, RTLD_LAZY | RTLD_NOLOAD);
		if (loaded != NULL)
			found = dlsym(loaded, name);
	}
	return found;
}

int XPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy,
	unsigned width, unsigned height)
{
	static int (*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
	if (real == NULL)
		real = Next("XPutImage", "libX11.so.6");
	Count("XPutImage");
	return real(d, w, gc, i, sx, sy, dx, dy, width, height);
}

int XShmPutImage(Display* d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy,
	unsigned width, unsigned height, int sendEvent)
{
	static int (
		*real)(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned, int);
	if (real == NULL)
		real = Next("XShmPutImage", "libXext.so.6");
	if (sendEvent)
		Count("XShmPutImage");
	return real(d, w, gc, i, sx, sy, dx, dy, width, height, sendEvent);
}
