/*
 * Runs a test program and injects input into the X display for it through XTest.
 *
 *     xtest_injector PROGRAM [ARG...]
 *
 * The program asks for input by writing a request line to its standard output and waits for the
 * line "ok" on its standard input, which comes once the X server has processed the injection (a
 * round trip after it). Requests:
 *
 *     @inject key CODE 1|0        a raw X keycode pressed or released
 *     @inject button N 1|0        pointer button N (1 left, 2 middle, 3 right, 4/5 wheel, 8 back)
 *     @inject motion DX DY        relative pointer motion
 *     @inject warp X Y            the pointer to a position on the root window
 *
 * The program finds FRAMEINPUT_XTEST_INJECTOR=1 in its environment. Every other line is copied
 * to this program's standard output. Exits with the program's status,
 * or 124 if it outlives its time limit (it is then killed).
 */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

/* Below the time CTest gives the whole test, so that this program ends it and says why. */
enum { kTimeLimitSeconds = 240 };

static xcb_connection_t *g_connection;
static xcb_window_t g_root;

static int Inject(const char *request) {
    char what[16];
    int first = 0, second = 0;
    if (sscanf(request, "%15s %d %d", what, &first, &second) != 3) {
        return 0;
    }
    if (strcmp(what, "key") == 0) {
        xcb_test_fake_input(g_connection, second ? XCB_KEY_PRESS : XCB_KEY_RELEASE, (uint8_t)first,
                            XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    } else if (strcmp(what, "button") == 0) {
        xcb_test_fake_input(g_connection, second ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
                            (uint8_t)first, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    } else if (strcmp(what, "motion") == 0) {
        /* detail 1: the coordinates are a move, not a position */
        xcb_test_fake_input(g_connection, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE,
                            (int16_t)first, (int16_t)second, 0);
    } else if (strcmp(what, "warp") == 0) {
        xcb_test_fake_input(g_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, g_root,
                            (int16_t)first, (int16_t)second, 0);
    } else {
        return 0;
    }
    /* A reply means the server has handled every request before it. */
    free(xcb_get_input_focus_reply(g_connection, xcb_get_input_focus(g_connection), NULL));
    return xcb_connection_has_error(g_connection) == 0;
}

static int ChildStatus(pid_t child, int options) {
    int status = 0;
    const pid_t done = waitpid(child, &status, options);
    if (done != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: %s PROGRAM [ARG...]\n", argv[0]);
        return 2;
    }
    g_connection = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(g_connection)) {
        fprintf(stderr, "xtest_injector: no X display\n");
        return 2;
    }
    g_root = xcb_setup_roots_iterator(xcb_get_setup(g_connection)).data->root;

    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) {
        perror("pipe");
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    const pid_t child = fork();
    if (child == 0) {
        dup2(toChild[0], STDIN_FILENO);
        dup2(fromChild[1], STDOUT_FILENO);
        close(toChild[0]);
        close(toChild[1]);
        close(fromChild[0]);
        close(fromChild[1]);
        setenv("FRAMEINPUT_XTEST_INJECTOR", "1", 1);
        execvp(argv[1], argv + 1);
        perror(argv[1]);
        _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);

    /* Helper processes of the child may keep its output pipe open after it has exited, so the
       end is the child's exit, not the end of the pipe. */
    const time_t deadline = time(NULL) + kTimeLimitSeconds;
    char line[4096];
    size_t length = 0;
    int status = -1;
    for (;;) {
        struct pollfd readable = {fromChild[0], POLLIN, 0};
        const int ready = poll(&readable, 1, 100);
        if (ready > 0 && (readable.revents & (POLLIN | POLLHUP))) {
            const ssize_t count = read(fromChild[0], line + length, sizeof line - 1 - length);
            if (count > 0) {
                length += (size_t)count;
                char *start = line;
                char *end;
                while ((end = memchr(start, '\n', length - (size_t)(start - line))) != NULL) {
                    *end = '\0';
                    if (strncmp(start, "@inject ", 8) == 0) {
                        const char *answer = Inject(start + 8) ? "ok\n" : "failed\n";
                        if (write(toChild[1], answer, strlen(answer)) < 0) {
                            perror("write");
                        }
                    } else {
                        printf("%s\n", start);
                    }
                    start = end + 1;
                }
                length -= (size_t)(start - line);
                memmove(line, start, length);
                if (length == sizeof line - 1) {
                    fwrite(line, 1, length, stdout);
                    length = 0;
                }
                fflush(stdout);
                continue;
            }
            if (count == 0) {
                status = ChildStatus(child, 0);
                break;
            }
            if (errno != EINTR) {
                perror("read");
            }
        }
        status = ChildStatus(child, WNOHANG);
        if (status >= 0) {
            /* What it wrote just before it exited. */
            struct pollfd rest = {fromChild[0], POLLIN, 0};
            while (poll(&rest, 1, 0) > 0 && (rest.revents & POLLIN) && length < sizeof line - 1) {
                const ssize_t count = read(fromChild[0], line + length, sizeof line - 1 - length);
                if (count <= 0) {
                    break;
                }
                length += (size_t)count;
            }
            break;
        }
        if (time(NULL) > deadline) {
            fprintf(stderr, "xtest_injector: %s ran over %d s, killed\n", argv[1],
                    kTimeLimitSeconds);
            kill(child, SIGKILL);
            ChildStatus(child, 0);
            status = 124;
            break;
        }
    }
    if (length > 0) {
        fwrite(line, 1, length, stdout);
        putchar('\n');
    }
    xcb_disconnect(g_connection);
    return status;
}
