// The HTML and RTF readers over input written by hand and in the style of other programs (a
// browser's clipboard fragment, a word processor's RTF with font, colour and list tables), their
// hostile ends (deep nesting, unclosed tags, huge parameters, binary runs past the end, invalid
// UTF-8, unknown words and entities), and the two text conversions of RTF text. What a reader
// built is shown as the HTML the writer makes of it, without a field (so only the attributes the
// text sets itself appear).
#include "fields/rich_text.h"
#include "fields/styled_export.h"
#include "fields/tests/fields_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/value_utilities.h"
#include "services/clipboard/rtf_text_conversion.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

// Checks the HTML and RTF readers by turning markup into a ring of paragraphs, writing that ring
// back as HTML and comparing strings. FromHtmlData, FromHtml and FromRtf differ in the kind of
// value they hand to a reader, and all three end in HtmlOf, which exports and deletes the ring. An
// expected string therefore depends on the writer's attribute order and line feeds as well as on
// the reader. The last test needs no ring and calls the text conversion functions directly.
class RichText : public RecordTest {};

// Takes ownership of the ring and deletes it, so a caller must not touch it afterwards. A null
// ring fails the test but still returns a string, so the comparison in the caller goes on and
// prints which case it was.
std::string HtmlOf(XoParagraph* ring) {
    EXPECT_NE(ring, nullptr);
    if (ring == nullptr) return "<null>";
    XoDataRef data = nullptr;
    EXPECT_TRUE(XoFieldExportHtmlParagraphs(nullptr, ring, 0, 0x7FFFFFFF, false, data));
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    // The span points into the data value, so its bytes are copied into the string before the data
    // is released.
    std::string html(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    XoValueRelease(data);
    XoParagraphDeleteRing(ring);
    return html;
}

// Hands the reader a data value instead of a string, which leaves the encoding of the bytes for
// the reader to settle from the markup. The data is released only after the ring has been built
// and exported.
std::string FromHtmlData(const std::string& bytes) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(
        XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), data));
    std::string html = HtmlOf(XoFieldHtmlToParagraphs(nullptr, reinterpret_cast<XoValueRef>(data)));
    XoValueRelease(data);
    return html;
}

std::string FromHtml(const std::string& text) {
    // The temporary made by Str lives until the end of the full expression, so the string stays
    // valid while the reader runs and while HtmlOf exports.
    return HtmlOf(XoFieldHtmlToParagraphs(nullptr, reinterpret_cast<XoValueRef>(Str(text.c_str()).get())));
}

std::string FromRtf(const std::string& rtf) {
    XoStringRef text = nullptr;
    EXPECT_TRUE(XoStringCreateWithNativeChars(rtf.data(), uint32_t(rtf.size()), text));
    std::string html = HtmlOf(XoFieldRtfToParagraphs(nullptr, text));
    XoValueRelease(text);
    return html;
}

// One row of a table test: the name is printed when the row fails, and html is the whole expected
// output, not a part of it.
struct Case {
    const char* name;
    std::string input;
    std::string html;
};

