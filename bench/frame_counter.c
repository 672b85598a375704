/* Counts the frames of a program that pushes one image a frame: preloaded, it wraps the function
 * that BENCH_COUNT names (XPutImage or XShmPutImage) and adds one to the 64-bit counter at the start
 * of the file BENCH_COUNT_FILE for each call, where a script reads it while the program runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

static volatile uint64_t* counter;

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
	}
	__atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
}

#define WRAP(name, params, args)                                                                   \
	int name params                                                                                \
	{                                                                                              \
		static int(*real) params;                                                                  \
		if (real == NULL)                                                                          \
			real = (int(*) params)dlsym(RTLD_NEXT, #name);                                         \
		Count(#name);                                                                              \
		return real args;                                                                          \
	}

typedef struct _XDisplay Display;
typedef unsigned long Drawable;
typedef struct _XGC* GC;
typedef struct _XImage XImage;

WRAP(XPutImage,
	(Display * d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned width,
		unsigned height),
	(d, w, gc, i, sx, sy, dx, dy, width, height))
WRAP(XShmPutImage,
	(Display * d, Drawable w, GC gc, XImage* i, int sx, int sy, int dx, int dy, unsigned width,
		unsigned height, int sendEvent),
	(d, w, gc, i, sx, sy, dx, dy, width, height, sendEvent))
