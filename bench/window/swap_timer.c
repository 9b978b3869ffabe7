/* Frame times of a windowed run, taken from outside the game: loaded with LD_PRELOAD, it wraps
 * SDL_GL_SwapWindow, notes when each frame is presented and at exit writes the median and mean gap
 * between presents within a time window of the run to $SWAP_TIMER_OUT, with the 90th and 99th
 * percentiles, and the longest gap within a second window (SWAP_TIMER_PEAK_FROM..SWAP_TIMER_PEAK_TO:
 * a level's start), with the process's CPU time per frame (all threads) beside them. It also counts
 * the scene's draw calls per frame (instanced draws and array draws, which the UI's indexed draws are
 * not) by wrapping the GL entry points the game looks up. The same
 * shim measures any build of the game, old or new, in the same way.
 *   SWAP_TIMER_FROM=6 SWAP_TIMER_TO=16 SWAP_TIMER_OUT=times.txt LD_PRELOAD=./swap_timer.so robot-game ...
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#define MAX_FRAMES 100000
static double g_stamps[MAX_FRAMES];
static double g_cpu[MAX_FRAMES]; /* the process's CPU seconds (every thread) at the stamp */
static int g_draws[MAX_FRAMES]; /* scene draw calls of the frame that ends at the stamp */
static int g_count;
static int g_frame_draws;
/* Draws that took 10 ms or more (a driver compiling its code for a new program or state), by frame. */
static int g_slow[MAX_FRAMES], g_frame_slow, g_slow_arrays[MAX_FRAMES], g_frame_slow_arrays;
static double g_slow_ms[MAX_FRAMES], g_frame_slow_ms;
static double now(void);
static void timed_end(double began) {
    const double ms = (now() - began) * 1000.0;
    if (ms >= 10) ++g_frame_slow, g_frame_slow_ms += ms;
}
static double g_start = -1;

typedef void (*draw_elements_instanced_fn)(unsigned, int, unsigned, const void*, int);
typedef void (*draw_arrays_fn)(unsigned, int, int);
static draw_elements_instanced_fn g_real_instanced;
static draw_arrays_fn g_real_arrays;

static void counted_instanced(unsigned mode, int count, unsigned type, const void* indices, int instances) {
    ++g_frame_draws;
    const double began = now();
    g_real_instanced(mode, count, type, indices, instances);
    timed_end(began);
}
static void counted_arrays(unsigned mode, int first, int count) {
    ++g_frame_draws;
    const double began = now();
    g_real_arrays(mode, first, count);
    const int before = g_frame_slow;
    timed_end(began);
    g_frame_slow_arrays += g_frame_slow - before;
}

/* GLEW looks the entry points up by name; the scene's two kinds of draw come back wrapped. */
static void* wrap(const unsigned char* name, void* real) {
    if (!real) return real;
    if (!strcmp((const char*)name, "glDrawElementsInstanced")) {
        *(void**)(&g_real_instanced) = real;
        return (void*)counted_instanced;
    }
    if (!strcmp((const char*)name, "glDrawArrays")) {
        *(void**)(&g_real_arrays) = real;
        return (void*)counted_arrays;
    }
    return real;
}

void* glXGetProcAddressARB(const unsigned char* name) {
    static void* (*real)(const unsigned char*) = 0;
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "glXGetProcAddressARB");
    return wrap(name, real(name));
}

void* glXGetProcAddress(const unsigned char* name) {
    static void* (*real)(const unsigned char*) = 0;
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "glXGetProcAddress");
    return wrap(name, real(name));
}

