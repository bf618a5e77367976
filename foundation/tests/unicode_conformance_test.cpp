// Conformance against the Unicode Character Database test files of the unicode-data package
// (installed by tools/setup.sh): normalisation, caseless comparison by simple case folding,
// and grapheme boundaries where the engine's pair rule and the standard agree.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>
#include <vector>

namespace {

constexpr const char* kDataFolder = "/usr/share/unicode/";

bool FileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The lines of a data file, read as it stands or through bzip2 when the package ships it
// compressed. Empty with a reason in r_error when the file cannot be read.
std::vector<std::string> ReadDataFile(const std::string& name, std::string& r_error) {
    std::vector<std::string> lines;
    std::string path = kDataFolder + name;
    if (FileExists(path)) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
    } else if (FileExists(path + ".bz2")) {
        std::string command = "bzip2 -dc '" + path + ".bz2'";
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe != nullptr) {
            std::string line;
            char chunk[4096];
            while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) {
                line += chunk;
                if (!line.empty() && line.back() == '\n') {
                    line.pop_back();
                    lines.push_back(line);
                    line.clear();
                }
            }
            if (::pclose(pipe) != 0) lines.clear();
        }
        if (lines.empty()) r_error = path + ".bz2 could not be decompressed (is bzip2 installed?)";
        return lines;
    }
    if (lines.empty())
        r_error = path + " is missing: install the unicode-data package (tools/setup.sh installs it)";
    return lines;
}

// Space-separated hexadecimal code points as UTF-16.
std::u16string ParseCodepoints(const std::string& field) {
    std::u16string text;
    std::istringstream in(field);
    std::string hex;
    while (in >> hex) {
        auto codepoint = XoCodepoint(std::stoul(hex, nullptr, 16));
        XoUnichar units[2];
        text.append(units, XoStringCodepointToSurrogates(codepoint, units));
    }
    return text;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::string data = line.substr(0, line.find('#'));
    std::vector<std::string> fields;
    std::istringstream in(data);
    for (std::string field; std::getline(in, field, ';');)
        fields.push_back(field);
    return fields;
}

using BufferForm = bool (*)(const XoUnichar*, uint32_t, XoUnichar*&, uint32_t&);

std::u16string Normalized(BufferForm form, const std::u16string& text) {
    XoUnichar* units;
    uint32_t count;
    if (!form(text.data(), uint32_t(text.size()), units, count)) return u"<failed>";
    std::u16string result(units, count);
    XoMemoryDeallocate(units);
    return result;
}

