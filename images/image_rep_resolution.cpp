// Pictures drawn for several screen densities: the files of one base name with density suffixes
// ("@2x", "@extra-high", ...) wrapped in one representation that answers from the 1.0 version
// and lends frames from the version that best fits the scale they are drawn at.
#include "images/image_rep.h"

#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "graphics/image.h"
#include "runtime/secure_mode.h"

#include <new>
#include <string>
#include <vector>

// Splits a picture path into base, density suffix and extension, finds the files that exist for
// that base, and wraps them in one object that picks a version for each request.
// XoResolutionImageRepCreateWithPath drives it: a path with a known suffix leads to that single
// version, while a path without one first tries the cache and then gathers a version for every
// table row that has a file. The wrapper holds two parallel vectors, versions and densities, which
// must stay the same length and order because one index serves both. It owns a reference to each
// version and passes every request on to one of them.
bool XoImageRepFindInCache(XoStringRef name, XoImageRep*& r_rep);

namespace {

// The order of the names matters: the first one is tried first on disk and also forms the cache
// name, so it must not be null. A null ends the list.
struct DensityRow {
    float density;
    const char* names[2];
};

constexpr DensityRow kDensities[] = {
    {0.25f, {"@ultra-low", nullptr}}, {0.5f, {"@extra-low", nullptr}}, {0.75f, {"@low", nullptr}},
    {1.0f, {"@medium", ""}},          {1.5f, {"@high", nullptr}},      {2.0f, {"@extra-high", "@2x"}},
    {4.0f, {"@ultra-high", nullptr}},
};

// The path's characters (paths of pictures are compared and joined as UTF-16 units).
std::u16string Units(XoStringRef text) {
    uint32_t length = XoStringGetLength(text);
    std::u16string units(length, u'\0');
    XoStringGetChars(text, XoRange{0, length}, units.data());
    return units;
}

bool StringOf(const std::u16string& units, XoStringRef& r_string) {
    // The cast relies on XoUnichar being a 16-bit unit like char16_t. The length passed on counts
    // units, not characters, so a surrogate pair counts as two.
    return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(units.data()), uint32_t(units.size()),
                                   r_string);
}

