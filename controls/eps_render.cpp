// Rendering through Ghostscript's API: a new instance per drawing (the library allows one at a
// time), the "pngalpha" device writing one PNG into a temporary file of our own (its messages
// are discarded through the standard-stream callbacks), the document run inside a save with
// showpage disabled (the usual way of placing an EPS), then the PNG read back by the image
// library and the file removed.
#include "controls/eps_render.h"

#include "foundation/values/data.h"
#include "images/image_rep.h"

#include <dlfcn.h>
#include <ghostscript/iapi.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Turns PostScript text into a bitmap by way of a temporary PNG. The entry points are looked up in
// a shared library at run time and held in one table, whose loaded flag must be true before a slot
// is called. A drawing then goes through fixed stages: temporary file, instance, arguments,
// program, exit, decoding. The exit has to come before the file is read, since the device finishes
// its output when it closes.
struct GhostscriptLibrary {
    decltype(&gsapi_new_instance) new_instance = nullptr;
    decltype(&gsapi_delete_instance) delete_instance = nullptr;
    decltype(&gsapi_set_stdio) set_stdio = nullptr;
    decltype(&gsapi_set_arg_encoding) set_arg_encoding = nullptr;
    decltype(&gsapi_init_with_args) init_with_args = nullptr;
    decltype(&gsapi_run_string_with_length) run_string = nullptr;
    decltype(&gsapi_exit) exit = nullptr;
    bool loaded = false;
};

const GhostscriptLibrary& Library() {
    // Runs once, on the first call. A failed search is kept too, so a missing library is not
    // looked for again. The handle stays open because the stored pointers lead into the library.
    static GhostscriptLibrary s_library = [] {
        GhostscriptLibrary library;
        void* handle = dlopen("libgs.so.10", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) handle = dlopen("libgs.so", RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return library;
        auto find = [&](auto& slot, const char* name) {
            slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(handle, name));
            return slot != nullptr;
        };
        // The chain stops at the first name not found, so loaded means that all seven slots are
        // filled.
        library.loaded = find(library.new_instance, "gsapi_new_instance") &&
                         find(library.delete_instance, "gsapi_delete_instance") &&
                         find(library.set_stdio, "gsapi_set_stdio") &&
                         find(library.set_arg_encoding, "gsapi_set_arg_encoding") &&
                         find(library.init_with_args, "gsapi_init_with_args") &&
                         find(library.run_string, "gsapi_run_string_with_length") &&
                         find(library.exit, "gsapi_exit");
        return library;
    }();
    return s_library;
}

// Zero bytes tells the interpreter that its standard input has ended.
int ReadNothing(void*, char*, int) {
    return 0;
}
// Returning the full length reports the whole text as written.
int Discard(void*, const char*, int length) {
    return length;
}

} // namespace

bool XoEPSRenderPostScript(const std::string& postscript, const XoEPSPage& page, uint32_t width,
                           uint32_t height, XoImageBitmap*& r_bitmap) {
    const GhostscriptLibrary& gs = Library();
    if (!gs.loaded || width == 0 || height == 0 || page.width == 0 || page.height == 0) return false;
    const char* folder = std::getenv("TMPDIR");
    std::string path =
        std::string(folder != nullptr && *folder != 0 ? folder : "/tmp") + "/tarvish-eps-XXXXXX";
    // mkstemp fills in the X's in place and creates the file. From here on, each way out must
    // unlink it.
    int descriptor = mkstemp(path.data());
    if (descriptor < 0) return false;
    close(descriptor);
    void* instance = nullptr;
    if (gs.new_instance(&instance, nullptr) < 0) {
        unlink(path.c_str());
        return false;
    }
    gs.set_stdio(instance, ReadNothing, Discard, Discard);
    gs.set_arg_encoding(instance, GS_ARG_ENCODING_UTF8);
    std::string geometry = "-g" + std::to_string(width) + "x" + std::to_string(height);
    std::string output = "-sOutputFile=" + path;
    const char* arguments[] = {
        "tarvish",        "-dSAFER",         "-dBATCH",           "-dNOPAUSE",
        "-dQUIET",        "-dNOINTERPOLATE", "-sDEVICE=pngalpha", "-r72",
        geometry.c_str(), "-dFIXEDMEDIA",    "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
        output.c_str()};
    int code = gs.init_with_args(instance, int(sizeof arguments / sizeof arguments[0]),
                                 const_cast<char**>(arguments));
    int exit_code = 0;
    if (code >= 0) {
        char placing[160];
        // At 72 dots per inch a point is one pixel, so the scale is pixels over points: a
        // 612-point page drawn 306 pixels wide gets 0.5. The translation follows the scale and is
        // therefore in points; it brings the box's lower-left corner to the origin.
        std::snprintf(placing, sizeof placing,
                      "/tarvish_state save def /showpage {} def %.6f %.6f scale %d %d translate\n",
                      double(width) / page.width, double(height) / page.height, -page.left, -page.bottom);
        // The newline ends a last comment line that lacks one, which would otherwise swallow the
        // restore. The restore brings back the real showpage, and that one writes the page.
        std::string program = std::string(placing) + postscript + "\ntarvish_state restore showpage\n";
        code = gs.run_string(instance, program.c_str(), unsigned(program.size()), 0, &exit_code);
    }
    gs.exit(instance);
    gs.delete_instance(instance);
    std::ifstream file(path, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    unlink(path.c_str());
    if (code < 0 || png.empty()) return false;
    XoImageRep* rep = nullptr;
    if (!XoImageRepCreateResident(png.data(), uint32_t(png.size()), rep)) return false;
    XoImageBitmap* frame = nullptr;
    bool ok = rep->lockBitmapFrame(0, 1.0f, frame);
    if (ok) {
        // The frame belongs to the rep and is valid while locked, so the caller gets a copy that
        // outlives both.
        ok = XoImageBitmapCopy(frame, r_bitmap);
        rep->unlockBitmapFrame(0, frame);
    }
    XoImageRepRelease(rep);
    return ok;
}
