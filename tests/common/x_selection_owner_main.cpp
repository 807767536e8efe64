// An owner of the X clipboard that answers as a test asks it to, the ways real programs go wrong: it never
// answers, its increments never end or come slowly, its text comes in a type or format that is no text, or
// it lists more formats than one read of a few kilobytes holds. It prints "owning" once it owns the
// clipboard of $DISPLAY, "asked FORMAT" at each request (so a test sees who asked, and in what order), and
// ends when another takes it.
//
//   velmo_x_selection_owner silent                 asks nothing back, answers nothing
//   velmo_x_selection_owner endless                text in increments (INCR) that never end
//   velmo_x_selection_owner slow MS COUNT          text in COUNT increments, each MS after it was asked for
//                                                  (printing "sent N" as increment N goes)
//   velmo_x_selection_owner typed TYPE FORMAT      "Q1ABC" as TYPE (an atom's name; "asked": the format asked
//                                                  for) in FORMAT (8, 16 or 32)
//   velmo_x_selection_owner targets COUNT          COUNT formats of no use listed before UTF8_STRING, "Q1ABC"
//
// Increments carry "日本語" over and over, 65,536 bytes each, so characters straddle them.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{

xcb_connection_t* x = nullptr;

xcb_atom_t atom(const std::string& name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, uint16_t(name.size()), name.c_str()), nullptr);
    const xcb_atom_t found = reply != nullptr ? reply->atom : XCB_NONE;
    std::free(reply);
    return found;
}

std::string name(xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(x, xcb_get_atom_name(x, atom), nullptr);
    std::string found = reply != nullptr ? std::string(xcb_get_atom_name_name(reply),
                                                       std::size_t(xcb_get_atom_name_name_length(reply)))
                                         : std::string("?");
    std::free(reply);
    return found;
}

void notify(const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notice{};
    notice.response_type = XCB_SELECTION_NOTIFY;
    notice.time = request.time;
    notice.requestor = request.requestor;
    notice.selection = request.selection;
    notice.target = request.target;
    notice.property = property;
    xcb_send_event(x, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notice));
}

void put(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint8_t format, const void* data,
         uint32_t bytes)
{
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, property, type, format, bytes / (format / 8), data);
}

// Increment `index` of the endless and slow texts: "日本語" over and over, cut into 65,536 bytes.
std::string increment(int index)
{
    const std::string three = "日本語";
    std::string bytes;
    const std::size_t from = std::size_t(index) * 65'536 % three.size();
    while (bytes.size() < 65'536 + from)
        bytes += three;
    return bytes.substr(from, 65'536);
}

int usage()
{
    std::fputs("usage: velmo_x_selection_owner silent | endless | slow MS COUNT | typed TYPE FORMAT | "
               "targets COUNT\n",
               stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string mode = argv[1];
    const int first = argc > 2 ? std::atoi(argv[2]) : 0;
    const int second = argc > 3 ? std::atoi(argv[3]) : 0;
    int screenNumber = 0;
    x = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(x) != 0) {
        std::fputs("no display\n", stderr);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t window = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t targets = atom("TARGETS");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    const xcb_atom_t incr = atom("INCR");
    const std::vector<xcb_atom_t> texts{utf8, atom("STRING"), atom("text/plain;charset=utf-8")};

    std::vector<xcb_atom_t> offered;
    if (mode == "targets") {
        std::vector<xcb_intern_atom_cookie_t> asked;
        for (int i = 0; i < first; ++i) {
            const std::string name = "VELMO_OF_NO_USE_" + std::to_string(i);
            asked.push_back(xcb_intern_atom(x, 0, uint16_t(name.size()), name.c_str()));
        }
        for (const xcb_intern_atom_cookie_t cookie : asked) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(x, cookie, nullptr);
            offered.push_back(reply->atom);
            std::free(reply);
        }
    }
    offered.push_back(targets);
    offered.insert(offered.end(), texts.begin(), texts.end());

    xcb_set_selection_owner(x, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(x, xcb_get_selection_owner(x, clipboard), nullptr);
    if (owner == nullptr || owner->owner != window) {
        std::fputs("could not take the clipboard\n", stderr);
        return 1;
    }
    std::free(owner);
    std::puts("owning");
    std::fflush(stdout);

    // The increments under way: where they go, and how many went.
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        int sent = 0;
    };
    Transfer transfer;
    const std::string text = "Q1ABC";

    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        const uint8_t kind = event->response_type & 0x7f;
        if (kind == XCB_SELECTION_CLEAR) {
            std::free(event);
            break;
        }
        if (kind == XCB_SELECTION_REQUEST) {
            const auto* asked = reinterpret_cast<xcb_selection_request_event_t*>(event);
            std::printf("asked %s\n", name(asked->target).c_str());
            std::fflush(stdout);
        }
        if (kind == XCB_SELECTION_REQUEST && mode != "silent") {
            const auto request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
            const bool textAsked = std::find(texts.begin(), texts.end(), request.target) != texts.end();
            if (request.target == targets) {
                put(request.requestor, request.property, XCB_ATOM_ATOM, 32, offered.data(),
                    uint32_t(offered.size() * sizeof(xcb_atom_t)));
                notify(request, request.property);
            } else if (!textAsked) {
                notify(request, XCB_NONE);
            } else if (mode == "endless" || mode == "slow") {
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                xcb_change_window_attributes(x, request.requestor, XCB_CW_EVENT_MASK, &events);
                const uint32_t size = 65'536;
                put(request.requestor, request.property, incr, 32, &size, 4);
                notify(request, request.property);
                transfer = {request.requestor, request.property, request.target, 0};
            } else if (mode == "typed") {
                const xcb_atom_t type = std::string(argv[2]) == "asked" ? request.target : atom(argv[2]);
                const uint8_t format = uint8_t(second);
                const std::string padded = text + std::string(3, '\0'); // whole 16- and 32-bit units
                put(request.requestor, request.property, type, format, padded.data(),
                    uint32_t(format == 8 ? text.size() : padded.size() / 4 * 4));
                notify(request, request.property);
            } else {
                put(request.requestor, request.property, request.target, 8, text.data(),
                    uint32_t(text.size()));
                notify(request, request.property);
            }
        }
        if (kind == XCB_PROPERTY_NOTIFY && transfer.requestor != XCB_NONE) {
            const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(event);
            // The requestor took the last increment: the next one.
            if (change->window == transfer.requestor && change->atom == transfer.property &&
                change->state == XCB_PROPERTY_DELETE) {
                if (mode == "slow")
                    std::this_thread::sleep_for(std::chrono::milliseconds(first));
                const bool more = mode == "endless" || transfer.sent < second;
                const std::string piece = increment(transfer.sent);
                put(transfer.requestor, transfer.property, transfer.type, 8, piece.data(),
                    more ? uint32_t(piece.size()) : 0);
                ++transfer.sent;
                if (mode == "slow") {
                    xcb_flush(x);
                    std::printf("sent %d\n", transfer.sent);
                    std::fflush(stdout);
                }
                if (!more)
                    transfer = {};
            }
        }
        std::free(event);
        xcb_flush(x);
    }
    xcb_disconnect(x);
    return 0;
}
