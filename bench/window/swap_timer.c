/* Frame times of a windowed run, taken from outside the game: loaded with LD_PRELOAD, it wraps
 * SDL_GL_SwapWindow, notes when each frame is presented and at exit writes the median and mean gap
 * between presents within a time window of the run to $SWAP_TIMER_OUT. The same shim measures any
 * build of the game, old or new, in the same way.
 *   SWAP_TIMER_FROM=6 SWAP_TIMER_TO=16 SWAP_TIMER_OUT=times.txt LD_PRELOAD=./swap_timer.so robot-game ...
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define MAX_FRAMES 100000
static double g_stamps[MAX_FRAMES];
static int g_count;
static double g_start = -1;

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    const double t = now();
    if (g_start < 0) g_start = t;
    if (g_count < MAX_FRAMES) g_stamps[g_count++] = t - g_start;
}

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

__attribute__((destructor)) static void report(void) {
    if (g_count == 0) return; /* a helper process (the display server, a shell), not the game */
    const char* out = getenv("SWAP_TIMER_OUT");
    const double from = getenv("SWAP_TIMER_FROM") ? atof(getenv("SWAP_TIMER_FROM")) : 0;
    const double to = getenv("SWAP_TIMER_TO") ? atof(getenv("SWAP_TIMER_TO")) : 1e9;
    static double gaps[MAX_FRAMES];
    int n = 0;
    double sum = 0;
    for (int i = 1; i < g_count; ++i)
        if (g_stamps[i - 1] >= from && g_stamps[i] <= to) {
            gaps[n] = (g_stamps[i] - g_stamps[i - 1]) * 1000.0;
            sum += gaps[n++];
        }
    FILE* f = out ? fopen(out, "w") : stderr;
    if (!f) return;
    if (n == 0) {
        fprintf(f, "frames 0\n");
    } else {
        qsort(gaps, (size_t)n, sizeof gaps[0], by_value);
        fprintf(f, "frames %d median_ms %.2f mean_ms %.2f p90_ms %.2f\n", n, gaps[n / 2], sum / n,
                gaps[(int)(n * 0.9)]);
    }
    if (out) fclose(f);
}
