/* A library that no test should ever see loaded: loading it (its
 * constructor, or SQLite's extension entry point for "loadmarker.so")
 * creates the file that KORVADEL_LOAD_MARKER names. */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

static void LeaveMarker(void)
{
    const char* path = getenv("KORVADEL_LOAD_MARKER");
    if (path != NULL && *path != '\0') {
        int fd = open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
        }
    }
}

__attribute__((constructor)) static void OnLoad(void)
{
    LeaveMarker();
}

int sqlite3_loadmarker_init(void* db, char** error, const void* api)
{
    (void)db;
    (void)error;
    (void)api;
    LeaveMarker();
    return 0;
}
