// Drops files on a window as a file manager does, through the X drag-and-drop
// protocol: enter, position, the target's status, drop, the selection's
// conversion to a URI list, and the target's finish.
//   xdnd_drop WINDOW X Y FILE...   (WINDOW as a number, X Y in its pixels)
// Exits 0 once the target said it finished, 1 when it refused or timed out.

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

// Speaks the source side of a drag from one process with no mouse involved. main turns the paths
// into one URI list first, checks that the target takes drops, then creates a window to own the
// selection and sends enter and position together. From there the event loop is driven by what the
// target sends: an accepting status triggers the drop, selection requests are answered from the
// list, and the finish ends the program. The display, the two windows and the atoms are shared by
// main and Send, so they must be set before the first Send.
static Display* dpy;
static Window source, target;
static Atom aAware, aEnter, aPosition, aStatus, aDrop, aFinished, aSelection, aCopy, aUriList;

// Puts the source window in the first data slot of each message, so the target knows where to
// reply. XSendEvent only queues the message; the flush gets it out before the caller starts
// waiting.
static void Send(Atom type, long l1, long l2, long l3, long l4) {
    XEvent e;
    memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.display = dpy;
    e.xclient.window = target;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)source;
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(dpy, target, False, NoEventMask, &e);
    XFlush(dpy);
}

// The next event within the deadline; 0 when none came.
static int NextEvent(XEvent* e, time_t deadline) {
    // Poll sleeps only when Xlib's own queue is empty, since events already read from the socket
    // would not wake it. The 100 ms limit lets the deadline be checked while nothing arrives.
    while (!XPending(dpy)) {
        if (time(NULL) > deadline)
            return 0;
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 100);
    }
    XNextEvent(dpy, e);
    return 1;
}

// file:// and the path with every byte outside the unreserved set escaped.
static void AppendUri(char* out, size_t room, const char* path) {
    static const char hex[] = "0123456789ABCDEF";
    size_t n = strlen(out);
    n += (size_t)snprintf(out + n, room - n, "file://");
    // Unsigned bytes keep the hex table index in range for non-ASCII names: 0xE4 gives %E4. The
    // margin of four leaves room for a full escape and the terminating zero.
    for (const unsigned char* c = (const unsigned char*)path; *c && n + 4 < room; ++c) {
        if ((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') ||
            strchr("/-._~", *c)) {
            out[n++] = (char)*c;
        } else {
            out[n++] = '%';
            out[n++] = hex[*c >> 4];
            out[n++] = hex[*c & 15];
        }
    }
    // A URI list ends each entry with CR LF, so the next call can append straight after it.
    if (n + 3 < room) {
        out[n++] = '\r';
        out[n++] = '\n';
    }
    out[n] = 0;
}

int main(int argc, char** argv) {
    if (argc < 5) {
        fprintf(stderr, "usage: xdnd_drop WINDOW X Y FILE...\n");
        return 2;
    }
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "xdnd_drop: no display\n");
        return 1;
    }
    target = (Window)strtoul(argv[1], NULL, 0);
    const int x = atoi(argv[2]), y = atoi(argv[3]);
    // Static storage starts zeroed, so the first AppendUri finds an empty string to append to.
    static char uris[65536];
    for (int i = 4; i < argc; ++i)
        AppendUri(uris, sizeof uris, argv[i]);

    aAware = XInternAtom(dpy, "XdndAware", False);
    aEnter = XInternAtom(dpy, "XdndEnter", False);
    aPosition = XInternAtom(dpy, "XdndPosition", False);
    aStatus = XInternAtom(dpy, "XdndStatus", False);
    aDrop = XInternAtom(dpy, "XdndDrop", False);
    aFinished = XInternAtom(dpy, "XdndFinished", False);
    aSelection = XInternAtom(dpy, "XdndSelection", False);
    aCopy = XInternAtom(dpy, "XdndActionCopy", False);
    aUriList = XInternAtom(dpy, "text/uri-list", False);

    // The target says which version of the protocol it speaks.
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    long version = 0;
    // Xlib hands back 32-bit property items as longs, hence the cast. Without the property,
    // version stays 0 and the window is turned down below.
    if (XGetWindowProperty(dpy, target, aAware, 0, 1, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != NULL && count == 1)
        version = *(long*)data;
    if (data)
        XFree(data);
    if (version < 3) {
        fprintf(stderr, "xdnd_drop: window 0x%lx takes no drops (XdndAware %ld)\n",
                (unsigned long)target, version);
        return 1;
    }
    // Speaks the lower of both versions: a target at 4 gets 4, one at 7 gets 5.
    if (version > 5)
        version = 5;

    // Never mapped; it exists to own the selection and receive the replies. Ownership comes before
    // the messages because the target fetches the list through the selection.
    source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, aSelection, source, CurrentTime);
    int rootX = 0, rootY = 0;
    Window child;
    XTranslateCoordinates(dpy, target, DefaultRootWindow(dpy), x, y, &rootX, &rootY, &child);

    Send(aEnter, version << 24, (long)aUriList, None, None);
    // Root coordinates share one long, x in the high half: 300, 200 becomes 0x012C00C8.
    Send(aPosition, 0, ((long)rootX << 16) | rootY, CurrentTime, (long)aCopy);
    const time_t deadline = time(NULL) + 10;
    XEvent e;
    int dropped = 0;
    while (NextEvent(&e, deadline)) {
        // A target may send several statuses; the flag keeps the drop to one.
        if (e.type == ClientMessage && e.xclient.message_type == aStatus && !dropped) {
            if (!(e.xclient.data.l[1] & 1)) {
                fprintf(stderr, "xdnd_drop: the target refuses the files\n");
                return 1;
            }
            Send(aDrop, 0, CurrentTime, 0, 0);
            dropped = 1;
        } else if (e.type == SelectionRequest) {
            XSelectionRequestEvent* r = &e.xselectionrequest;
            XEvent reply;
            memset(&reply, 0, sizeof reply);
            reply.xselection.type = SelectionNotify;
            reply.xselection.display = dpy;
            reply.xselection.requestor = r->requestor;
            reply.xselection.selection = r->selection;
            reply.xselection.target = r->target;
            reply.xselection.time = r->time;
            // None tells the requestor the conversion failed, and stays so for any type but the
            // URI list.
            reply.xselection.property = None;
            if (r->target == aUriList) {
                // Older requestors may name no property; the convention is then to use the target
                // atom.
                const Atom property = r->property != None ? r->property : r->target;
                XChangeProperty(dpy, r->requestor, property, aUriList, 8, PropModeReplace,
                                (const unsigned char*)uris, (int)strlen(uris));
                reply.xselection.property = property;
            }
            XSendEvent(dpy, r->requestor, False, NoEventMask, &reply);
            XFlush(dpy);
        } else if (e.type == ClientMessage && e.xclient.message_type == aFinished) {
            XCloseDisplay(dpy);
            return 0;
        }
    }
    fprintf(stderr, "xdnd_drop: no %s from the target in time\n", dropped ? "finish" : "status");
    return 1;
}
