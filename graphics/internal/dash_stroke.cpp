// Dashed strokes cut into pieces within reach of the clip.
#include "graphics/internal/dash_stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

struct Point {
    double x, y;
};

// At most this many pieces are cut within the clip's reach, so that the work stays bounded for
// any values a stack file holds.
constexpr double kMaxPieces = double(1 << 16);
// Strokes up to this width that are too dense to cut are left to cairo's dashing.
constexpr double kMaxCutWidth = 4;

// The position within the pattern: the current length's index and what is left of it.
struct DashState {
    const double* lengths;
    uint32_t count;
    double period;
    uint32_t index = 0;
    double left = 0;
    bool on() const { return index % 2 == 0; }
    void start(double phase) {
        double at = std::fmod(phase, period);
        if (at < 0) at += period;
        index = 0;
        while (at >= lengths[index % count]) {
            at -= lengths[index % count];
            index = (index + 1) % (2 * count);
        }
        left = lengths[index % count] - at;
    }
    void next() {
        index = (index + 1) % (2 * count);
        left = lengths[index % count];
    }
    // Moves on by `distance` without making pieces.
    void skip(double distance) {
        if (distance < left) {
            left -= distance;
            return;
        }
        distance -= left;
        next();
        distance = std::fmod(distance, period);
        while (distance >= left) {
            distance -= left;
            next();
        }
        left -= distance;
    }
};

struct Box {
    double x1, y1, x2, y2;
    bool meets(Point a, Point b) const {
        return std::max(a.x, b.x) >= x1 && std::min(a.x, b.x) <= x2 && std::max(a.y, b.y) >= y1 &&
               std::min(a.y, b.y) <= y2;
    }
};

// The part [t0, t1] of the segment a → b inside the box (Liang-Barsky); false when none.
bool ClipSegment(const Box& box, Point a, Point b, double& t0, double& t1) {
    t0 = 0;
    t1 = 1;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - box.x1, box.x2 - a.x, a.y - box.y1, box.y2 - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    return true;
}

constexpr size_t kBatchPieces = 32;

struct Batch {
    std::vector<Point> points;
    std::vector<size_t> ends;
};

class Dasher {
  public:
    Dasher(cairo_t* cr, DashState state, double phase, const Box& reach)
        : m_cr(cr), m_state(state), m_phase(phase), m_reach(reach) {}

    void beginSubpath(Point at) {
        finishSubpath(false);
        m_state.start(m_phase);
        m_first_open = m_state.on();
        m_at_start = true;
        m_first.clear();
        m_piece.clear();
        if (m_state.on()) m_piece.push_back(at);
    }

    void segment(Point a, Point b) {
        double length = std::hypot(b.x - a.x, b.y - a.y);
        if (!(length > 0)) return;
        double t0 = 0, t1 = 1;
        if (!m_reach.meets(a, b) || !ClipSegment(m_reach, a, b, t0, t1)) {
            skip(length, b);
            return;
        }
        if (t0 > 0) skip(t0 * length, Along(a, b, t0));
        double done = t0 * length, stop = t1 * length;
        while (stop - done >= m_state.left) {
            done += m_state.left;
            Point at = Along(a, b, done / length);
            if (m_state.on()) {
                m_piece.push_back(at);
                endPiece();
            }
            m_state.next();
            m_at_start = false;
            if (m_state.on()) m_piece.push_back(at);
        }
        m_state.left -= stop - done;
        if (t1 < 1) {
            if (m_state.on()) m_piece.push_back(Along(a, b, t1));
            skip((1 - t1) * length, b);
        } else if (m_state.on()) {
            m_piece.push_back(b);
        }
    }

    // Ends the sub-path; a closed one joins its last piece to its first when both meet its start.
    void finishSubpath(bool closed) {
        if (closed && m_state.on() && !m_first.empty() && !m_piece.empty()) {
            m_piece.insert(m_piece.end(), m_first.begin() + 1, m_first.end());
            emit(m_piece, true);
        } else {
            endPiece();
            if (!m_first.empty()) emit(m_first, true);
        }
        m_first.clear();
        m_piece.clear();
    }

    void finish() {
        finishSubpath(false);
        for (Batch& batch : m_batches)
            flush(batch);
        cairo_new_path(m_cr);
    }

  private:
    static Point Along(Point a, Point b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }

    // Passes over a stretch out of reach: the piece ends before it and one starts after it.
    void skip(double distance, Point to) {
        endPiece();
        m_state.skip(distance);
        m_at_start = false;
        if (m_state.on()) m_piece.push_back(to);
    }

    void endPiece() {
        if (m_piece.empty()) return;
        if (m_at_start && m_first_open && m_first.empty()) {
            // The first piece of the sub-path waits: a closed path joins it to its last.
            m_first = m_piece;
        } else {
            emit(m_piece);
        }
        m_piece.clear();
    }