std::u16string Widen(const char* text) {
    // Each byte becomes one UTF-16 unit, which is right only for ASCII text such as the suffixes
    // in kDensities.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

bool FileExists(XoStringRef path) {
    XoSFileType type;
    bool exists = XoSFileGetType(path, true, type) && type == kXoSFileTypeFile;
    // A file that isn't there is an ordinary answer here, so an error left by the lookup is
    // dropped. Out of memory stays pending for the caller to see.
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    return exists;
}

class ResolutionImageRep final : public XoCacheableImageRep {
  public:
    // Takes over one reference to each version, which the destructor gives back. Both vectors must
    // have at least one entry, since choose starts from index 0 without checking.
    ResolutionImageRep(XoStringRef name, std::vector<XoImageRep*> versions, std::vector<float> densities)
        : m_versions(std::move(versions)), m_densities(std::move(densities)), m_name(XoValueRetainAs(name)) {}
    ~ResolutionImageRep() override {
        for (XoImageRep* version : m_versions)
            XoImageRepRelease(version);
        XoValueRelease(m_name);
    }
    uint32_t getType() const override { return kXoImageRepReferenced; }
    XoStringRef getSearchKey() const override { return m_name; }
    // Reports zero and flushes nothing because the frames belong to the wrapped versions.
    uint32_t getFrameByteCount() const override { return 0; }
    void flushFrames() override {}

    uint32_t getDataCompression() override { return at(1.0f)->getDataCompression(); }
    uint32_t getFrameCount() override { return at(1.0f)->getFrameCount(); }
    bool getFrameDuration(uint32_t index, uint32_t& r_duration) override {
        return at(1.0f)->getFrameDuration(index, r_duration);
    }
    bool getMetadata(XoImageMetadata& r_metadata) override { return at(1.0f)->getMetadata(r_metadata); }
    bool getGeometry(uint32_t& r_width, uint32_t& r_height) override {
        // The size is given in units of density 1.0, even when no such version exists. If the
        // smallest file is 200 pixels wide at density 2.0, choose returns it and the width becomes
        // 200 / 2.0 = 100. Fractions are cut off.
        size_t index = choose(1.0f);
        uint32_t width, height;
        if (!m_versions[index]->getGeometry(width, height)) return false;
        r_width = uint32_t(float(width) / m_densities[index]);
        r_height = uint32_t(float(height) / m_densities[index]);
        return true;
    }
    bool lockFrame(uint32_t index, float density, XoImageFrame& r_frame) override {
        uint32_t width, height;
        if (!getGeometry(width, height) || width == 0 || height == 0) return false;
        XoImageRep* version = at(density);
        if (!version->lockFrame(index, density, r_frame)) return false;
        // The scale compares the lent image with the size from getGeometry, not with the density
        // asked for. A 200 pixel image for a width of 100 gives 2.0. The zero test above protects
        // this division.
        r_frame.x_scale = float(XoGImageGetWidth(r_frame.image)) / float(width);
        r_frame.y_scale = float(XoGImageGetHeight(r_frame.image)) / float(height);
        return true;
    }
    bool lockBitmapFrame(uint32_t index, float density, XoImageBitmap*& r_bitmap) override {
        uint32_t width, height;
        // One bitmap lock at a time: a second request fails until unlockBitmapFrame has run.
        if (m_bitmap_locked || !getGeometry(width, height)) return false;
        size_t chosen = choose(density);
        if (!m_versions[chosen]->lockBitmapFrame(index, density, r_bitmap)) return false;
        m_bitmap_locked = true;
        // Unlocking gets no density, so the version that lent the bitmap is remembered and gets it
        // back.
        m_locked_version = chosen;
        return true;
    }
    void unlockBitmapFrame(uint32_t index, XoImageBitmap* bitmap) override {
        if (!m_bitmap_locked) return;
        m_bitmap_locked = false;
        m_versions[m_locked_version]->unlockBitmapFrame(index, bitmap);
    }

  private:
    // The smallest density at or above the scale, else the largest.
    size_t choose(float scale) const {
        // With densities 1, 2 and 4 and a scale of 1.5, the search moves from 1 to 2, then refuses
        // 4 because 2 already covers the scale. A scale of 5 climbs on to 4.
        size_t best = 0;
        for (size_t i = 1; i < m_densities.size(); ++i) {
            float b = m_densities[best], c = m_densities[i];
            if ((scale > b && c > b) || (b > scale && c < b && c >= scale)) best = i;
        }
        return best;
    }
    XoImageRep* at(float scale) const { return m_versions[choose(scale)]; }

    std::vector<XoImageRep*> m_versions;
    std::vector<float> m_densities;
    XoStringRef m_name;
    bool m_bitmap_locked = false;
    size_t m_locked_version = 0;
};

} // namespace

bool XoImagePathSplitDensity(XoStringRef path, XoStringRef& r_base, XoStringRef& r_extension,
                             bool& r_has_suffix, float& r_density) {
    std::u16string units = Units(path);
    if (units.empty()) return false;
    size_t slash = units.rfind(u'/');
    size_t name = slash == std::u16string::npos ? 0 : slash + 1;
    // The search starts after the last slash, so dots in folder names don't count. The first dot
    // of the file name begins the extension: "a.b.png" gives ".b.png".
    size_t dot = units.find(u'.', name);
    size_t extension = dot == std::u16string::npos ? units.size() : dot;
    size_t at = units.rfind(u'@', extension == 0 ? 0 : extension - 1);
    r_has_suffix = false;
    r_density = 1.0f;
    size_t base_end = extension;
    if (at != std::u16string::npos && at >= name && at < extension) {
        std::u16string suffix = units.substr(at, extension - at);
        for (const DensityRow& row : kDensities)
            for (const char* candidate : row.names)
                if (candidate != nullptr && *candidate != '\0' && suffix == Widen(candidate)) {
                    r_has_suffix = true;
                    r_density = row.density;
                    base_end = at;
                }
    }
    XoStringRef base = nullptr;
    if (!StringOf(units.substr(0, base_end), base)) return false;
    // r_base is set only after both strings exist, so a failure here has to release the base
    // itself.
    if (!StringOf(units.substr(extension), r_extension)) {
        XoValueRelease(base);
        return false;
    }
    r_base = base;
    return true;
}

