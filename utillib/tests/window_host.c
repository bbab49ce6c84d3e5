/* A plain C host that packs with the progress window, as a host program on a desktop does.

   window_host LIBRARY SOURCEMASK ZIPNAME QUITFILE

   It loads the library with dlopen, calls VELTZip with the window asked for (deflate level 9,
   one worker, so that a large file takes a while), prints "result=R window=W" and then turns
   GLib's main loop of its thread, which serves the window, until QUITFILE exists (two minutes
   at most). */

#include <VL_LIB32.h>

#include <dlfcn.h>
#include <glib.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: window_host LIBRARY SOURCEMASK ZIPNAME QUITFILE\n");
        return 2;
    }
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    __typeof__(VELTZip)* zip = (__typeof__(VELTZip)*)dlsym(library, "VELTZip");
    if (!zip) {
        fprintf(stderr, "missing export VELTZip\n");
        return 2;
    }
    int32_t window = 1;
    const int32_t result = zip(argv[2], argv[3], "", 9, 0, 0, 1, &window);
    printf("result=%d window=%d\n", result, window);
    fflush(stdout);
    struct stat st;
    for (int i = 0; i < 12000 && stat(argv[4], &st) != 0; ++i) {
        while (g_main_context_iteration(NULL, FALSE))
            ;
        usleep(10000);
    }
    return 0;
}