static double clock_s(clockid_t id) {
    struct timespec t;
    clock_gettime(id, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
static double now(void) {
    return clock_s(CLOCK_MONOTONIC);
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*) = 0;
    if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    const double t = now();
    if (g_start < 0) g_start = t;
    if (g_count < MAX_FRAMES) {
        g_draws[g_count] = g_frame_draws;
        g_slow[g_count] = g_frame_slow;
        g_slow_arrays[g_count] = g_frame_slow_arrays;
        g_slow_ms[g_count] = g_frame_slow_ms;
        g_cpu[g_count] = clock_s(CLOCK_PROCESS_CPUTIME_ID);
        g_stamps[g_count++] = t - g_start;
    }
    g_frame_draws = 0;
    g_frame_slow = 0;
    g_frame_slow_arrays = 0;
    g_frame_slow_ms = 0;
}

static int by_value(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double env_or(const char* name, double fallback) {
    const char* v = getenv(name);
    return v ? atof(v) : fallback;
}

__attribute__((destructor)) static void report(void) {
    if (g_count == 0) return; /* a helper process (the display server, a shell), not the game */
    const char* out = getenv("SWAP_TIMER_OUT");
    const double from = env_or("SWAP_TIMER_FROM", 0), to = env_or("SWAP_TIMER_TO", 1e9);
    const double peak_from = env_or("SWAP_TIMER_PEAK_FROM", -1), peak_to = env_or("SWAP_TIMER_PEAK_TO", -1);
    static double gaps[MAX_FRAMES];
    int n = 0, most_draws = 0;
    double sum = 0, peak = 0, peak_cpu = 0, draws = 0, cpu = 0;
    for (int i = 1; i < g_count; ++i) {
        const double gap = (g_stamps[i] - g_stamps[i - 1]) * 1000.0;
        const double used = (g_cpu[i] - g_cpu[i - 1]) * 1000.0;
        if (g_stamps[i - 1] >= from && g_stamps[i] <= to) {
            gaps[n++] = gap;
            sum += gap;
            cpu += used;
            draws += g_draws[i];
            if (g_draws[i] > most_draws) most_draws = g_draws[i];
        }
        /* A frame that ends inside the window counts, however early it began. */
        if (g_stamps[i] >= peak_from && g_stamps[i] <= peak_to) {
            if (gap > peak) peak = gap;
            if (used > peak_cpu) peak_cpu = used;
        }
    }
    /* Every frame of the level-start window, one a line, to see which frames are the long ones. */
    const char* trace = getenv("SWAP_TIMER_TRACE");
    FILE* t = trace ? fopen(trace, "w") : 0;
    if (t) {
        for (int i = 1; i < g_count; ++i)
            if (g_stamps[i] >= peak_from && g_stamps[i] <= peak_to)
                fprintf(t, "%.3f s: %.1f ms, cpu %.1f ms, %d draws, %d slow draws (%d of them array draws) %.1f ms\n",
                        g_stamps[i], (g_stamps[i] - g_stamps[i - 1]) * 1000.0, (g_cpu[i] - g_cpu[i - 1]) * 1000.0,
                        g_draws[i], g_slow[i], g_slow_arrays[i], g_slow_ms[i]);
        fclose(t);
    }
    FILE* f = out ? fopen(out, "w") : stderr;
    if (!f) return;
    if (n == 0) {
        fprintf(f, "frames 0\n");
    } else {
        qsort(gaps, (size_t)n, sizeof gaps[0], by_value);
        fprintf(f, "frames %d median_ms %.2f mean_ms %.2f p90_ms %.2f p99_ms %.2f draws_mean %.1f draws_max %d",
                n, gaps[n / 2], sum / n, gaps[(int)(n * 0.9)], gaps[(int)(n * 0.99)], draws / n, most_draws);
        /* CPU time is what the frames cost whatever else the machine runs: a frame waiting for a
         * core shows in the wall-clock figures only. */
        fprintf(f, " cpu_ms_mean %.2f", cpu / n);
        if (peak_to >= 0) fprintf(f, " start_peak_ms %.1f start_peak_cpu_ms %.1f", peak, peak_cpu);
        fprintf(f, "\n");
    }
    if (out) fclose(f);
}