// Returns true with a null r_rep when no file exists for this density; false means a density
// outside the table or a failure to build a string or the representation. Callers must test both.
bool XoResolutionImageRepFindFile(XoStringRef base, XoStringRef extension, float density,
                                  XoImageRep*& r_rep) {
    r_rep = nullptr;
    const DensityRow* row = nullptr;
    // Exact comparison of floats works because the callers' densities come from kDensities itself.
    for (const DensityRow& candidate : kDensities)
        if (candidate.density == density) row = &candidate;
    if (row == nullptr) return false;
    std::u16string stem = Units(base), tail = Units(extension);
    XoStringRef main_name = nullptr;
    if (!StringOf(stem + Widen(row->names[0]) + tail, main_name)) return false;
    bool ok = true;
    if (!XoImageRepFindInCache(main_name, r_rep)) {
        for (const char* suffix : row->names) {
            if (suffix == nullptr) break;
            XoStringRef file = nullptr;
            if (!StringOf(stem + Widen(suffix) + tail, file)) {
                ok = false;
                break;
            }
            bool exists = FileExists(file);
            if (exists) ok = XoImageRepCreateReferenced(file, main_name, r_rep);
            XoValueRelease(file);
            // The first file that exists settles the matter, even if creating its representation
            // failed.
            if (exists) break;
        }
    }
    XoValueRelease(main_name);
    return ok;
}

bool XoResolutionImageRepCreateWithPath(XoStringRef path, XoImageRep*& r_rep) {
    r_rep = nullptr;
    // Without disk access no file is looked for.
    if (!XoSecureModeCanAccessDisk()) return false;
    XoStringRef base = nullptr, extension = nullptr;
    bool has_suffix = false;
    float density = 1.0f;
    if (!XoImagePathSplitDensity(path, base, extension, has_suffix, density)) return false;
    bool ok = true;
    if (has_suffix) {
        // A path that names its density gets just that version, without the wrapper.
        ok = XoResolutionImageRepFindFile(base, extension, density, r_rep);
    } else if (!XoImageRepFindInCache(path, r_rep)) {
        std::vector<XoImageRep*> versions;
        std::vector<float> densities;
        for (const DensityRow& row : kDensities) {
            XoImageRep* version = nullptr;
            if (!XoResolutionImageRepFindFile(base, extension, row.density, version)) {
                ok = false;
                break;
            }
            // A density without a file is no error; it just leaves no entry in either vector.
            if (version == nullptr) continue;
            versions.push_back(version);
            densities.push_back(row.density);
        }
        // At least one version is needed, because the wrapper answers everything through choose.
        if (ok && versions.empty()) ok = false;
        if (ok) {
            auto* rep = new (std::nothrow) ResolutionImageRep(path, versions, densities);
            if (rep == nullptr) {
                ok = XoErrorThrowOutOfMemory();
            } else {
                r_rep = XoImageRepRetain(rep);
                // The wrapper now owns these references. Emptying the list keeps the loop below
                // from releasing them; on failure the list stays full and the loop cleans up.
                versions.clear();
            }
        }
        for (XoImageRep* version : versions)
            XoImageRepRelease(version);
    }
    XoValueRelease(base);
    XoValueRelease(extension);
    return ok;
}
