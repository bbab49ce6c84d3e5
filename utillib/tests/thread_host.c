/* A plain C host that loads the library with dlopen and calls every export from several
   threads at once, each thread on files of its own, checking every answer.

   thread_host LIBRARY WORKFOLDER [THREADS] [ROUNDS]

   It runs without a display, so the dialogs answer as cancelled and the zip jobs show no
   window. Exit status 0 when every answer was right; the wrong ones are printed. */

#include <VL_LIB32.h>

#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

/* BIND declares a static pointer named p plus the export's name, typed from the export's own
   declaration in the header, so every call through it is checked against that prototype; main
   fills each one with dlsym before any thread starts. */
#define BIND(name) static __typeof__(name)* p##name
BIND(VELTZip);
BIND(VELTUnZip);
BIND(VELTNoFilesInZip);
BIND(DeGetRandomNum);
BIND(DeGetHexRandomName);
BIND(VbGetHexRandomName);
BIND(DeUsingWinNT);
BIND(VbUsingWinNT);
BIND(DeGetRegistryStrValue);
BIND(VbGetRegistryStrValue);
BIND(DeMD5String);
BIND(VbMD5String);
BIND(FindFiles);
BIND(FindFirstFile);
BIND(SelectFolder);
BIND(SelectFolderVB);
BIND(SelectFolderExt);
BIND(SelectFileOpen);
BIND(SelectFileSaveAs);
BIND(SelectImageFile);
BIND(ForceCopyFile);
BIND(ForceCreateDir);
BIND(GetLongPath);
BIND(GetLongName);

/* Wrong answers summed over all threads: each worker adds to it through check, and main reads it
   only after every join to choose the exit status. */
static atomic_int wrong;
/* main may replace it from the fourth argument before the threads start; after that it is only
   read. */
static int rounds = 20;
/* The work folder from argv; main maps it to drive C through VL_DRIVES, and the workers rely on
   that mapping to find their files under "C:\t<t>\...". */
static char work[4096];

/* A null got prints as (null), so checks of numbers pass NULL and only text answers show what came
   back. */
static void check(int ok, int thread, const char* what, const char* got) {
    if (ok)
        return;
    atomic_fetch_add(&wrong, 1);
    fprintf(stderr, "thread %d: %s (got \"%s\")\n", thread, what, got ? got : "(null)");
}

/* A length-counted string of the host: malloc'd, count 1. */
static VL_LongString hostString(const char* text) {
    /* Lays out 4 bytes of count, 4 bytes of length, then the text and its 0: for "abc" that is 12
       bytes holding count 1 and length 3, and the returned pointer is block + 8, at the 'a'. */
    size_t n = strlen(text);
    char* block = malloc(8 + n + 1);
    int32_t count = 1, length = (int32_t)n;
    memcpy(block, &count, 4);
    memcpy(block + 4, &length, 4);
    memcpy(block + 8, text, n + 1);
    return block + 8;
}

/* Strings the library hands back are released here too, so they are read in the same layout: the
   count sits 8 bytes before the text, -1 marks a string that is never freed, and the block is
   freed only when the count drops to 0. */
static void release(VL_LongString s) {
    int32_t count;
    if (!s)
        return;
    memcpy(&count, s - 8, 4);
    if (count == -1)
        return;
    if (--count == 0)
        free(s - 8);
    else
        memcpy(s - 8, &count, 4);
}

/* A setup failure ends the process with status 2, so it is never counted as a wrong answer of the
   library. */
static void writeFile(const char* path, const char* bytes, size_t n) {
    FILE* f = fopen(path, "wb");
    if (!f || fwrite(bytes, 1, n, f) != n) {
        fprintf(stderr, "cannot write %s\n", path);
        exit(2);
    }
    fclose(f);
}

/* Each worker builds its own work/t<t>/src with three files, then every round calls every export
   on paths under "C:\t<t>", so threads never share a file while they do share the library's state. */
