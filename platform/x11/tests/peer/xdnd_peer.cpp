// Another program for the drag-and-drop tests: a small client of the X drag-and-drop protocol
// (version 5) over Xlib, as a source that drops data on a window and as a target window that
// takes a drop. It writes what happened, a line each, to the file it is given.
//
//   xdnd_peer drop WINDOW X Y TYPE DATA OUT [ACTION]
//       Offers the bytes of the file DATA under TYPE (through the XdndSelection), enters WINDOW,
//       moves to the root point X,Y with ACTION (copy by default), drops when the target accepts
//       and serves the data until the target finishes. Lines: "status ACCEPTED ACTION",
//       "request TARGET" per data request, "finished ACCEPTED ACTION" (or "refused").
//   xdnd_peer receive OUT X Y WIDTH HEIGHT [ACTION]
//       Maps a drag-aware window there, writes "ready WINDOW", accepts positions with ACTION
//       (the one the source asks for by default), and on a drop reads the text (UTF-8) and
//       writes "enter TYPES", "position", "data BYTES" (escaped: \n, \\) and "finished", then
//       ends. A leave writes "leave".
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Both globals are set once in main before Drop or Receive runs, and the helpers below use them
// without a null check, so none of them may be called earlier.
Display* s_display = nullptr;
FILE* s_out = nullptr;

// False for only_if_exists makes the server create a missing atom, so names such as PEER_TIME work
// without having been registered by anyone.
Atom A(const char* name) {
    return XInternAtom(s_display, name, False);
}

std::string Name(Atom atom) {
    // None is not a valid atom. Asking the server for its name would raise BadAtom, and Xlib's
    // default error handler ends the process.
    if (atom == None) return "None";
    char* name = XGetAtomName(s_display, atom);
    std::string text = name != nullptr ? name : "?";
    if (name != nullptr) XFree(name);
    return text;
}

void Line(const std::string& text) {
    std::fprintf(s_out, "%s\n", text.c_str());
    // Flushed per line so that whoever reads the file sees "ready" or "status" while this program
    // is still running.
    std::fflush(s_out);
}

double Now() {
    using namespace std::chrono;
    // The steady clock keeps deadlines unaffected by changes to the wall clock; only differences
    // between two calls mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The next event, waiting at most until the deadline; false after it.
bool Next(XEvent& event, double deadline) {
    // XPending sends buffered requests and looks in Xlib's own queue first. Events already read
    // from the socket would not wake poll. An event that is already waiting is returned even when
    // the deadline has passed.
    while (XPending(s_display) == 0) {
        double left = deadline - Now();
        if (left <= 0) return false;
        pollfd ready{ConnectionNumber(s_display), POLLIN, 0};
        // The added 1 rounds up: with 0.0004 s left, int(0.4) + 1 waits 1 ms instead of spinning
        // with a timeout of 0. The result of poll is not needed, since the loop checks the queue
        // and the clock again after a wake, a timeout or a signal.
        poll(&ready, 1, int(left * 1000) + 1);
    }
    XNextEvent(s_display, &event);
    return true;
}

void Send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    // Xlib carries format 32 data as longs, even where a long has 64 bits; 32 bits of each go over
    // the wire. Callers put their own window in l0, so the receiver knows whom to answer.
    long data[5] = {l0, l1, l2, l3, l4};
    for (int i = 0; i < 5; i++)
        event.xclient.data.l[i] = data[i];
    // With an empty event mask the event goes to the client that created the window, whatever that
    // client has selected.
    XSendEvent(s_display, to, False, NoEventMask, &event);
    XFlush(s_display);
}