    // Pieces go to two batches in turn, so that neighbours never share a path; a batch is
    // stroked when it is full, which keeps each rasterisation small.
    // The first piece of a sub-path, emitted last, goes to a batch of its own.
    void emit(const std::vector<Point>& piece, bool first = false) {
        if (piece.size() < 2) return;
        Batch& batch = m_batches[first ? 2 : m_next_batch];
        if (!first) m_next_batch ^= 1;
        batch.points.insert(batch.points.end(), piece.begin(), piece.end());
        batch.ends.push_back(batch.points.size());
        if (batch.ends.size() >= kBatchPieces) flush(batch);
    }

    void flush(Batch& batch) {
        size_t from = 0;
        for (size_t end : batch.ends) {
            cairo_move_to(m_cr, batch.points[from].x, batch.points[from].y);
            for (size_t i = from + 1; i < end; ++i)
                cairo_line_to(m_cr, batch.points[i].x, batch.points[i].y);
            from = end;
        }
        if (!batch.ends.empty()) cairo_stroke(m_cr);
        batch.points.clear();
        batch.ends.clear();
    }

    cairo_t* m_cr;
    DashState m_state;
    double m_phase;
    Box m_reach;
    Batch m_batches[3];
    int m_next_batch = 0;
    bool m_first_open = false, m_at_start = false;
    std::vector<Point> m_first, m_piece;
};

} // namespace

bool XoGStrokeDashed(cairo_t* cr, const double* dashes, uint32_t count, double phase, double width,
                     double reach) {
    double sum = 0;
    for (uint32_t i = 0; i < count; ++i) {
        if (!(dashes[i] >= 0)) return false;
        sum += dashes[i];
    }
    if (count == 0 || !(sum > 0) || !std::isfinite(sum)) return false;
    // An odd pattern repeats with on and off swapped: the period covers it twice.
    DashState state{dashes, count, count % 2 == 0 ? sum : 2 * sum};

    Box box{};
    cairo_clip_extents(cr, &box.x1, &box.y1, &box.x2, &box.y2);
    box = Box{box.x1 - reach, box.y1 - reach, box.x2 + reach, box.y2 + reach};

    cairo_path_t* path = cairo_copy_path_flat(cr);
    if (path == nullptr || path->status != CAIRO_STATUS_SUCCESS) {
        cairo_path_destroy(path);
        return false;
    }
    // The length within reach bounds the pieces to make.
    double inside = 0;
    Point current{0, 0}, start{0, 0};
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        if (data->header.type == CAIRO_PATH_MOVE_TO) {
            current = start = Point{data[1].point.x, data[1].point.y};
            continue;
        }
        Point to =
            data->header.type == CAIRO_PATH_CLOSE_PATH ? start : Point{data[1].point.x, data[1].point.y};
        double t0, t1;
        if (box.meets(current, to) && ClipSegment(box, current, to, t0, t1))
            inside += (t1 - t0) * std::hypot(to.x - current.x, to.y - current.y);
        current = to;
    }
    double pieces = inside / state.period * (count % 2 == 0 ? count / 2 : count);
    if (pieces > kMaxPieces) {
        cairo_path_destroy(path);
        // Too dense to cut: a thin stroke goes to cairo's own dashing, whose cost is its length;
        // a wide one is drawn solid, since its pieces cover each other.
        if (width <= kMaxCutWidth) return false;
        cairo_stroke(cr);
        return true;
    }

    // The pieces make a coverage mask through which the source is put down once, so that a
    // translucent paint is not laid twice where pieces meet. Batches add their coverage:
    // pieces that share a pixel without overlapping sum to what one path would cover.
    cairo_new_path(cr);
    cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    Dasher dasher(cr, state, phase, box);
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t* data = &path->data[i];
        switch (data->header.type) {
        case CAIRO_PATH_MOVE_TO:
            current = start = Point{data[1].point.x, data[1].point.y};
            dasher.beginSubpath(current);
            break;
        case CAIRO_PATH_LINE_TO: {
            Point to{data[1].point.x, data[1].point.y};
            dasher.segment(current, to);
            current = to;
            break;
        }
        case CAIRO_PATH_CLOSE_PATH:
            dasher.segment(current, start);
            dasher.finishSubpath(true);
            current = start;
            dasher.beginSubpath(current);
            break;
        default:
            break;
        }
    }
    dasher.finish();
    cairo_path_destroy(path);
    cairo_pattern_t* mask = cairo_pop_group(cr);
    cairo_mask(cr, mask);
    cairo_pattern_destroy(mask);
    cairo_new_path(cr);
    return true;
}