static void* run(void* arg) {
    const int t = (int)(intptr_t)arg;
    char host[4200], win[256], win2[256], expect[256];
    char data[3000];
    /* The fill depends on t, so the threads' files differ: for thread 0, byte i is 'a' + (7i mod
       26), which gives "ahov...". */
    for (size_t i = 0; i < sizeof data; ++i)
        data[i] = (char)('a' + (i * 7 + (size_t)t) % 26);
    snprintf(host, sizeof host, "%s/t%d", work, t);
    mkdir(host, 0755);
    snprintf(host, sizeof host, "%s/t%d/src", work, t);
    mkdir(host, 0755);
    /* Sizes are 3000, 2900 and 2800 bytes for f0, f1 and f2; the copy check later expects 2900
       from f1. */
    for (int f = 0; f < 3; ++f) {
        snprintf(host, sizeof host, "%s/t%d/src/f%d.txt", work, t, f);
        writeFile(host, data, sizeof data - (size_t)f * 100);
    }

    for (int r = 0; r < rounds; ++r) {
        int32_t window = 0;
        const char* text;

        /* Zip, count, unzip: one job at a time, each thread's own archive. */
        snprintf(win, sizeof win, "C:\\t%d\\src\\*.txt", t);
        /* The archive alternates between p0.zip and p1.zip with r % 2, so from the third round on
           each zip replaces one made two rounds earlier; the unzip folder alternates between back0
           and back1 in the same way. */
        snprintf(win2, sizeof win2, "C:\\t%d\\out\\p%d.zip", t, r % 2);
        check(pVELTZip(win, win2, "", 1, 0, 0, 1, &window) == 0, t, "VELTZip", NULL);
        /* The archive must hold exactly the three .txt files written during setup. */
        check(pVELTNoFilesInZip(win2) == 3, t, "VELTNoFilesInZip", NULL);
        snprintf(win, sizeof win, "C:\\t%d\\back%d\\", t, r % 2);
        check(pVELTUnZip(win2, win, 0, 0, 0, 0, &window) == 0, t, "VELTUnZip", NULL);
        check(window == 0, t, "no window asked, none given", NULL);

        /* Random numbers and names, NT test, registry. */
        int32_t n = pDeGetRandomNum();
        /* Any value from 0 through 9998 inclusive is accepted. */
        check(n >= 0 && n <= 9998, t, "DeGetRandomNum", NULL);
        /* name starts null, so the export stores a fresh string into it; release then drops that
           string's one reference. */
        VL_LongString name = NULL;
        pDeGetHexRandomName(&name);
        check(name && strlen(name) == 4, t, "DeGetHexRandomName", name);
        release(name);
        /* The Vb form returns a plain address instead of filling a variable, so its text is only
           checked and never released. */
        text = pVbGetHexRandomName();
        check(text && strlen(text) == 4, t, "VbGetHexRandomName", text);
        check((pDeUsingWinNT() & 0xFF) == 1, t, "DeUsingWinNT", NULL);
        check(pVbUsingWinNT() == 1, t, "VbUsingWinNT", NULL);
        /* A key and value expected not to exist: the De form must leave found null, and the Vb
           form must return an empty text that is not null. */
        VL_LongString key = hostString("Software\\Missing"), value = hostString("Nothing"), found = NULL;
        pDeGetRegistryStrValue(&found, 1, key, value);
        check(found == NULL, t, "DeGetRegistryStrValue", found);
        release(found);
        release(key);
        release(value);
        text = pVbGetRegistryStrValue(1, "Software\\Missing", "Nothing");
        check(text && !*text, t, "VbGetRegistryStrValue", text);

        /* MD5. */
        VL_LongString abc = hostString("abc"), digest = NULL;
        pDeMD5String(&digest, abc);
        check(digest && !strcmp(digest, "900150983cd24fb0d6963f7d28e17f72"), t, "DeMD5String", digest);
        release(digest);
        release(abc);
        /* Forty zeroed bytes leave room for the 32 hex characters of the digest and their 0. */
        char buffer[40] = {0};
        check((pVbMD5String("abc", buffer) & 0xFF) == 1 &&
                  !strcmp(buffer, "900150983cd24fb0d6963f7d28e17f72"),
              t, "VbMD5String", buffer);

        /* File search. */
        VL_StringListRef none = NULL;
        snprintf(win, sizeof win, "C:\\t%d\\src", t);
        pFindFiles(&none, win, "*.txt");
        /* The answer must be the C: form of the file found, for example "C:\t2\src\f0.txt" for
           thread 2. */
        text = pFindFirstFile(win, "f0.txt");
        snprintf(expect, sizeof expect, "C:\\t%d\\src\\f0.txt", t);
        check(text && !strcmp(text, expect), t, "FindFirstFile", text);

        /* Dialogs: no display, so each answers as cancelled. */
        check(pSelectFolder("Katalog", win) && !*pSelectFolder("Katalog", win), t, "SelectFolder", NULL);
        /* Filling the buffer with 'x' shows that a cancelled SelectFolderVB leaves it untouched,
           besides returning 0. */
        memset(buffer, 'x', sizeof buffer);
        check((pSelectFolderVB("Katalog", win, buffer) & 0xFF) == 0 && buffer[0] == 'x', t, "SelectFolderVB",
              NULL);
        text = pSelectFolderExt(win);
        check(text && !*text, t, "SelectFolderExt", text);
        text = pSelectFileOpen("Open", "Text|*.txt", win);
        check(text && !*text, t, "SelectFileOpen", text);
        text = pSelectFileSaveAs("Save", "a.txt", win);
        check(text && !*text, t, "SelectFileSaveAs", text);
        text = pSelectImageFile(win);
        check(text && !*text, t, "SelectImageFile", text);

        /* Copy and folders. */
        snprintf(win, sizeof win, "C:\\t%d\\src\\f1.txt", t);
        snprintf(win2, sizeof win2, "C:\\t%d\\copy\\r%d\\f1.txt", t, r);
        /* ForceCopyFile answers with the bytes written, so f1 must give 2900; copy\r<r> is new
           each round, so every copy must also create its parent folders. */
        check(pForceCopyFile(win, win2) == (int32_t)(sizeof data - 100), t, "ForceCopyFile", NULL);
        snprintf(win, sizeof win, "C:\\t%d\\dirs\\r%d\\a\\b", t, r);
        /* dirs\r<r>\a\b is new each round: the first call must create it with its parents (0), and
           the second must find it already there (-1). */
        check(pForceCreateDir(win) == 0, t, "ForceCreateDir new", NULL);
        check(pForceCreateDir(win) == -1, t, "ForceCreateDir existing", NULL);

        /* Path parts: the thread's own text stays while the others call. */
        snprintf(win, sizeof win, "C:\\t%d\\dir%d\\file%d.txt", t, r, t);
        snprintf(expect, sizeof expect, "C:\\t%d\\dir%d", t, r);
        /* folder points into this thread's result buffer; rereading it 50 times while the other
           threads call GetLongPath shows that their calls never overwrite this thread's text. */
        const char* folder = pGetLongPath(win, 1);
        for (int i = 0; i < 50; ++i)
            check(!strcmp(folder, expect), t, "GetLongPath kept", folder);
        snprintf(expect, sizeof expect, "dir%d", r);
        /* The inner answer lies in the very buffer the outer call writes to: for thread 1 in round
           3, GetLongPath gives "C:\t1\dir3" and GetLongName of that gives "dir3". */
        text = pGetLongName(pGetLongPath(win, 1), 1);
        check(!strcmp(text, expect), t, "GetLongName of GetLongPath", text);
        /* Mode 0 asks for the short form, which exists only for an existing path;
           dir<r>\file<t>.txt is never created. */
        text = pGetLongName(win, 0); /* no such path: empty */
        check(text && !*text, t, "GetLongName short form", text);
    }
    return NULL;
}

