// The display's moves: objects carried along a path of points, one step each time a wait runs
// them, segment by segment at a constant speed.
#include "runtime/display.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

uint32_t Xomovespeed = 200;
uint32_t Xosyncrate = 20;

struct XoMove {
    XoObjectHandle target;
    // The path, copied from the caller.
    std::vector<XoPoint> points;
    uint16_t segment = 0;
    // Where the object's top-left goes at the end of the segment, the segment's extent, its
    // start time, duration and the speed of the whole move.
    int16_t end_x = 0;
    int16_t end_y = 0;
    double delta_x = 0;
    double delta_y = 0;
    double start = 0;
    double duration = 0;
    double speed = 0;
    bool no_message = false;
};

namespace {

double Length(const XoPoint& from, const XoPoint& to) {
    return std::hypot(double(to.x) - from.x, double(to.y) - from.y);
}

// A top-left held to the 16-bit range: a path near the last coordinate stops the object there
// instead of wrapping it round to the other side.
int16_t Coordinate(double value) {
    return static_cast<int16_t>(std::clamp(value, double(INT16_MIN), double(INT16_MAX)));
}

// The top-left that puts the object's centre on the point.
void TopLeftFor(const XoObject* object, const XoPoint& point, int16_t& r_x, int16_t& r_y) {
    const XoRectangle& rect = object->getRect();
    r_x = Coordinate(point.x - rect.width / 2);
    r_y = Coordinate(point.y - rect.height / 2);
}

void PlaceAt(XoObject* object, int16_t x, int16_t y) {
    XoRectangle rect = object->getRect();
    if (rect.x == x && rect.y == y) return;
    rect.x = x;
    rect.y = y;
    object->setRect(rect);
}

// Makes the move's segment current, starting at `start`.
void BeginSegment(XoMove& move, uint16_t segment, double start) {
    move.segment = segment;
    const XoPoint& from = move.points[segment];
    const XoPoint& to = move.points[segment + 1];
    move.delta_x = double(to.x) - from.x;
    move.delta_y = double(to.y) - from.y;
    move.start = start;
    move.duration = move.speed > 0 ? Length(from, to) / move.speed : 0;
    TopLeftFor(move.target.get(), to, move.end_x, move.end_y);
}

} // namespace

bool XoDisplay::startMove(XoObject* object, const XoPoint* points, uint16_t count, double& x_duration,
                          bool no_message) {
    if (object == nullptr || points == nullptr || count < 2) return false;
    stopMove(object, false);
    XoMove* move = new (std::nothrow) XoMove();
    if (move == nullptr) return false;
    try {
        move->points.assign(points, points + count);
        m_moves.push_back(move);
    } catch (const std::bad_alloc&) {
        delete move;
        return false;
    }
    move->target.assign(object);
    move->no_message = no_message;
    double length = 0;
    for (uint16_t i = 0; i + 1 < count; i++)
        length += Length(points[i], points[i + 1]);
    if (x_duration > 0) {
        move->speed = length / x_duration;
    } else {
        move->speed = Xomovespeed == 0 ? 1 : Xomovespeed;
        x_duration = length / move->speed;
    }
    int16_t x = 0;
    int16_t y = 0;
    TopLeftFor(object, points[0], x, y);
    PlaceAt(object, x, y);
    BeginSegment(*move, 0, m_lock_moves ? m_lock_time : XoSystemGetCurrentTime());
    return true;
}

void XoDisplay::stopMove(XoObject* object, bool finish) {
    for (auto at = m_moves.begin(); at != m_moves.end(); ++at) {
        XoMove* move = *at;
        if (!move->target.refersTo(object)) continue;
        if (finish) {
            int16_t x = 0;
            int16_t y = 0;
            TopLeftFor(object, move->points.back(), x, y);
            PlaceAt(object, x, y);
        }
        m_moves.erase(at);
        delete move;
        return;
    }
}

void XoDisplay::runMoves(double now, double& x_next) {
    if (m_lock_moves || m_moves.empty()) return;
    x_next = std::min(x_next, now + Xosyncrate / 1000.0);
    bool moved = false;
    for (size_t i = 0; i < m_moves.size();) {
        XoMove* move = m_moves[i];
        XoObject* object = move->target.get();
        if (object == nullptr) {
            m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
            delete move;
            continue;
        }
        const XoRectangle& rect = object->getRect();
        bool done = now >= move->start + move->duration || (rect.x == move->end_x && rect.y == move->end_y);
        int16_t x = move->end_x;
        int16_t y = move->end_y;
        if (!done) {
            const XoPoint& from = move->points[move->segment];
            double elapsed = now - move->start;
            x = Coordinate(std::trunc(from.x + elapsed * move->delta_x / move->duration) - rect.width / 2);
            y = Coordinate(std::trunc(from.y + elapsed * move->delta_y / move->duration) - rect.height / 2);
        }
        if (x != rect.x || y != rect.y) {
            PlaceAt(object, x, y);
            moved = true;
        }
        if (!done) {
            i++;
            continue;
        }
        double left = now - (move->start + move->duration);
        uint16_t last = static_cast<uint16_t>(move->points.size() - 2);
        if (move->segment < last) {
            // On to the segments the time left over reaches into.
            uint16_t segment = move->segment;
            for (;;) {
                BeginSegment(*move, ++segment, now);
                if (segment == last || left < move->duration) break;
                left -= move->duration;
            }
            double used = std::min(std::max(left, 0.0), move->duration);
            move->start = now - used;
            i++;
            continue;
        }
        m_moves.erase(m_moves.begin() + static_cast<std::ptrdiff_t>(i));
        bool no_message = move->no_message;
        delete move;
        if (no_message) continue;
        if (Xolockmessages)
            addMessage(object, XoNAME("moveStopped"), nullptr, nullptr);
        else
            object->sendMessage(XoNAME("moveStopped"), nullptr);
    }
    if (moved && (XoPendingUpdatesGet() & kXoPendingUpdateDeletions) != 0)
        XoPendingUpdatesFlush(kXoPendingUpdateDeletions);
}

void XoDisplay::clearMoves() {
    for (XoMove* move : m_moves)
        delete move;
    m_moves.clear();
}

void XoDisplay::setLockMoves(bool lock) {
    if (lock == m_lock_moves) return;
    double now = XoSystemGetCurrentTime();
    if (lock) {
        m_lock_time = now;
    } else {
        for (XoMove* move : m_moves)
            move->start += now - m_lock_time;
    }
    m_lock_moves = lock;
}

bool XoDisplay::listMovingObjects(XoStringRef& r_list) {
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return false;
    bool first = true;
    for (XoMove* move : m_moves) {
        XoObject* object = move->target.get();
        if (object == nullptr) continue;
        XoAutoRef<XoString> id;
        if (!object->getNameProperty(kXoObjectNameLongId, 0, id.out()) ||
            !XoStringAppendFormat(list.get(), first ? "%@" : "\n%@", id.get()))
            return false;
        first = false;
    }
    r_list = list.take();
    return true;
}