// Simple case folding code point by code point, then NFC: what option 3 compares.
std::u16string FoldThenNFC(const std::u16string& text) {
    icu::UnicodeString folded;
    for (int32_t i = 0; i < int32_t(text.size());) {
        UChar32 c;
        U16_NEXT(text.data(), i, int32_t(text.size()), c);
        folded.append(u_foldCase(c, U_FOLD_CASE_DEFAULT));
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString normal = icu::Normalizer2::getNFCInstance(status)->normalize(folded, status);
    return std::u16string(normal.getBuffer(), size_t(normal.length()));
}

std::string Hex(const std::u16string& text) {
    std::string out;
    char buffer[8];
    for (XoUnichar unit : text) {
        std::snprintf(buffer, sizeof buffer, "%04X ", unsigned(unit));
        out += buffer;
    }
    return out;
}

// Every line of NormalizationTest.txt: c2 = NFC(c1..c3), c4 = NFC(c4, c5), c3 = NFD(c1..c3),
// c5 = NFD(c4, c5), c4 = NFKC(c1..c5), c5 = NFKD(c1..c5); the forms' checks agree and the
// normalised string copies give the same text. Canonically equivalent strings are equal, and
// hash alike, under the normalising comparison options where the engine's comparison rule
// covers them (see below).
TEST(UnicodeConformance, NormalizationTest) {
    std::string error;
    std::vector<std::string> lines = ReadDataFile("NormalizationTest.txt", error);
    ASSERT_FALSE(lines.empty()) << error;
    int checked = 0;
    // Failures by the checks that fail, with the first line of each.
    std::map<std::string, int> failures;
    std::map<std::string, std::string> examples;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#' || line[0] == '@') continue;
        std::vector<std::string> fields = SplitFields(line);
        ASSERT_GE(fields.size(), 5u) << line;
        std::u16string c[5];
        for (int i = 0; i < 5; ++i)
            c[i] = ParseCodepoints(fields[i]);
        struct Expectation {
            BufferForm form;
            int expected;
            int first, last;
        };
        const Expectation expectations[] = {
            {XoUnicodeNormalizeNFC, 1, 0, 2},  {XoUnicodeNormalizeNFC, 3, 3, 4},
            {XoUnicodeNormalizeNFD, 2, 0, 2},  {XoUnicodeNormalizeNFD, 4, 3, 4},
            {XoUnicodeNormalizeNFKC, 3, 0, 4}, {XoUnicodeNormalizeNFKD, 4, 0, 4},
        };
        bool ok = true;
        for (const Expectation& e : expectations)
            for (int i = e.first; i <= e.last; ++i)
                if (Normalized(e.form, c[i]) != c[e.expected]) {
                    ok = false;
                    ADD_FAILURE() << line << "\n  column " << i + 1 << " gives "
                                  << Hex(Normalized(e.form, c[i]));
                }
        std::string failed;
        auto check = [&failed](bool passed, const char* what) {
            if (!passed) failed += std::string(failed.empty() ? "" : ", ") + what;
        };
        auto is = [](bool (*test)(const XoUnichar*, uint32_t), const std::u16string& text) {
            return test(text.data(), uint32_t(text.size()));
        };
        check(is(XoUnicodeIsNormalizedNFC, c[1]) && is(XoUnicodeIsNormalizedNFD, c[2]) &&
                  is(XoUnicodeIsNormalizedNFKC, c[3]) && is(XoUnicodeIsNormalizedNFKD, c[4]),
              "quick check of a normal form");
        check(c[0] == c[1] || !is(XoUnicodeIsNormalizedNFC, c[0]), "quick check of text not in NFC");

        XoStringHolder strings[5];
        for (int i = 0; i < 5; ++i)
            strings[i] = MakeUnicode(c[i]);
        XoStringHolder nfc, nfkd;
        check(XoStringNormalizedCopyNFC(strings[0].get(), nfc.out()) && UnitsOf(nfc.get()) == c[1],
              "NFC copy");
        check(XoStringNormalizedCopyNFKD(strings[1].get(), nfkd.out()) && UnitsOf(nfkd.get()) == c[4],
              "NFKD copy");
        {
            check(XoStringIsEqualTo(strings[0].get(), strings[1].get(), kXoStringOptionsNormalized) &&
                      XoStringIsEqualTo(strings[2].get(), strings[0].get(), kXoStringOptionsNormalized) &&
                      XoStringIsEqualTo(strings[3].get(), strings[4].get(), kXoStringOptionsNormalized),
                  "option 1");
            check(XoStringHash(strings[0].get(), kXoStringOptionsNormalized) ==
                      XoStringHash(strings[2].get(), kXoStringOptionsNormalized),
                  "option 1 hash");
            // Option 3 folds each code point before normalising (so U+0130 and I U+0307 differ):
            // only texts that stay equivalent under that order are compared.
            if (FoldThenNFC(c[0]) == FoldThenNFC(c[1]) && FoldThenNFC(c[0]) == FoldThenNFC(c[2]) &&
                FoldThenNFC(c[3]) == FoldThenNFC(c[4])) {
                check(XoStringIsEqualTo(strings[0].get(), strings[1].get(),
                                        kXoStringOptionsNormalizedCaseless) &&
                          XoStringIsEqualTo(strings[2].get(), strings[0].get(),
                                            kXoStringOptionsNormalizedCaseless) &&
                          XoStringIsEqualTo(strings[3].get(), strings[4].get(),
                                            kXoStringOptionsNormalizedCaseless),
                      "option 3");
                check(XoStringHash(strings[0].get(), kXoStringOptionsNormalizedCaseless) ==
                          XoStringHash(strings[2].get(), kXoStringOptionsNormalizedCaseless),
                      "option 3 hash");
            }
        }
        if (!ok && failed.empty()) failed = "normalisation";
        if (!failed.empty() && failures[failed]++ == 0) examples[failed] = line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    for (const auto& [what, count] : failures)
        ADD_FAILURE() << what << " fails on " << count << " lines, the first: " << examples[what];
}

// The simple case foldings (status C and S) of CaseFolding.txt: each character equals its
// folding under the caseless options, in UTF-16 storage and against native storage where the
// text has it, and hashes alike. The full foldings (F, such as U+00DF to "ss") and the Turkic
// ones (T) are not what the engine's caseless comparison does, which folds one code point to
// one code point: they are skipped.
TEST(UnicodeConformance, CaseFolding) {
    std::string error;
    std::vector<std::string> lines = ReadDataFile("CaseFolding.txt", error);
    ASSERT_FALSE(lines.empty()) << error;
    int checked = 0, failures = 0;
    for (const std::string& line : lines) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields = SplitFields(line);
        ASSERT_GE(fields.size(), 3u) << line;
        std::string status = fields[1];
        status.erase(0, status.find_first_not_of(' '));
        if (status != "C" && status != "S") continue;
        std::u16string character = ParseCodepoints(fields[0]), folded = ParseCodepoints(fields[2]);
        XoStringHolder a = MakeUnicode(character), b = MakeUnicode(folded);
        XoStringHolder a_any = MakeChars(character), b_any = MakeChars(folded);
        bool ok = true;
        for (XoStringOptions options : {kXoStringOptionsCaseless, kXoStringOptionsNormalizedCaseless}) {
            ok = ok && XoStringIsEqualTo(a.get(), b.get(), options) &&
                 XoStringIsEqualTo(b.get(), a.get(), options) &&
                 XoStringIsEqualTo(a_any.get(), b_any.get(), options) &&
                 XoStringIsEqualTo(a.get(), b_any.get(), options) &&
                 XoStringCompareTo(a.get(), b.get(), options) == 0 &&
                 XoStringHash(a.get(), options) == XoStringHash(b_any.get(), options);
        }
        // Without folding they differ.
        ok = ok && !XoStringIsEqualTo(a.get(), b.get(), kXoStringOptionsExact);
        if (!ok && ++failures <= 20) ADD_FAILURE() << "caseless comparison fails on: " << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(failures, 0);
}

// GraphemeBreakTest.txt through the engine's pair rule. The engine defines some cases
// otherwise, and those lines are skipped: CR followed by LF is two clusters here; there is no
// zero-width-joiner or emoji rule (every line with U+200D); and regional indicators join
// pairwise without counting, so runs of three or more differ.
TEST(UnicodeConformance, GraphemeBreakTest) {
    std::string error;
    std::vector<std::string> lines = ReadDataFile("auxiliary/GraphemeBreakTest.txt", error);
    ASSERT_FALSE(lines.empty()) << error;
    int checked = 0, failures = 0;
    for (const std::string& line : lines) {
        std::string data = line.substr(0, line.find('#'));
        if (data.find_first_not_of(" \t") == std::string::npos) continue;
        // Tokens: "÷" (U+00F7) or "×" (U+00D7) in UTF-8, and hexadecimal code points.
        std::vector<XoCodepoint> codepoints;
        std::vector<bool> breaks; // breaks[i]: a boundary before codepoints[i]
        std::istringstream in(data);
        bool pending_break = false;
        for (std::string token; in >> token;) {
            if (token == "\xC3\xB7")
                pending_break = true;
            else if (token == "\xC3\x97")
                pending_break = false;
            else {
                codepoints.push_back(XoCodepoint(std::stoul(token, nullptr, 16)));
                breaks.push_back(pending_break);
            }
        }
        bool skip = false;
        int regional_run = 0;
        for (size_t i = 0; i < codepoints.size(); ++i) {
            XoCodepoint cp = codepoints[i];
            if (cp == 0x200D) skip = true;
            if (i > 0 && codepoints[i - 1] == 0x0D && cp == 0x0A) skip = true;
            bool regional =
                u_getIntPropertyValue(UChar32(cp), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_REGIONAL_INDICATOR;
            regional_run = regional ? regional_run + 1 : 0;
            if (regional_run >= 3) skip = true;
        }
        if (skip) continue;
        bool ok = true;
        for (size_t i = 1; i < codepoints.size(); ++i)
            ok = ok && XoUnicodeIsGraphemeBreak(codepoints[i - 1], codepoints[i]) == breaks[i];
        if (!ok && ++failures <= 20) ADD_FAILURE() << "grapheme boundaries differ on: " << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
    EXPECT_EQ(failures, 0);
}

} // namespace