/* Exit status is 2 for a usage or setup failure, 1 when any answer was wrong and 0 otherwise. */
int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: thread_host LIBRARY WORKFOLDER [THREADS] [ROUNDS]\n");
        return 2;
    }
    /* atoi gives 0 for text that is not a number; the clamp further down raises that to one
       thread. */
    const int threads = argc > 3 ? atoi(argv[3]) : 8;
    if (argc > 4)
        rounds = atoi(argv[4]);
    snprintf(work, sizeof work, "%s", argv[2]);
    /* No display: the windows' exports must not wait for a user. */
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    char drives[4200];
    /* For a work folder /tmp/w this sets C=/tmp/w, so "C:\t0\src" stands for /tmp/w/t0/src, where
       the workers wrote their files. */
    snprintf(drives, sizeof drives, "C=%s", work);
    setenv("VL_DRIVES", drives, 1);

    /* RTLD_NOW resolves all of the library's symbols at load, so a missing dependency fails here
       with dlerror's message and not inside a worker's call. */
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
/* Each lookup fills the pointer BIND declared; an absent export makes main return 2 before any
   thread starts. */
#define LOOKUP(name)                                                                                         \
    do {                                                                                                     \
        if (!(p##name = (__typeof__(name)*)dlsym(library, #name))) {                                         \
            fprintf(stderr, "missing export %s\n", #name);                                                   \
            return 2;                                                                                        \
        }                                                                                                    \
    } while (0)
    LOOKUP(VELTZip);
    LOOKUP(VELTUnZip);
    LOOKUP(VELTNoFilesInZip);
    LOOKUP(DeGetRandomNum);
    LOOKUP(DeGetHexRandomName);
    LOOKUP(VbGetHexRandomName);
    LOOKUP(DeUsingWinNT);
    LOOKUP(VbUsingWinNT);
    LOOKUP(DeGetRegistryStrValue);
    LOOKUP(VbGetRegistryStrValue);
    LOOKUP(DeMD5String);
    LOOKUP(VbMD5String);
    LOOKUP(FindFiles);
    LOOKUP(FindFirstFile);
    LOOKUP(SelectFolder);
    LOOKUP(SelectFolderVB);
    LOOKUP(SelectFolderExt);
    LOOKUP(SelectFileOpen);
    LOOKUP(SelectFileSaveAs);
    LOOKUP(SelectImageFile);
    LOOKUP(ForceCopyFile);
    LOOKUP(ForceCreateDir);
    LOOKUP(GetLongPath);
    LOOKUP(GetLongName);

    pthread_t ids[64];
    /* ids holds 64, so the count is clamped: 0 or a negative number runs 1 thread, and 100 runs
       64. */
    const int count = threads < 1 ? 1 : threads > 64 ? 64 : threads;
    for (int i = 0; i < count; ++i)
        if (pthread_create(&ids[i], NULL, run, (void*)(intptr_t)i) != 0) {
            fprintf(stderr, "pthread_create: %s\n", strerror(errno));
            return 2;
        }
    for (int i = 0; i < count; ++i)
        pthread_join(ids[i], NULL);
    /* The library is closed only after every join, so its unload destructors run while no worker
       is inside it. */
    dlclose(library);
    const int bad = atomic_load(&wrong);
    printf("%d threads, %d rounds: %d wrong answers\n", count, rounds, bad);
    return bad == 0 ? 0 : 1;
}