// The server's time, from a property change of the window.
Time ServerTime(Window window) {
    XSelectInput(s_display, window, PropertyChangeMask);
    Atom stamp = A("PEER_TIME");
    // Appending zero bytes leaves the property's content alone but still produces a
    // PropertyNotify, which carries the server's time. The mask must be selected before this, or
    // no event would come.
    XChangeProperty(s_display, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    double deadline = Now() + 10;
    while (Next(event, deadline))
        if (event.type == PropertyNotify && event.xproperty.atom == stamp) return event.xproperty.time;
    // Reached only when no notify came within 10 seconds. Other events read during the wait are
    // dropped.
    return CurrentTime;
}

// Backslashes are doubled so that a real newline (written \n) and a backslash followed by n in the
// data (written \\n) stay distinct, and the data stays on one line.
std::string Escaped(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

int Drop(int argc, char** argv) {
    if (argc < 8) return 2;
    // Base 0 takes the decimal number that Receive prints after "ready" as well as a 0x form.
    Window target = Window(std::strtoul(argv[2], nullptr, 0));
    int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    Atom type = A(argv[5]);
    std::ifstream file(argv[6], std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    std::string data = read.str();
    Atom action = A(argc > 8 && std::strcmp(argv[8], "move") == 0 ? "XdndActionMove" : "XdndActionCopy");
    // Never mapped: it only owns the selection and is the address for the target's replies.
    Window source = XCreateSimpleWindow(s_display, DefaultRootWindow(s_display), 0, 0, 1, 1, 0, 0, 0);
    Time time = ServerTime(source);
    Atom selection = A("XdndSelection");
    // Ownership comes before XdndEnter, so the selection already has its owner when the target
    // learns of the drag. The same timestamp goes into the position and the drop.
    XSetSelectionOwner(s_display, selection, source, time);
    // The top byte of l1 is the protocol version. Its low bit stays clear, meaning at most three
    // types, given directly in l2 to l4; here there is one.
    Send(target, A("XdndEnter"), long(source), 5L << 24, long(type), 0, 0);
    // The root point is packed with x in the high 16 bits: 100,50 becomes 100 * 65536 + 50 =
    // 6553650.
    Send(target, A("XdndPosition"), long(source), 0, (long(x) << 16) | long(y), long(time), long(action));
    // One limit of 20 seconds covers both the wait for the status and the wait for the finish.
    double deadline = Now() + 20;
    bool accepted = false;
    XEvent event;
    while (Next(event, deadline)) {
        if (event.type == ClientMessage && event.xclient.message_type == A("XdndStatus")) {
            accepted = (event.xclient.data.l[1] & 1) != 0;
            Line("status " + std::to_string(accepted) + " " + Name(Atom(event.xclient.data.l[4])));
            break;
        }
    }
    // Also taken when no status arrived in time. A refusal is an ordinary outcome, so the exit
    // code is 0, unlike the timeout after a drop.
    if (!accepted) {
        Send(target, A("XdndLeave"), long(source), 0, 0, 0, 0);
        Line("refused");
        return 0;
    }
    Send(target, A("XdndDrop"), long(source), 0, long(time), 0, 0);
    while (Next(event, deadline)) {
        if (event.type == SelectionRequest) {
            const XSelectionRequestEvent& request = event.xselectionrequest;
            Line("request " + Name(request.target));
            XSelectionEvent reply{};
            reply.type = SelectionNotify;
            reply.requestor = request.requestor;
            reply.selection = request.selection;
            reply.target = request.target;
            reply.time = request.time;
            // None tells the requestor that the conversion failed. It stays so for any target but
            // the offered type, TARGETS included.
            reply.property = None;
            if (request.target == type) {
                // The bytes must be in the requestor's property before the SelectionNotify is
                // sent, because that event tells it to read them.
                XChangeProperty(s_display, request.requestor, request.property, type, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
                reply.property = request.property;
            }
            XSendEvent(s_display, request.requestor, False, NoEventMask, reinterpret_cast<XEvent*>(&reply));
            XFlush(s_display);
        } else if (event.type == ClientMessage && event.xclient.message_type == A("XdndFinished")) {
            Line("finished " + std::to_string(event.xclient.data.l[1] & 1) + " " +
                 Name(Atom(event.xclient.data.l[2])));
            return 0;
        }
    }
    Line("timeout");
    return 1;
}

int Receive(int argc, char** argv) {
    if (argc < 7) return 2;
    int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
    unsigned width = unsigned(std::atoi(argv[5])), height = unsigned(std::atoi(argv[6]));
    const char* answer = argc > 7 ? argv[7] : nullptr;
    XSetWindowAttributes attributes{};
    // Keeps the window manager from moving or framing the window, so it lies at exactly the given
    // root position.
    attributes.override_redirect = True;
    attributes.background_pixel = WhitePixel(s_display, DefaultScreen(s_display));
    attributes.event_mask = PropertyChangeMask;
    Window window = XCreateWindow(s_display, DefaultRootWindow(s_display), x, y, width, height, 0,
                                  CopyFromParent, InputOutput, CopyFromParent,
                                  CWOverrideRedirect | CWBackPixel | CWEventMask, &attributes);
    // An Atom rather than an int, because Xlib reads format 32 property data as an array of longs.
    Atom version = 5;
    XChangeProperty(s_display, window, A("XdndAware"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XMapRaised(s_display, window);
    // Waits until the server has handled the creation, the property and the mapping, so that a
    // drag started on seeing "ready" finds the window.
    XSync(s_display, False);
    Line("ready " + std::to_string(window));
    double deadline = Now() + 60;
    XEvent event;
    Window source = 0;
    std::vector<Atom> types;
    bool positioned = false;
    while (Next(event, deadline)) {
        if (event.type != ClientMessage) continue;
        const XClientMessageEvent& message = event.xclient;
        if (message.message_type == A("XdndEnter")) {
            source = Window(message.data.l[0]);
            types.clear();
            // A set low bit means the source offers more than three types and lists them in a
            // property on its window; otherwise they are in l2 to l4, with 0 for an unused slot.
            if ((message.data.l[1] & 1) != 0) {
                Atom got = None;
                int format = 0;
                unsigned long count = 0, after = 0;
                unsigned char* list = nullptr;
                // The length counts 32-bit units, so up to 64 atoms are read.
                XGetWindowProperty(s_display, source, A("XdndTypeList"), 0, 64, False, XA_ATOM, &got, &format,
                                   &count, &after, &list);
                for (unsigned long i = 0; list != nullptr && i < count; i++)
                    types.push_back(Atom(reinterpret_cast<long*>(list)[i]));
                if (list != nullptr) XFree(list);
            } else {
                for (int i = 2; i < 5; i++)
                    if (message.data.l[i] != 0) types.push_back(Atom(message.data.l[i]));
            }
            std::string names;
            for (Atom type : types) {
                if (!names.empty()) names += ',';
                names += Name(type);
            }
            Line("enter " + std::to_string(message.data.l[1] >> 24) + " " + names);
        } else if (message.message_type == A("XdndPosition") && Window(message.data.l[0]) == source) {
            // ACTION is a full atom name here, such as XdndActionMove, whereas Drop takes the
            // short word "move".
            Atom action = answer != nullptr ? A(answer) : Atom(message.data.l[4]);
            // Only the first position of a drag is written, however often the pointer moves; a
            // leave arms it again.
            if (!positioned) Line("position " + Name(Atom(message.data.l[4])));
            positioned = true;
            // 3 sets bit 0 (accepted) and bit 1 (keep sending positions), with an empty rectangle.
            Send(source, A("XdndStatus"), long(window), 3, 0, 0, long(action));
        } else if (message.message_type == A("XdndLeave") && Window(message.data.l[0]) == source) {
            Line("leave");
            positioned = false;
        } else if (message.message_type == A("XdndDrop") && Window(message.data.l[0]) == source) {
            Atom want = A("text/plain;charset=utf-8");
            Atom property = A("PEER_DATA");
            // The owner answers with a SelectionNotify once the data is in PEER_DATA on this
            // window. The text type is requested whether or not it was listed; an owner that can't
            // supply it answers with property None, which ends as "nodata".
            XConvertSelection(s_display, A("XdndSelection"), want, property, window, Time(message.data.l[2]));
            XFlush(s_display);
            std::string data;
            bool got_data = false;
            while (Next(event, deadline)) {
                if (event.type != SelectionNotify) continue;
                if (event.xselection.property != None) {
                    Atom type = None;
                    int format = 0;
                    unsigned long count = 0, after = 0;
                    unsigned char* bytes = nullptr;
                    // 1 << 20 units of four bytes allow 4 MiB. True deletes the property once it
                    // has been read to its end.
                    XGetWindowProperty(s_display, window, property, 0, 1 << 20, True, AnyPropertyType, &type,
                                       &format, &count, &after, &bytes);
                    if (bytes != nullptr) {
                        data.assign(reinterpret_cast<const char*>(bytes), count);
                        XFree(bytes);
                        got_data = true;
                    }
                }
                break;
            }
            Atom action = answer != nullptr ? A(answer) : A("XdndActionCopy");
            Line(got_data ? "data " + Escaped(data) : "nodata");
            // Sent even when no data came, with the success bit 0 and action None, so the source
            // need not wait for its own timeout.
            Send(source, A("XdndFinished"), long(window), got_data ? 1 : 0, long(got_data ? action : None), 0,
                 0);
            Line("finished");
            XDestroyWindow(s_display, window);
            XSync(s_display, False);
            return 0;
        }
    }
    Line("timeout");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    s_display = XOpenDisplay(nullptr);
    if (s_display == nullptr) return 3;
    std::string mode = argv[1];
    // The place of OUT depends on the mode: the seventh argument for drop, the second otherwise.
    // It is opened before the mode runs because both modes report through Line.
    const char* out = mode == "drop" ? (argc > 7 ? argv[7] : nullptr) : argv[2];
    if (out == nullptr) return 2;
    s_out = std::fopen(out, "w");
    if (s_out == nullptr) return 4;
    int result = mode == "drop" ? Drop(argc, argv) : mode == "receive" ? Receive(argc, argv) : 2;
    std::fclose(s_out);
    XCloseDisplay(s_display);
    return result;
}
