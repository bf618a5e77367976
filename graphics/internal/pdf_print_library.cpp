// The print library over cairo's document surfaces: PDF (PostScript for a ".ps" path) written
// into a temporary file beside the output, renamed into place when the document ends and
// removed when it is cancelled, so that a cancelled or failed job leaves no file. Paths, solid
// colours, linear and radial gradients, images, glyph runs and groups go to the surface as they
// are (cairo keeps them as vectors, embeds each font as a subset and maps the glyphs back to
// their text); anchors, links and bookmarks become PDF destinations, link annotations and the
// document outline.
#include "graphics/internal/font_layout.h"
#include "graphics/print_library.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The argument order is cairo's, column by column: x' = xx * x + xy * y + x0 and y' = yx * x + yy
// * y + y0, the same mapping that buildPath applies by hand.
cairo_matrix_t Matrix(const XoPrintTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.xx, t.yx, t.xy, t.yy, t.x0, t.y0);
    return m;
}

// Quotes a text for a cairo tag attribute: single quotes, with \ and ' escaped.
std::string Quoted(const char* text) {
    // Null gives the empty text ''. O'Neil becomes 'O\'Neil', so the quote inside does not end the
    // attribute value.
    std::string quoted = "'";
    for (const char* c = text != nullptr ? text : ""; *c != 0; ++c) {
        if (*c == '\'' || *c == '\\') quoted += '\\';
        quoted += *c;
    }
    return quoted + "'";
}

// True when one or more letters, digits, '+', '-' or '.' stand before the first colon: "mailto:x"
// passes, ":x" and "my file:2" do not. A name such as "sec:2" passes too, so makeLink asks this
// only for type 0. The text must not be null.
bool HasScheme(const char* text) {
    const char* colon = std::strchr(text, ':');
    if (colon == nullptr || colon == text) return false;
    for (const char* c = text; c < colon; ++c)
        if (!(std::isalnum(static_cast<unsigned char>(*c)) || *c == '+' || *c == '-' || *c == '.'))
            return false;
    return true;
}

