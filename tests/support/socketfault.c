/* Fails one receive on a socket with EIO, as a failing network stack
 * would, for the fault tests. KORVADEL_SOCKET_FAULT holds texts, one per
 * line: once the program has sent each of them in turn (each in a later
 * send than the one before), its next receive fails without reading. A
 * fault counted by receives (strace's when=) lands elsewhere on a busy
 * machine: the number of receives that find nothing waiting yet varies. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>

static size_t textsSent;
static int spent;

/* The index-th text of the setting, or NULL past the last. */
static const char* Text(size_t index, size_t* length)
{
    const char* text = getenv("KORVADEL_SOCKET_FAULT");
    for (; text != NULL && index > 0; --index) {
        text = strchr(text, '\n');
        text = text != NULL ? text + 1 : NULL;
    }
    if (text == NULL || *text == '\0') {
        return NULL;
    }
    const char* end = strchr(text, '\n');
    *length = end != NULL ? (size_t)(end - text) : strlen(text);
    return text;
}

static void NoteSent(const void* buffer, ssize_t sent)
{
    size_t length = 0;
    const char* text = Text(textsSent, &length);
    if (sent > 0 && text != NULL && memmem(buffer, (size_t)sent, text, length) != NULL) {
        ++textsSent;
    }
}

static int Fails(void)
{
    size_t length = 0;
    if (spent || textsSent == 0 || Text(textsSent, &length) != NULL) {
        return 0;
    }
    spent = 1;
    errno = EIO;
    return 1;
}

ssize_t send(int socket, const void* buffer, size_t length, int flags)
{
    ssize_t (*next)(int, const void*, size_t, int) = dlsym(RTLD_NEXT, "send");
    ssize_t sent = next(socket, buffer, length, flags);
    NoteSent(buffer, sent);
    return sent;
}

ssize_t sendto(int socket, const void* buffer, size_t length, int flags, const struct sockaddr* to,
               socklen_t toLength)
{
    ssize_t (*next)(int, const void*, size_t, int, const struct sockaddr*, socklen_t) = dlsym(RTLD_NEXT, "sendto");
    ssize_t sent = next(socket, buffer, length, flags, to, toLength);
    NoteSent(buffer, sent);
    return sent;
}

ssize_t recv(int socket, void* buffer, size_t length, int flags)
{
    ssize_t (*next)(int, void*, size_t, int) = dlsym(RTLD_NEXT, "recv");
    return Fails() ? -1 : next(socket, buffer, length, flags);
}

ssize_t recvfrom(int socket, void* buffer, size_t length, int flags, struct sockaddr* from, socklen_t* fromLength)
{
    ssize_t (*next)(int, void*, size_t, int, struct sockaddr*, socklen_t*) = dlsym(RTLD_NEXT, "recvfrom");
    return Fails() ? -1 : next(socket, buffer, length, flags, from, fromLength);
}