TEST_F(RichText, HtmlReaderKeepsTextEntitiesAndWhitespaceAsItShould) {
    // Some expectations hide a rule. &#150; is read as the Windows-1252 code for an en dash, while
    // 1114112 is 0x110000, one past the last Unicode code point, so that entity stays as text. In
    // the row with the h2, the </b> inside the heading does not close the <b> opened before it, so
    // c is still bold, yet d after </h2> is plain.
    const Case cases[] = {
        {"empty input", "", "<p></p>"},
        {"line feed becomes a space, two spaces stay", "ab\ncd  e", "<p>ab cd  e</p>"},
        {"entities", "&amp;&#233;&#xe9;&#150;&lt;", "<p>&amp;&eacute;&eacute;&ndash;&lt;</p>"},
        {"an ampersand before a space stays", "a & b", "<p>a &amp; b</p>"},
        {"unknown and unclosed entities", "&bogus; &amp &#xZZ; &#1114112;",
         "<p>&amp;bogus; &amp;amp &amp;#xZZ; &amp;#1114112;</p>"},
        {"unknown tags vanish, a title's text stays", "a<blink>b</blink><title>T</title>c", "<p>abTc</p>"},
        {"a lone angle bracket", "a < b <", "<p>a &lt; b &lt;</p>"},
        {"whitespace between items is dropped", "<ul>\n <li>a</li>\n <li>b</li>\n</ul>",
         "<ul type=\"disc\">\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n</li>\n</ul>"},
        {"a second p in an item is a skip paragraph", "<ol><li><p>a</p><p>b</p></li></ol>",
         "<ol type=\"1\">\n<li>\n<p>a</p>\n<p>b</p>\n</li>\n</ol>"},
        {"list types", "<ol type=\"A\"><li>x</li></ol><ol type=a><li>y</li></ol><ol type='I'><li>z</li></ol>",
         "<ol type=\"A\">\n<li>\n<p>x</p>\n</li>\n</ol><ol type=\"a\">\n<li>\n<p>y</p>\n</li>\n</ol><ol "
         "type=\"I\">\n"
         "<li>\n<p>z</p>\n</li>\n</ol>"},
        {"item values and start numbers", "<ol start=\"3\"><li>a<li value=7>b</ol>",
         "<ol type=\"1\">\n<li value=\"3\">\n<p>a</p>\n</li>\n<li value=\"7\">\n<p>b</p>\n</li>\n</ol>"},
        {"font sizes", "<font size=-3>a</font><font size=+1>b</font><font size=\"12\">c</font>",
         "<p><font size=\"8\">a</font><font size=\"17\">b</font><font size=\"12\">c</font></p>"},
        {"em and strong", "<em>a</em><strong>b</strong>", "<p><i>a</i><b>b</b></p>"},
        {"a heading", "<h1>T</h1>x", "<p><b><font size=\"34\">T</font></b></p>\n<p>x</p>"},
        {"br copies the paragraph", "<p align=center>a<br>b</p>",
         "<p align=\"center\">a</p>\n<p align=\"center\">b</p>"},
        {"pre keeps lines", "<pre>\na\n\nb\n</pre>", "<p>a</p>\n<p></p>\n<p>b</p>"},
        {"links by href and by name", "<a href=\"u\">x</a><a name=n>y</a><a>z</a>",
         "<p><a href=\"u\">x</a><a name=\"n\">y</a><a>z</a></p>"},
        {"an image with and without its text", "<img src=\"12\" char=\"*\"><img src=x>",
         "<p><img src=\"12\" char=\"*\"><img src=\"x\" char=\" \"></p>"},
        {"end tags never pop past a paragraph", "<b>a<h2>b</b>c</h2>d",
         "<p><b>a</b></p>\n<p><b><font size=\"24\">bc</font></b></p>\n<p>d</p>"},
        {"an unclosed tag at the end", "ab<b", "<p>ab</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromHtml(c.input), c.html) << c.name;
}

TEST_F(RichText, HtmlReaderReadsEveryParagraphAttributeBack) {
    // The same string is input and expectation, so its attributes must stand in the order the
    // writer uses and in its spelling, such as upper-case hexadecimal colours and &quot; inside a
    // value.
    const std::string html =
        "<p metadata=\"m &quot;q&quot;\" align=\"justify\" listindent=\"12\" leftindent=\"3\" "
        "rightindent=\"4\" "
        "spaceabove=\"5\" spacebelow=\"6\" tabstops=\"10,20\" tabalign=\"left,center\" bgcolor=\"#102030\" "
        "borderwidth=\"2\" bordercolor=\"#A0B0C0\" padding=\"7\" hgrid vgrid nowrap hidden>t</p>";
    EXPECT_EQ(FromHtml(html), html);
}

// A browser puts a fragment between comments in a document with a charset; its text is UTF-8.
TEST_F(RichText, HtmlReaderReadsABrowsersClipboardFragment) {
    const std::string fragment =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head><body>\r\n"
        "<!--StartFragment--><span style=\"color: rgb(0, 0, 0);\">Caf\xC3\xA9 <b>bold</b> <i>it</i> "
        "<a href=\"https://example.invalid/a?b=1&amp;c=2\">link</a> \xE2\x82\xAC \xE2\x9C\x93</span>"
        "<!--EndFragment-->\r\n</body></html>";
    // The bytes E2 9C 93 decode to U+2713, written as &#10003;. The span's style leaves no trace,
    // the line breaks around the fragment add no text, and the &amp; in the link comes back as a
    // bare ampersand.
    EXPECT_EQ(
        FromHtmlData(fragment),
        "<p>Caf&eacute; <b>bold</b> <i>it</i> <a href=\"https://example.invalid/a?b=1&c=2\">link</a> &euro; "
        "&#10003;</p>");
    // Invalid UTF-8 reads as a replacement character a byte; without the charset the bytes are
    // native.
    EXPECT_EQ(FromHtmlData("<meta charset=utf-8>a\xC3\x28\xF0\x9F\x98z\xFF"),
              "<p>a&#65533;(&#65533;&#65533;&#65533;z&#65533;</p>");
    // With no charset given, 0xE9 and 0x80 are read one byte at a time as Windows-1252, giving an
    // acute e and the euro sign.
    EXPECT_EQ(FromHtmlData("a\xE9\x80"), "<p>a&eacute;&euro;</p>");
}

TEST_F(RichText, HtmlReaderEndsHostileInputInLinearTime) {
    std::string nested;
    for (int i = 0; i < 200000; ++i)
        nested += "<b><font color=red>";
    nested += "x";
    // One clock covers all four inputs that follow. The limit of a minute is wide enough for a
    // slow machine but is meant to be missed by work that grows with the square of the input.
    auto start = std::chrono::steady_clock::now();
    std::string html = FromHtml(nested);
    // The 200000 repeated pairs add nothing new to the style, so the writer closes just one font
    // and one b after the x.
    EXPECT_NE(html.find(">x</font></b></p>"), std::string::npos);
    std::string lists;
    for (int i = 0; i < 100000; ++i)
        lists += "<ul><li><p>";
    lists += "deep";
    html = FromHtml(lists);
    EXPECT_NE(html.find("deep"), std::string::npos);
    EXPECT_EQ(std::count(html.begin(), html.end(), '\n') > 0, true);
    // End tags whose entries stand below a paragraph-level entry, or deep in the stack.
    std::string unmatched = "<i><pre>";
    for (int i = 0; i < 100000; ++i)
        unmatched += "<b>";
    // The <i> stands below the <pre>, so no </i> may close it and each y stays italic and bold.
    // Searching the whole stack for each end tag would cost 100000 times 100000 steps.
    for (int i = 0; i < 100000; ++i)
        unmatched += "</i>y";
    EXPECT_NE(FromHtml(unmatched).find("<i><b>yy"), std::string::npos);
    std::string entities(300000, '&');
    // Each ampersand is written as the five characters &amp;, and the enclosing <p></p> adds 7, so
    // 1500007 in all.
    EXPECT_EQ(FromHtml(entities).size(), 300000u * 5 + 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

TEST_F(RichText, RtfReaderFollowsTheDocument) {
    const Case cases[] = {
        {"a final par makes no empty paragraph", "{\\rtf1 a\\par}", "<p>a</p>"},
        {"two pars make an empty one", "{\\rtf1 a\\par\\par b}", "<p>a</p>\n<p></p>\n<p>b</p>"},
        {"unicode with fallback and uc2", "{\\rtf1 \\u8364?x\\uc2\\u8364 ab\\u-3 ?}",
         "<p>&euro;x&euro;&#65533;</p>"},
        {"starred unknown group is skipped, unstarred read", "{\\rtf1 a{\\*\\bogus b}{\\bogus c}}",
         "<p>ac</p>"},
        {"cells and rows", "{\\rtf1 a\\cell b\\cell\\row c}", "<p>a&#9;b</p>\n<p>c</p>"},
        {"sizes and shifts", "{\\rtf1 \\fs24 a\\sub b\\super c\\nosupersub d}",
         "<p><font size=\"16\">a<sub shift=\"4\">b</sub><sup shift=\"-4\">c</sup>d</font></p>"},
        {"escaped symbols", "{\\rtf1 \\{\\}\\\\\\'41\\lquote\\rdblquote\\bullet\\tab}",
         "<p>{}\\A&lsquo;&rdquo;&bull;&#9;</p>"},
        {"line metadata and an anchor",
         "{\\rtf1 {\\field{\\*\\fldinst TVLINEMETADATA \"pm\"}{\\fldrslt {\\field{\\*\\fldinst TVANCHOR "
         "\"an\"}{\\fldrslt w}}}}}",
         "<p metadata=\"pm\"><a name=\"an\">w</a></p>"},
        {"an unknown field instruction", "{\\rtf1 {\\field{\\*\\fldinst PAGE }{\\fldrslt 3}}}", "<p>3</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromRtf(c.input), c.html) << c.name;
}

// In the style of a word processor: a font table with character sets and alternates, a colour
// table with an automatic first entry, a style sheet, document information, a list table with
// overrides, paragraph formatting and a hyperlink.
TEST_F(RichText, RtfReaderReadsAWordProcessorsDocument) {
    // Paragraph measures are in twips and are divided by 20: \sa200 gives 10, \li720 gives 36.
    // Font sizes are scaled by two thirds and cut, so \fs28 gives 18. Colour 0 is the empty first
    // entry, which makes \cf1 red and \cf2 blue. \ls1 leads through the override to list 42, whose
    // levels give the disc and the lower-case letters; the \listtext groups are not shown.
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat\\deflang1033"
        "{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman{\\*\\falt Times};}"
        "{\\f1\\fswiss\\fprq2\\fcharset0 Arial;}{\\f2\\fnil\\fcharset204 Cyr;}{\\f3\\fnil\\fcharset2 "
        "Symbol;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}\r\n"
        "{\\info{\\author someone}{\\creatim\\yr2020}}\r\n"
        "{\\*\\generator Writer 1.0;}\\viewkind4\\uc1\r\n"
        "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc23\\leveljc0{\\leveltext\\'01\\u8226 "
        "?;}"
        "{\\levelnumbers;}\\fi-360\\li720}{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'"
        "01;}}"
        "\\listid42}}\r\n"
        "{\\*\\listoverridetable{\\listoverride\\listid42\\listoverridecount0\\ls1}}\r\n"
        "\\pard\\sa200\\qc\\f1\\fs28\\cf1\\b Title\\b0\\par\r\n"
        "\\pard\\fi-360\\li720\\ls1\\ilvl0{\\listtext\\f0 \\u8226 ?\\tab}\\cf0\\f0\\fs24 Item \\i "
        "one\\i0\\par\r\n"
        "\\pard\\ls1\\ilvl1{\\listtext a.\\tab}Sub\\par\r\n"
        "\\pard\\cbpat2\\brdrw20\\brdrcf1\\brdsp40\\ri100 {\\field{\\*\\fldinst{HYPERLINK \"http://h/\"}}"
        "{\\fldrslt{\\ul\\cf2 here}}} \\f2\\'c0 \\f3 x\\f0 \\highlight1 hi\\par\r\n}";
    // The byte C0 is in a font of character set 204, so it is read as Cyrillic and gives U+0410,
    // or 1040. The x in font 3, whose character set is 2, does not appear in the result.
    EXPECT_EQ(
        FromRtf(rtf),
        "<p align=\"center\" spacebelow=\"10\"><b><font face=\"Arial\" size=\"18\" "
        "color=\"#FF0000\">Title</font></b></p>\n"
        "<ul type=\"disc\">\n<li>\n<p firstindent=\"-18\" leftindent=\"36\"><font face=\"Times New Roman\" "
        "size=\"16\">Item <i>one</i></font></p>\n</li>\n<ol type=\"a\">\n<li>\n<p><font face=\"Times New "
        "Roman\" size=\"16\">Sub</font></p>\n</li>\n</ol></ul><p rightindent=\"5\" bgcolor=\"#0000FF\" "
        "borderwidth=\"1\" bordercolor=\"#FF0000\" padding=\"2\"><a "
        "href=\"http://h/\"><u><font face=\"Times New Roman\" size=\"16\" "
        "color=\"#0000FF\">here</font></u></a><font "
        "face=\"Times New Roman\" size=\"16\"> </font><font face=\"Cyr\" size=\"16\">&#1040; </font><font "
        "face=\"Times New Roman\" size=\"16\" bgcolor=\"#FF0000\">hi</font></p>");
}

TEST_F(RichText, RtfReaderReadsOldStyleNumbering) {
    // The bullet U+9702 selects the circle style. The second paragraph goes from depth 1 straight
    // to depth 3, so the writer opens two ol elements before its item, and \pard ends the list for
    // c.
    const std::string rtf =
        "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb\\u9702?}}a\\par{\\*\\pn\\pnlvl3\\pnucrm}b\\par\\pard c}";
    EXPECT_EQ(FromRtf(rtf), "<ul type=\"circle\">\n<li>\n<p>a</p>\n</li>\n<ol type=\"I\">\n"
                            "<ol type=\"I\">\n<li>\n<p>b</p>\n</li>\n</ol></ol></ul>"
                            "<p>c</p>");
}

// Errors stop the reading: what was handed out stays, the pending run is lost.
TEST_F(RichText, RtfReaderStopsOnErrorsKeepingWhatWasRead) {
    const Case cases[] = {
        {"a close without an open group", "{\\rtf1 a\\par b}} c", "<p>a</p>"},
        {"a bad hexadecimal digit", "{\\rtf1 a\\par b\\'4x c}", "<p>a</p>"},
        {"a backslash at the end", "{\\rtf1 a\\par b\\", "<p>a</p>"},
        {"a word of 32 letters", "{\\rtf1 a\\par b\\abcdefghijklmnopqrstuvwxyzabcdef c}", "<p>a</p>"},
        {"a parameter of 20 characters", "{\\rtf1 a\\par b\\fs12345678901234567890 c}", "<p>a</p>"},
        {"a 19-character parameter is read, clamped",
         "{\\rtf1 \\fs-999999999999999999 a\\fs1234567890123456789 b}",
         "<p>a<font size=\"65535\">b</font></p>"},
        {"a binary run past the end", "{\\rtf1 a\\bin999999999 xyz", "<p>axyz</p>"},
        {"a binary run inside the document", "{\\rtf1 a\\bin3 {}\\b}", "<p>a{}\\b</p>"},
        {"unclosed groups at the end", "{\\rtf1{{{ a", "<p> a</p>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FromRtf(c.input), c.html) << c.name;
    // So many open groups count as an error, not just as slow input: the x is lost and only the
    // paragraph finished before them remains.
    std::string deep = "{\\rtf1 a\\par ";
    for (int i = 0; i < 100000; ++i)
        deep += "{\\b ";
    deep += "x";
    EXPECT_EQ(FromRtf(deep), "<p>a</p>");
    // Large tables used often, and one long link over many runs.
    std::string tables = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 5000; ++i)
        tables += "{\\f" + std::to_string(i) + " N" + std::to_string(i) + ";}";
    tables += "}{\\*\\listoverridetable";
    for (int i = 0; i < 5000; ++i)
        tables += "{\\listoverride\\listid" + std::to_string(i) + "\\ls" + std::to_string(i) + "}";
    tables += "}{\\field{\\*\\fldinst HYPERLINK \"" + std::string(2000, 'u') + "\"}{\\fldrslt ";
    for (int i = 0; i < 5000; ++i)
        tables += "\\f" + std::to_string(i) + "\\ls" + std::to_string(i) + " x\\b y\\b0 ";
    tables += "}}}";
    auto start = std::chrono::steady_clock::now();
    // N4999 is the last font in the table and is used by the last runs, so finding it shows that
    // the reading got through the whole input.
    EXPECT_NE(FromRtf(tables).find("N4999"), std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // An array with an explicit size carries the zero byte to the reader, where a C string would
    // end at it. The callback returns true for whatever it is given, despite its name, so the
    // failure expected here is the reader's own.
    uint8_t nul[] = {'{', '\\', 'b', 0, '}'};
    auto refuse = [](void*, const XoFieldImportParagraph*, const XoFieldImportRun*) { return true; };
    EXPECT_FALSE(XoRtfRead(nul, sizeof nul, refuse, nullptr));
}

TEST_F(RichText, TextConversionsOfRtf) {
    // Returns the number of native bytes written, while r_next receives how many UTF-16 units were
    // used up. The two can differ, and only the first count bytes of the buffer are kept.
    auto run = [](const std::u16string& text, uint32_t& r_next, std::string& r_bytes) {
        std::vector<uint8_t> bytes(text.size() + 1);
        uint32_t count = 0;
        XoTextNextNativeRun(text.data(), uint32_t(text.size()), bytes.data(), r_next, count);
        r_bytes.assign(bytes.begin(), bytes.begin() + count);
        return count;
    };
    uint32_t next = 0;
    std::string bytes;
    // The e and the combining acute accent join into the single byte E9, so five units give four
    // bytes.
    EXPECT_EQ(run(u"cafe\u0301", next, bytes), 4u);
    EXPECT_EQ(bytes, "caf\xE9");
    EXPECT_EQ(next, 5u);
    // A run that starts with characters the native set lacks writes nothing and skips them, here
    // two units. A run that starts with native text stops in front of the first such character
    // instead.
    EXPECT_EQ(run(u"\u03B1\u03B2ab", next, bytes), 0u);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(run(u"ab\u03B1", next, bytes), 2u);
    EXPECT_EQ(next, 2u);
    EXPECT_EQ(run(u"\u20AC", next, bytes), 1u);
    EXPECT_EQ(bytes, "\x80");
    // The emoji is a surrogate pair, and both its units are passed over together, leaving next at
    // the x.
    EXPECT_EQ(run(u"\U0001F600x", next, bytes), 0u);
    EXPECT_EQ(next, 2u);

    const uint8_t source[3] = {0x41, 0xE9, 0x80};
    char16_t wide[3] = {};
    uint32_t count = 0;
    // The buffer size and the count are in bytes, so three characters need 6. Under encoding 1 the
    // byte 0x80 becomes U+0080, not the euro sign.
    EXPECT_TRUE(XoTextConvertBytesToUTF16(1, source, 3, wide, 6, count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(wide[1], u'\u00E9');
    EXPECT_EQ(wide[2], u'\u0080');
    // A buffer that is too small makes the call fail, but the count still tells the size needed.
    EXPECT_FALSE(XoTextConvertBytesToUTF16(1, source, 3, wide, 4, count));
    EXPECT_EQ(count, 6u);
    // Encoding 0 succeeds with a count of 0, so a true result alone does not mean that text was
    // produced.
    EXPECT_TRUE(XoTextConvertBytesToUTF16(0, source, 3, wide, 6, count));
    EXPECT_EQ(count, 0u);
    // Adding 0x10000 to a Windows code page number selects that page, and under 1252 the same byte
    // 0x80 is the euro sign.
    EXPECT_TRUE(XoTextConvertBytesToUTF16(0x10000 + 1252, source, 3, wide, 6, count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(wide[2], u'\u20AC');
}

} // namespace
