/* sound-onset SOURCE SECONDS: records a PulseAudio source (a sink's monitor) for SECONDS
 * and prints, one a line, the CLOCK_MONOTONIC time in seconds at which each sound began:
 * the first sample above a small level after at least 30 ms below it.
 *
 * The time is taken when the block holding the sample arrives, minus the samples that
 * follow it in the block: the recording's own latency is not taken off, so a sound is
 * placed a little later than it was played, never earlier. Blocks are 2 ms long.
 * Build: gcc -O2 -o sound-onset sound-onset.c -lpulse-simple -lpulse */
#include <pulse/error.h>
#include <pulse/simple.h>

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { RATE = 44100, BLOCK = RATE / 500, QUIET_FRAMES = RATE * 30 / 1000, LEVEL = 300 };

static double now_s(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: sound-onset SOURCE SECONDS\n");
        return 2;
    }
    const pa_sample_spec format = {PA_SAMPLE_S16LE, RATE, 2};
    pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1,
                           (uint32_t)(BLOCK * 4)};
    int error = 0;
    pa_simple* rec = pa_simple_new(NULL, "sound-onset", PA_STREAM_RECORD, argv[1], "onsets",
                                   &format, NULL, &attr, &error);
    if (rec == NULL) {
        fprintf(stderr, "sound-onset: %s\n", pa_strerror(error));
        return 1;
    }
    const double end = now_s() + atof(argv[2]);
    short block[BLOCK * 2];
    long quiet = QUIET_FRAMES;
    fprintf(stderr, "sound-onset: recording\n");
    while (now_s() < end) {
        if (pa_simple_read(rec, block, sizeof block, &error) < 0) {
            fprintf(stderr, "sound-onset: %s\n", pa_strerror(error));
            break;
        }
        const double arrived = now_s();
        for (int i = 0; i < BLOCK; ++i) {
            const int l = abs(block[2 * i]), r = abs(block[2 * i + 1]);
            if (l < LEVEL && r < LEVEL) {
                ++quiet;
                continue;
            }
            if (quiet >= QUIET_FRAMES) {
                printf("%.6f\n", arrived - (double)(BLOCK - i) / RATE);
                fflush(stdout);
            }
            quiet = 0;
        }
    }
    pa_simple_free(rec);
    return 0;
}