// The closure is the document's FILE. A short write becomes an error status that stays with the
// surface, where endDocument finds it.
cairo_status_t WriteToFile(void* closure, const unsigned char* data, unsigned int length) {
    return std::fwrite(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_WRITE_ERROR;
}

// One document at a time: beginDocument makes the file, surface and context, and endDocument or
// cancelDocument takes them down. Page content goes between beginPage and endPage. Fills, strokes,
// images, text and groups use m_cr without testing it, so they need a begun document. Methods
// report failure by returning false, with the reason kept in m_error.
class CairoPrintLibrary final : public XoPrintLibrary {
  public:
    void destroy() override {
        // An unfinished document still has its surface, so its temporary file goes too. After
        // endDocument the surface is null and the finished output is left alone.
        if (m_surface != nullptr) cancelDocument();
        delete this;
    }
    bool canPaint(const XoPrintPaint& paint) override {
        // These are the two gradient types setSource can build: 1 as linear, 2 as radial.
        if (paint.type == kXoPrintPaintGradient) return paint.gradient_type == 1 || paint.gradient_type == 2;
        return true;
    }
    bool canDrawImageType(uint32_t type) override {
        return type == kXoPrintImageOpaque || type == kXoPrintImageMasked ||
               type == kXoPrintImageTranslucent || type == kXoPrintImageCompressedJpeg;
    }
    bool canGroup(const XoPrintGroup& group) override { return BlendOperator(group.blend_mode) >= 0; }
    // The pointer stays good until destroy, since fail leaves a message that is already set
    // unchanged.
    const char* error() override { return m_error.empty() ? nullptr : m_error.c_str(); }

    bool beginDocument(const XoPrintDocument& document) override {
        if (document.output_path == nullptr || *document.output_path == 0) return fail("no output file");
        m_path = document.output_path;
        size_t length = m_path.size();
        // The length test requires a name before the extension: "a.ps" and "a.PS" select
        // PostScript, a bare ".ps" does not.
        m_postscript = length > 3 && strcasecmp(m_path.c_str() + length - 3, ".ps") == 0;
        // Options are read before anything is created, so a bad page size fails without leaving a
        // file.
        for (uint32_t i = 0; i < document.option_count; ++i)
            if (!takeOption(document.option_keys[i], document.option_values[i])) return false;
        // "/tmp/out.pdf" gives "/tmp/". Without a slash, find_last_of returns npos, npos + 1 wraps
        // to 0 and the folder is empty, meaning the current directory. Staying in the output's
        // folder keeps the final rename within one file system.
        std::string folder = m_path.substr(0, m_path.find_last_of('/') + 1);
        m_temporary = folder + ".tarvish-print-XXXXXX";
        // mkstemp writes the chosen name over the X characters in place, so m_temporary afterwards
        // names the real file.
        int descriptor = mkstemp(m_temporary.data());
        if (descriptor < 0) return fail("unable to create the output file");
        // The file gets the mode a new file of the process gets.
        mode_t mask = umask(0);
        // The mask can be read only by setting it, so it is put back at once.
        umask(mask);
        // mkstemp creates the file for its owner alone; with a mask of 022 this widens it to 0644.
        fchmod(descriptor, 0666 & ~mask);
        // From here the FILE owns the descriptor and fclose closes it; the branch below closes it
        // directly because no FILE was made.
        m_file = fdopen(descriptor, "wb");
        if (m_file == nullptr) {
            ::close(descriptor);
            unlink(m_temporary.c_str());
            return fail("unable to create the output file");
        }
        // The size given here is just a start: beginPage sets the size of each page before
        // anything is drawn on it.
        m_surface = m_postscript ? cairo_ps_surface_create_for_stream(WriteToFile, m_file, 612, 792)
                                 : cairo_pdf_surface_create_for_stream(WriteToFile, m_file, 612, 792);
        // Cairo hands back an error surface rather than null, so the status is what tells.
        if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS)
            return abandon("unable to start document");
        if (!m_postscript) {
            // A title option takes precedence over the document's own title.
            const char* title = !m_title.empty() ? m_title.c_str() : document.title;
            if (title != nullptr && *title != 0)
                cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_TITLE, title);
            setMetadata(CAIRO_PDF_METADATA_AUTHOR, m_author);
            setMetadata(CAIRO_PDF_METADATA_SUBJECT, m_subject);
            setMetadata(CAIRO_PDF_METADATA_KEYWORDS, m_keywords);
            setMetadata(CAIRO_PDF_METADATA_CREATE_DATE, m_created);
            cairo_pdf_surface_set_metadata(m_surface, CAIRO_PDF_METADATA_CREATOR, "Tarvish");
        } else if (document.title != nullptr) {
            cairo_ps_surface_dsc_comment(m_surface, ("%%Title: " + std::string(document.title)).c_str());
        }
        m_cr = cairo_create(m_surface);
        m_pages = 0;
        return check();
    }

    // Works from any stage, including a start that got no further than the surface, and a second
    // call finds nothing left to do. The order matters: finishing the surface can still write
    // through WriteToFile, so the file is closed after it and removed last.
    void cancelDocument() override {
        if (m_cr != nullptr) cairo_destroy(m_cr);
        if (m_surface != nullptr) {
            cairo_surface_finish(m_surface);
            cairo_surface_destroy(m_surface);
        }
        m_cr = nullptr;
        m_surface = nullptr;
        if (m_file != nullptr) std::fclose(m_file);
        m_file = nullptr;
        if (!m_temporary.empty()) unlink(m_temporary.c_str());
        m_temporary.clear();
    }

    bool endDocument() override {
        if (m_surface == nullptr) return fail("no document");
        // A document gets at least its one (empty) page.
        if (m_pages == 0 && (!beginPage({612, 792, 1}) || !endPage())) return false;
        // The context goes first, as it holds a reference to the surface.
        cairo_destroy(m_cr);
        m_cr = nullptr;
        // Finishing writes out the rest of the document, so the status is read after it, to
        // include those writes, and before the surface is destroyed.
        cairo_surface_finish(m_surface);
        bool written = cairo_surface_status(m_surface) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        // fclose stands first so that it runs even when writing has already failed. Its result
        // counts because buffered bytes may reach the disk only now.
        written = std::fclose(m_file) == 0 && written;
        m_file = nullptr;
        // The rename is tried only for a completely written file, so after a failed write an
        // earlier file at the output path stays as it was.
        if (!written || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            unlink(m_temporary.c_str());
            m_temporary.clear();
            return fail("unable to finish document");
        }
        m_temporary.clear();
        return true;
    }

    bool beginPage(const XoPrintPage& page) override {
        if (m_cr == nullptr) return fail("no document");
        // A "page size" option overrides the size of every page, whatever the caller passes.
        double width = m_page_width > 0 ? m_page_width : page.width;
        double height = m_page_height > 0 ? m_page_height : page.height;
        if (m_postscript)
            cairo_ps_surface_set_size(m_surface, width, height);
        else
            cairo_pdf_surface_set_size(m_surface, width, height);
        // Kept for the anchors, links and bookmarks, which multiply their coordinates by it
        // themselves.
        m_scale = page.scale > 0 ? page.scale : 1;
        m_pages++;
        // Undone by the restore in endPage. Without the pair the scales would multiply from page
        // to page: 0.5 twice would draw the second page at 0.25.
        cairo_save(m_cr);
        cairo_scale(m_cr, m_scale, m_scale);
        m_groups = 0;
        return check();
    }

    bool endPage() override {
        if (m_cr == nullptr) return fail("no document");
        // Groups left open are composited here, since each has a save of its own that must be
        // undone before the page's restore.
        while (m_groups > 0)
            endGroup();
        cairo_restore(m_cr);
        cairo_show_page(m_cr);
        return check();
    }

    bool beginGroup(const XoPrintGroup& group) override {
        // Looked up before anything is pushed, so an unsupported mode leaves the group stack and
        // cairo's state as they were.
        int op = BlendOperator(group.blend_mode);
        if (op < 0) return fail("blend mode not supported");
        m_group_stack.push_back({group.opacity, static_cast<cairo_operator_t>(op)});
        // endGroup undoes these steps in reverse. The clip is set outside the pushed group, so it
        // also bounds the group when it is composited.
        cairo_save(m_cr);
        clip(group.region);
        cairo_push_group(m_cr);
        m_groups++;
        return check();
    }

    bool endGroup() override {
        if (m_groups == 0) return fail("no group");
        GroupState state = m_group_stack.back();
        m_group_stack.pop_back();
        m_groups--;
        // The finished group becomes the source and is painted once with its operator and opacity.
        // At 0.5, two overlapping opaque shapes therefore show no darker overlap. The restore then
        // drops the operator and the clip together.
        cairo_pop_group_to_source(m_cr);
        cairo_set_operator(m_cr, state.op);
        cairo_paint_with_alpha(m_cr, state.opacity);
        cairo_restore(m_cr);
        return check();
    }

    bool fill(const XoPrintPath& path, bool even_odd, const XoPrintPaint& paint,
              const XoPrintTransform& transform, const XoPrintRect& clip_rect) override {
        if (paint.type == kXoPrintPaintNone) return true;
        cairo_save(m_cr);
        // Clipping comes before the path is built, because cairo_clip consumes the current path.
        clip(clip_rect);
        bool ok = buildPath(path, transform) && setSource(paint);
        if (ok) {
            cairo_set_fill_rule(m_cr, even_odd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
            cairo_fill(m_cr);
        }
        // The current path is not part of what cairo_restore brings back, so the remains of a path
        // that failed halfway are cleared here.
        cairo_new_path(m_cr);
        cairo_restore(m_cr);
        return ok && check();
    }

    bool stroke(const XoPrintPath& path, const XoPrintStroke& stroke, const XoPrintPaint& paint,
                const XoPrintTransform& transform, const XoPrintRect& clip_rect) override {
        if (paint.type == kXoPrintPaintNone) return true;
        cairo_save(m_cr);
        clip(clip_rect);
        // The path and the source are fixed in page space before the transform is applied below,
        // so it shapes neither of them a second time.
        bool ok = buildPath(path, transform) && setSource(paint);
        if (ok) {
            // The stroke's attributes are in the space of the transform.
            cairo_matrix_t matrix = Matrix(transform);
            cairo_transform(m_cr, &matrix);
            cairo_set_line_width(m_cr, stroke.width);
            // Indexed by the record's cap and join numbers; values past the tables fall back to
            // entry 0, butt and bevel.
            static const cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                                     CAIRO_LINE_CAP_SQUARE};
            static const cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_BEVEL, CAIRO_LINE_JOIN_ROUND,
                                                       CAIRO_LINE_JOIN_MITER};
            cairo_set_line_cap(m_cr, kCaps[stroke.cap < 3 ? stroke.cap : 0]);
            cairo_set_line_join(m_cr, kJoins[stroke.join < 3 ? stroke.join : 0]);
            cairo_set_miter_limit(m_cr, stroke.miter_limit > 0 ? stroke.miter_limit : 10);
            // A dash count of 0 gives a solid line.
            cairo_set_dash(m_cr, stroke.dashes, static_cast<int>(stroke.dash_count), stroke.dash_offset);
            cairo_stroke(m_cr);
        }
        cairo_new_path(m_cr);
        cairo_restore(m_cr);
        return ok && check();
    }

    bool drawImage(const XoPrintImage& image, const XoPrintTransform& transform,
                   const XoPrintRect& clip_rect) override {
        // Made before the save, so a failure can return without a restore.
        cairo_surface_t* surface = makeImage(image);
        if (surface == nullptr) return false;
        cairo_save(m_cr);
        clip(clip_rect);
        cairo_matrix_t matrix = Matrix(transform);
        // The transform maps image pixels to the page: the image covers 0 to width and 0 to height
        // in the space set up here.
        cairo_transform(m_cr, &matrix);
        cairo_set_source_surface(m_cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(m_cr), CAIRO_FILTER_GOOD);
        cairo_rectangle(m_cr, 0, 0, image.width, image.height);
        cairo_fill(m_cr);
        cairo_restore(m_cr);
        // The context took its own reference when the surface became the source, so this gives up
        // just the local one.
        cairo_surface_destroy(surface);
        return check();
    }

    bool drawText(const XoPrintGlyph* glyphs, uint32_t glyph_count, const char* text, uint32_t byte_count,
                  const uint32_t* clusters, const XoPrintFont& font, const XoPrintPaint& paint,
                  const XoPrintTransform& transform, const XoPrintRect& clip_rect) override {
        if (glyph_count == 0) return true;
        if (font.face == nullptr) return fail("no font");
        cairo_font_face_t* face = XoGFontGetDrawingFace(font.face->file, font.face->index);
        if (face == nullptr) return fail("font not available");
        std::vector<cairo_glyph_t> placed(glyph_count);
        for (uint32_t i = 0; i < glyph_count; ++i)
            placed[i] = {glyphs[i].id, glyphs[i].x, glyphs[i].y};
        cairo_save(m_cr);
        clip(clip_rect);
        // Set before the text transform, so the paint stays in page space, as it does for strokes.
        bool ok = setSource(paint);
        if (ok) {
            cairo_matrix_t matrix = Matrix(transform);
            cairo_transform(m_cr, &matrix);
            cairo_set_font_face(m_cr, face);
            cairo_set_font_size(m_cr, font.size);
            // Glyph positions come from the caller. Hinting would fit outlines and metrics to a
            // pixel grid, which does not suit output that can be scaled freely.
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_set_font_options(m_cr, options);
            cairo_font_options_destroy(options);
            std::vector<cairo_text_cluster_t> runs;
            bool backward = false;
            // With clusters cairo can record which bytes each glyph stands for. Without any text
            // bytes MakeClusters returns false and the glyphs are drawn alone.
            if (MakeClusters(glyphs, glyph_count, byte_count, clusters, runs, backward))
                cairo_show_text_glyphs(
                    m_cr, text, static_cast<int>(byte_count), placed.data(), static_cast<int>(glyph_count),
                    runs.data(), static_cast<int>(runs.size()),
                    backward ? CAIRO_TEXT_CLUSTER_FLAG_BACKWARD : cairo_text_cluster_flags_t(0));
            else
                cairo_show_glyphs(m_cr, placed.data(), static_cast<int>(glyph_count));
        }
        cairo_restore(m_cr);
        return ok && check();
    }

    bool makeAnchor(const XoPrintPoint& point, const char* name) override {
        // Anchors, links and bookmarks are skipped for PostScript and reported as success, so the
        // same calls work for both formats.
        if (m_postscript || m_cr == nullptr) return true;
        // The point is scaled by hand: (100, 50) at a scale of 0.5 gives x=50.000 y=25.000.
        std::string attributes =
            "name=" + Quoted(name) + " x=" + Number(point.x * m_scale) + " y=" + Number(point.y * m_scale);
        cairo_tag_begin(m_cr, CAIRO_TAG_DEST, attributes.c_str());
        cairo_tag_end(m_cr, CAIRO_TAG_DEST);
        return check();
    }

    bool makeLink(const XoPrintRect& area, const char* destination, uint32_t type) override {
        if (m_postscript || m_cr == nullptr) return true;
        if (destination == nullptr || *destination == 0) return true;
        // Type 2 is a web address, type 0 is decided by the look of the text, and other types name
        // a destination such as makeAnchor creates. The rectangle is written as x, y, width and
        // height: left 10, top 20, right 110, bottom 50 at scale 1 gives [10.000 20.000 100.000
        // 30.000].
        bool url = type == 2 || (type == 0 && HasScheme(destination));
        std::string attributes = (url ? "uri=" : "dest=") + Quoted(destination) + " rect=[" +
                                 Number(area.left * m_scale) + " " + Number(area.top * m_scale) + " " +
                                 Number((area.right - area.left) * m_scale) + " " +
                                 Number((area.bottom - area.top) * m_scale) + "]";
        cairo_tag_begin(m_cr, CAIRO_TAG_LINK, attributes.c_str());
        cairo_tag_end(m_cr, CAIRO_TAG_LINK);
        return check();
    }

    bool makeBookmark(const XoPrintPoint& point, const char* title, uint32_t depth, bool closed) override {
        if (m_postscript || m_surface == nullptr) return true;
        // A bookmark hangs under the last one of the level above it.
        if (depth > m_outline.size()) depth = static_cast<uint32_t>(m_outline.size());
        // Entry d of m_outline is the id of the latest bookmark at depth d. With [A, B] stored, a
        // new C at depth 1 cuts the list to [A], takes A as its parent and leaves [A, C]. A depth
        // of 5 at that point would have been lowered to 2, directly under B.
        m_outline.resize(depth);
        int parent = depth == 0 ? CAIRO_PDF_OUTLINE_ROOT : m_outline[depth - 1];
        // m_pages is also the current page number, counted from 1. A bookmark made before the
        // first page points to page 1.
        std::string link = "page=" + std::to_string(m_pages > 0 ? m_pages : 1) + " pos=[" +
                           Number(point.x * m_scale) + " " + Number(point.y * m_scale) + "]";
        int id = cairo_pdf_surface_add_outline(m_surface, parent, title != nullptr ? title : "", link.c_str(),
                                               closed ? cairo_pdf_outline_flags_t(0)
                                                      : CAIRO_PDF_OUTLINE_FLAG_OPEN);
        m_outline.push_back(id);
        return check();
    }

  private:
    // What endGroup needs to composite a group, saved by beginGroup.
    struct GroupState {
        double opacity;
        cairo_operator_t op;
    };

    static std::string Number(double value) {
        char text[32];
        std::snprintf(text, sizeof text, "%.3f", value);
        return text;
    }

    // The cairo operator of a blend mode of the print records, or -1.
    static int BlendOperator(uint32_t mode) {
        // The position in the table is the mode number, so the order must not change: 0 is SOURCE,
        // 2 is OVER, 22 is EXCLUSION, and 23 or more gives -1.
        static const cairo_operator_t kOperators[] = {
            CAIRO_OPERATOR_SOURCE,     CAIRO_OPERATOR_DEST,       CAIRO_OPERATOR_OVER,
            CAIRO_OPERATOR_DEST_OVER,  CAIRO_OPERATOR_IN,         CAIRO_OPERATOR_DEST_IN,
            CAIRO_OPERATOR_OUT,        CAIRO_OPERATOR_DEST_OUT,   CAIRO_OPERATOR_ATOP,
            CAIRO_OPERATOR_DEST_ATOP,  CAIRO_OPERATOR_XOR,        CAIRO_OPERATOR_ADD,
            CAIRO_OPERATOR_MULTIPLY,   CAIRO_OPERATOR_SCREEN,     CAIRO_OPERATOR_OVERLAY,
            CAIRO_OPERATOR_DARKEN,     CAIRO_OPERATOR_LIGHTEN,    CAIRO_OPERATOR_COLOR_DODGE,
            CAIRO_OPERATOR_COLOR_BURN, CAIRO_OPERATOR_HARD_LIGHT, CAIRO_OPERATOR_SOFT_LIGHT,
            CAIRO_OPERATOR_DIFFERENCE, CAIRO_OPERATOR_EXCLUSION};
        return mode < sizeof kOperators / sizeof kOperators[0] ? kOperators[mode] : -1;
    }

    // Cairo's clusters from the byte-to-cluster map: each cluster the bytes and glyphs of one
    // cluster value, in glyph order (backward for right-to-left glyphs).
    static bool MakeClusters(const XoPrintGlyph* glyphs, uint32_t glyph_count, uint32_t byte_count,
                             const uint32_t* clusters, std::vector<cairo_text_cluster_t>& r_runs,
                             bool& r_backward) {
        r_runs.clear();
        // Cluster values that fall from the first glyph to the last mark a right-to-left run,
        // whose bytes are then taken from the end of the text.
        r_backward = glyph_count > 1 && glyphs[0].cluster > glyphs[glyph_count - 1].cluster;
        if (byte_count == 0) return false;
        uint32_t consumed = 0;
        // Each turn takes the glyphs sharing one value, then the bytes mapped to it. Glyph
        // clusters 0, 1, 1 with byte map 0, 0, 1 give (2 bytes, 1 glyph) and (1 byte, 2 glyphs).
        // Backward, glyph clusters 1, 0 with the same map give (1, 1) and (2, 1).
        for (uint32_t i = 0; i < glyph_count;) {
            uint32_t value = glyphs[i].cluster, count = 0;
            while (i < glyph_count && glyphs[i].cluster == value) {
                ++i;
                ++count;
            }
            uint32_t bytes = 0;
            while (consumed + bytes < byte_count &&
                   clusters[r_backward ? byte_count - 1 - consumed - bytes : consumed + bytes] == value)
                ++bytes;
            consumed += bytes;
            r_runs.push_back({static_cast<int>(bytes), static_cast<int>(count)});
        }
        // Cairo requires the clusters to cover all bytes. Glyph clusters 0, 2 with byte map 0, 1,
        // 2 stop after one byte, as no glyph has the value 1, and end as the single cluster (3,
        // 2).
        if (consumed == byte_count) return true;
        // The map does not follow the glyphs: the whole run is one cluster.
        r_runs.assign(1, {static_cast<int>(byte_count), static_cast<int>(glyph_count)});
        r_backward = false;
        return true;
    }

    bool takeOption(const char* key, const char* value) {
        // Incomplete pairs are ignored, and so are unknown keys further down; a bad page size is
        // the one option that fails the document.
        if (key == nullptr || value == nullptr) return true;
        if (strcasecmp(key, "title") == 0)
            m_title = value;
        else if (strcasecmp(key, "author") == 0)
            m_author = value;
        else if (strcasecmp(key, "subject") == 0)
            m_subject = value;
        else if (strcasecmp(key, "keywords") == 0)
            m_keywords = value;
        else if (strcasecmp(key, "creation date") == 0)
            m_created = value;
        else if (strcasecmp(key, "page size") == 0) {
            double width = 0, height = 0;
            // "612,792" is accepted, while "612" yields one number and fails. Writing !(width > 0)
            // instead of width <= 0 also rejects NaN. The members are set only after both numbers
            // pass.
            if (std::sscanf(value, "%lf,%lf", &width, &height) != 2 || !(width > 0) || !(height > 0) ||
                width > 14400 || height > 14400)
                return fail("bad page size");
            m_page_width = width;
            m_page_height = height;
        }
        return true;
    }

    void setMetadata(cairo_pdf_metadata_t key, const std::string& value) {
        // Empty means the option was not given, so no blank entry is written.
        if (!value.empty()) cairo_pdf_surface_set_metadata(m_surface, key, value.c_str());
    }

    // Clips to a page rectangle (in the page's space, under the paper scale).
    void clip(const XoPrintRect& rect) {
        // A rectangle with its edges reversed gets size 0 and clips everything away. The clip can
        // only shrink the one in force, so callers wrap it in a save and restore.
        cairo_rectangle(m_cr, rect.left, rect.top, std::max(0.0, rect.right - rect.left),
                        std::max(0.0, rect.bottom - rect.top));
        cairo_clip(m_cr);
    }

    // The path mapped by the transform onto the page, as the current path.
    bool buildPath(const XoPrintPath& path, const XoPrintTransform& t) {
        cairo_new_path(m_cr);
        // Points are mapped here instead of through the context's matrix, which lets stroke apply
        // the transform to the pen alone.
        auto at = [&](const double* p, double& x, double& y) {
            x = t.xx * p[0] + t.xy * p[1] + t.x0;
            y = t.yx * p[0] + t.yy * p[1] + t.y0;
        };
        const double* p = path.coordinates;
        double x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double cx = 0, cy = 0;
        // The commands run until the end mark, and each moves p past its own coordinates: 2
        // numbers for a move or line, 4 for a quadratic, 6 for a cubic, none for a close.
        for (const uint32_t* c = path.commands; *c != kXoPrintPathEnd; ++c) {
            switch (*c) {
            case kXoPrintPathClose:
                cairo_close_path(m_cr);
                break;
            case kXoPrintPathMoveTo:
                at(p, x0, y0);
                cairo_move_to(m_cr, x0, y0);
                p += 2;
                break;
            case kXoPrintPathLineTo:
                at(p, x0, y0);
                cairo_line_to(m_cr, x0, y0);
                p += 2;
                break;
            case kXoPrintPathCubicTo:
                at(p, x0, y0);
                at(p + 2, x1, y1);
                at(p + 4, x2, y2);
                cairo_curve_to(m_cr, x0, y0, x1, y1, x2, y2);
                p += 6;
                break;
            case kXoPrintPathQuadraticTo:
                // Cairo has cubic curves only, so the quadratic is raised by a degree: each
                // control point lies two thirds of the way from an end point to the quadratic's
                // one. From (0, 0) with control (3, 3) to (6, 0), they are (2, 2) and (4, 2). The
                // start point is already in page space, like the mapped ones.
                if (cairo_has_current_point(m_cr)) cairo_get_current_point(m_cr, &cx, &cy);
                at(p, x0, y0);
                at(p + 2, x1, y1);
                cairo_curve_to(m_cr, cx + 2.0 / 3 * (x0 - cx), cy + 2.0 / 3 * (y0 - cy),
                               x1 + 2.0 / 3 * (x0 - x1), y1 + 2.0 / 3 * (y0 - y1), x1, y1);
                p += 4;
                break;
            // The number of coordinates of an unknown command is unknown too, so the rest of the
            // path could not be read in step.
            default:
                return fail("bad path");
            }
        }
        return true;
    }

    // The paint as cairo's source.
    bool setSource(const XoPrintPaint& paint) {
        switch (paint.type) {
        case kXoPrintPaintSolid:
            cairo_set_source_rgb(m_cr, paint.red, paint.green, paint.blue);
            return true;
        case kXoPrintPaintPattern: {
            cairo_surface_t* surface = makeImage(paint.image);
            if (surface == nullptr) return false;
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
            cairo_surface_destroy(surface);
            cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
            cairo_matrix_t matrix = Matrix(paint.transform);
            // The paint's transform leads from pattern to page, while cairo wants the way from
            // page to pattern.
            cairo_matrix_invert(&matrix);
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_set_source(m_cr, pattern);
            cairo_pattern_destroy(pattern);
            return true;
        }
        case kXoPrintPaintGradient: {
            if (!canPaint(paint)) return fail("gradient not supported");
            // The gradient is built at unit size, along x from 0 to 1 or as a circle of radius 1;
            // the paint's transform places it on the page.
            cairo_pattern_t* pattern = paint.gradient_type == 1
                                           ? cairo_pattern_create_linear(0, 0, 1, 0)
                                           : cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
            // Repeats are written out as stops within 0 to 1, and a count of 0 means one. Stops at
            // 0 and 1 repeated twice land on 0, 0.5, 0.5 and 1.
            uint32_t repeat = paint.repeat > 0 ? paint.repeat : 1;
            for (uint32_t r = 0; r < repeat; ++r)
                for (uint32_t i = 0; i < paint.stop_count; ++i) {
                    // Odd rounds of a mirrored gradient run through the stops backward with
                    // offsets flipped, which keeps rising stops rising. Stops 0, 0.25, 1 in round
                    // 1 of 2 land on 0.5, 0.875 and 1.
                    const XoPrintGradientStop& stop =
                        paint.stops[(paint.mirror && r % 2 == 1) ? paint.stop_count - 1 - i : i];
                    double offset = paint.mirror && r % 2 == 1 ? 1 - stop.offset : stop.offset;
                    cairo_pattern_add_color_stop_rgba(pattern, (r + offset) / repeat, stop.red, stop.green,
                                                      stop.blue, stop.alpha);
                }
            cairo_pattern_set_extend(pattern,
                                     paint.wrap ? (paint.mirror ? CAIRO_EXTEND_REFLECT : CAIRO_EXTEND_REPEAT)
                                                : CAIRO_EXTEND_PAD);
            cairo_matrix_t matrix = Matrix(paint.transform);
            // A transform that flattens the gradient has no inverse, and giving it to the pattern
            // would be a cairo error. The shape is painted transparent instead and counts as
            // drawn.
            if (cairo_matrix_invert(&matrix) != CAIRO_STATUS_SUCCESS) {
                cairo_pattern_destroy(pattern);
                cairo_set_source_rgba(m_cr, 0, 0, 0, 0);
                return true;
            }
            cairo_pattern_set_matrix(pattern, &matrix);
            cairo_set_source(m_cr, pattern);
            cairo_pattern_destroy(pattern);
            return true;
        }
        default:
            cairo_set_source_rgba(m_cr, 0, 0, 0, 0);
            return true;
        }
    }

    // A surface of the image (a copy of raster pixels; compressed JPEG data attached as it is).
    cairo_surface_t* makeImage(const XoPrintImage& image) {
        // Ruling out zero sizes here also protects the division by the height further down.
        if (image.width == 0 || image.height == 0 || image.width > 32767 || image.height > 32767) {
            fail("bad image");
            return nullptr;
        }
        // Opaque kinds get RGB24, where cairo ignores the fourth byte of each pixel, so its
        // content does not matter.
        bool opaque = image.type == kXoPrintImageOpaque || image.type == kXoPrintImageCompressedJpeg;
        cairo_surface_t* surface =
            cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32,
                                       static_cast<int>(image.width), static_cast<int>(image.height));
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(surface);
            fail("out of memory");
            return nullptr;
        }
        if (image.type == kXoPrintImageCompressedJpeg) {
            // The surface can outlive this call, held by a source or by the document, so it gets
            // its own copy, freed through the callback. The surface's pixels stay unset: it
            // supplies the size, and the attached data supplies the picture.
            unsigned char* copy = static_cast<unsigned char*>(std::malloc(image.byte_count));
            if (copy == nullptr || image.data == nullptr) {
                std::free(copy);
                cairo_surface_destroy(surface);
                fail("out of memory");
                return nullptr;
            }
            std::memcpy(copy, image.data, image.byte_count);
            cairo_surface_set_mime_data(surface, CAIRO_MIME_TYPE_JPEG, copy, image.byte_count, std::free,
                                        copy);
            return surface;
        }
        // The size test needs at least four bytes per pixel, and 4ull makes the product 64 bits
        // wide so that it cannot wrap.
        if (image.type < kXoPrintImageOpaque || image.type > kXoPrintImageTranslucent ||
            image.data == nullptr || image.byte_count < image.height * 4ull * image.width) {
            cairo_surface_destroy(surface);
            fail("image type not supported");
            return nullptr;
        }
        cairo_surface_flush(surface);
        // Rows may be padded: 192 bytes for a 10 by 4 image give a stride of 48, of which 40 bytes
        // per row are copied. The target has a stride of its own, so the rows are copied one by
        // one.
        uint32_t source_stride = image.byte_count / image.height;
        auto* target = cairo_image_surface_get_data(surface);
        int target_stride = cairo_image_surface_get_stride(surface);
        for (uint32_t row = 0; row < image.height; ++row)
            std::memcpy(target + row * static_cast<size_t>(target_stride),
                        static_cast<const unsigned char*>(image.data) +
                            row * static_cast<size_t>(source_stride),
                        image.width * 4u);
        cairo_surface_mark_dirty(surface);
        return surface;
    }

    bool check() {
        // A context keeps its first error and ignores drawing after it, so one check at the end of
        // a method covers all the calls before it.
        if (m_cr != nullptr && cairo_status(m_cr) != CAIRO_STATUS_SUCCESS)
            return fail(cairo_status_to_string(cairo_status(m_cr)));
        return true;
    }

    bool fail(const char* text) {
        // The first message is kept, because later failures are often consequences of it.
        // Returning false lets callers write return fail(...).
        if (m_error.empty()) m_error = text;
        return false;
    }

    // Frees what a failed start made.
    bool abandon(const char* text) {
        cancelDocument();
        return fail(text);
    }

    std::string m_error;
    std::string m_path;
    // Emptied by endDocument and cancelDocument, so that a later cancel has no file name left to
    // remove.
    std::string m_temporary;
    std::string m_title, m_author, m_subject, m_keywords, m_created;
    // Zero means that no page size option was given.
    double m_page_width = 0, m_page_height = 0;
    double m_scale = 1;
    bool m_postscript = false;
    FILE* m_file = nullptr;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    uint32_t m_pages = 0;
    // Groups open on the current page; endPage closes down to zero.
    uint32_t m_groups = 0;
    std::vector<GroupState> m_group_stack;
    std::vector<int> m_outline;
};

} // namespace

XoPrintLibrary* XoPrintLibraryCreate() {
    // Null when memory runs out. The caller ends the object with destroy, which deletes it.
    return new (std::nothrow) CairoPrintLibrary();
}
