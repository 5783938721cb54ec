/*
 * Checks the help library's two directions: source text parsed into a Library, and a Library
 * encoded to bytes and decoded again. Both source forms, dotted directives and colon tags, go
 * through parseSource and must give the same kind of result, with panels sorted by id. Rejected
 * input is compared with the exact message, which for sources starts with the line number. The
 * binary tests start from a good encoding or a hand-written one and alter single bytes or the
 * length, so that each refusal has one cause.
 */
#include "help/library.h"

#include <gtest/gtest.h>

using namespace zel::help;

namespace {

// Panel 20 stands before panel 10 to show the sorting, one line ends in a carriage return, and
// blank lines stand both around and inside the text of panel 10.
const char* SOURCE =
    "# a comment\n"
    ".title Sample Help\n"
    "\n"
    ".panel 20 Second\n"
    "..dotted line\n"
    ".panel 10 First one\n"
    "\n"
    "Line one\r\n"
    "\n"
    "Line two\n"
    "\n";

TEST(HelpLibrary, SourceCompilesAndReadsBack) {
    Library lib;
    std::string error;
    ASSERT_TRUE(parseSource(SOURCE, lib, error)) << error;
    EXPECT_EQ(lib.title, "Sample Help");
    ASSERT_EQ(lib.panels.size(), 2u);
    EXPECT_EQ(lib.panels[0].id, 10);  // sorted by id
    EXPECT_EQ(lib.panels[0].title, "First one");
    EXPECT_EQ(lib.panels[0].text, "Line one\n\nLine two");  // outer blank lines dropped
    // A line of text that starts with a dot is written with two, so that it is not read as a
    // directive; parsing takes one away.
    EXPECT_EQ(lib.panels[1].text, ".dotted line");

    Library back;
    ASSERT_TRUE(decodeLibrary(encodeLibrary(lib), back, error)) << error;
    EXPECT_EQ(back.title, lib.title);
    ASSERT_EQ(back.panels.size(), 2u);
    EXPECT_EQ(back.find(20)->text, ".dotted line");
    EXPECT_EQ(back.find(10)->title, "First one");
    // 15 lies between the two ids present, so a lookup that settled for the nearest panel would
    // fail here.
    EXPECT_EQ(back.find(15), nullptr);
}

TEST(HelpLibrary, BadSourcesNameTheLine) {
    struct Case {
        const char* source;
        const char* error;
    };
    const Case cases[] = {
        {".title T\ntext\n", "line 2: text before the first .panel"},
        {".title T\n.panel 0 Zero\n", "line 2: a panel id must be a number from 1 to 65535"},
        {".title T\n.panel 65536 Big\n", "line 2: a panel id must be a number from 1 to 65535"},
        {".title T\n.panel 12x Bad\n", "line 2: a panel id must be a number from 1 to 65535"},
        {".title T\n.panel 5\n", "line 2: panel 5 has no title"},
        {".title T\n.panel 5 A\n.panel 5 B\n", "line 3: panel 5 appears twice"},
        {".title T\n.panel 5 A\n.title U\n", "line 3: a second .title"},
        {".panel 5 A\n.title U\n", "line 2: .title after the first panel"},
        {".title T\n.pannel 5 A\n", "line 2: unknown directive .pannel"},
        {".panel 5 A\ntext\n", "line 2: the library has no .title"},
        {".title T\n", "line 1: the library has no panels"},
        {"", "line 1: the library has no .title"},
    };
    for (const Case& c : cases) {
        Library lib;
        std::string error;
        EXPECT_FALSE(parseSource(c.source, lib, error)) << c.source;
        EXPECT_EQ(error, c.error) << c.source;
    }
    Library lib;
    std::string error;
    // 201 characters is one more than a text line may have.
    EXPECT_FALSE(parseSource(".title T\n.panel 1 A\n" + std::string(201, 'x') + "\n", lib, error));
    EXPECT_EQ(error, "line 3: a text line longer than 200 characters");
}

// The tagged form: paragraphs flow onto one line each, list items begin
// with "- ", a link keeps its text, and a colon that names no tag is text.
TEST(HelpLibrary, TaggedSourceReadsIntoTheSameLibrary) {
    // The panels are again out of order, 2001 before 2000, so the checks below find "About it" at
    // index 0. In the second list item &amp. becomes "&" and &period. becomes ".", giving "Second
    // & last."
    const char* tagged =
        ".* a comment\n"
        ":helpsource.\n"
        ":title.Demo Help\n"
        ":panel id=2001 name=index.Index\n"
        ":p.Choose a topic:\n"
        ":list.\n"
        ":li.:link refid=main.About it:elink.\n"
        ":li.Second &amp. last&period.\n"
        ":elist.\n"
        ":panel res=2000 name=main.About it\n"
        ":p.One paragraph: written\n"
        "on two lines.\n"
        ":p.Another.\n"
        ":ehelpsource.\n";
    Library lib;
    std::string error;
    ASSERT_TRUE(parseSource(tagged, lib, error)) << error;
    EXPECT_EQ(lib.title, "Demo Help");
    ASSERT_EQ(lib.panels.size(), 2u);
    EXPECT_EQ(lib.panels[0].id, 2000);
    EXPECT_EQ(lib.panels[0].title, "About it");
    EXPECT_EQ(lib.panels[0].text, "One paragraph: written on two lines.\n\nAnother.");
    EXPECT_EQ(lib.panels[1].text, "Choose a topic:\n\n- About it\n- Second & last.");

    // A paragraph longer than a panel line may be is broken between words.
    std::string words;
    // Sixty times five characters make a 300-character paragraph on one source line, which the
    // dotted form would refuse as too long but the tagged form wraps.
    for (int i = 0; i < 60; ++i) words += "word ";
    ASSERT_TRUE(parseSource(":helpsource.\n:title.T\n:panel id=1.P\n:p." + words + "\n", lib, error)) << error;
    // Walks the text line by line. The last line has no newline, so nl is set to the text's size,
    // and the step to nl + 1 then ends the loop.
    for (size_t at = 0, nl; at < lib.panels[0].text.size(); at = nl + 1) {
        nl = lib.panels[0].text.find('\n', at);
        if (nl == std::string::npos) nl = lib.panels[0].text.size();
        EXPECT_LE(nl - at, MAX_TEXT_LINE);
    }

    struct Case {
        const char* source;
        const char* error;
    };
    // A panel tag without an id gets the same message as one with id 0. The unknown tag and the
    // unknown symbol are quoted in their messages, so a writer can search for them.
    const Case cases[] = {
        {":helpsource.\n:title.T\n:p.text\n", "line 3: :p. before the first :panel"},
        {":helpsource.\n:title.T\n:panel id=0.Zero\n", "line 3: a panel id must be a number from 1 to 65535"},
        {":helpsource.\n:title.T\n:panel name=x.No id\n", "line 3: a panel id must be a number from 1 to 65535"},
        {":helpsource.\n:title.T\n:panel id=5.A\n:panel id=5.B\n", "line 4: panel 5 appears twice"},
        {":helpsource.\n:title.T\n:panel id=5.A\n:fig.\n", "line 4: unknown tag :fig."},
        {":helpsource.\n:title.T\n:panel id=5.A\n:p.&nbsp.\n", "line 4: unknown symbol &nbsp."},
        {":helpsource.\n:title.T\n:panel id=5.A\n:link.x:elink.\n", "line 4: :link. without refid="},
        {":helpsource.\n:panel id=5.A\n", "line 2: the library has no :title."},
        {":helpsource.\n:title.T\n:panel id=5.A\n:ehelpsource.\nmore\n", "line 5: text after :ehelpsource."},
    };
    for (const Case& c : cases) {
        // The source is printed with whichever check fails, since both checks in the loop share
        // the same two lines of code.
        SCOPED_TRACE(c.source);
        EXPECT_FALSE(parseSource(c.source, lib, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(HelpLibrary, MalformedLibrariesAreRefused) {
    Library lib;
    std::string error;
    ASSERT_TRUE(parseSource(SOURCE, lib, error));
    std::string good = encodeLibrary(lib);
    // Every cut of a good library is refused, and so is anything after it.
    for (size_t n = 0; n < good.size(); ++n) {
        // A fresh Library for each length, from the empty string up to one byte short of the
        // whole, so no cut can lean on what an earlier one left behind.
        Library back;
        EXPECT_FALSE(decodeLibrary(good.substr(0, n), back, error)) << n;
    }
    Library back;
    EXPECT_FALSE(decodeLibrary(good + "x", back, error));
    EXPECT_EQ(error, "bytes follow the last panel");
    std::string v2 = good;
    // The magic takes bytes 0 to 7, so byte 8 is the low byte of the version, stored low byte
    // first: 01 00 becomes 02 00.
    v2[8] = 2;
    EXPECT_FALSE(decodeLibrary(v2, back, error));
    EXPECT_EQ(error, "help library version 2 is not supported");
    // A generated stand-in file of the toolkit: the magic, then noise.
    EXPECT_FALSE(decodeLibrary(std::string("ZELHELP\x1A", 8) + std::string(40, '\xEE'), back, error));
}

// A library that is whole and ordered but whose first panel has id 0, which
// the help manager takes for "no panel" (found by the library's fuzz harness).
TEST(HelpLibrary, PanelIdZeroIsRefused) {
    // The length is passed because the data holds zero bytes; without it the string would end at
    // the first one, inside the version. Numbers are stored low byte first, so 34 08 is 0x0834, or
    // 2100. Each title has a two-byte length before it and each text a four-byte one: 11 00 00 00
    // is 17, the size of the two lines with the newline between them.
    const std::string zeroId("ZELHELP\x1A\x01\x00\x03\x00"                  // magic, version 1, 3 panels
                             "\x0C\x00Toolkit Help"                           // title
                             "\x00\x00\x03\x00One\x11\x00\x00\x00line one\nline two"  // id 0
                             "\x34\x08\x07\x00Install\x00\x00\x00\x00"         // id 2100
                             "\xFF\xFF\x04\x00Last\x01\x00\x00\x00x",            // id 65535
                             82);
    Library lib;
    std::string error;
    EXPECT_FALSE(decodeLibrary(zeroId, lib, error));
    // The message counts panels from 1, so the first is panel 1 of 3.
    EXPECT_EQ(error, "panel 1 of 3 has id 0");
    // The same library with the first id set to 1 is accepted.
    std::string one = zeroId;
    // Offset 26 is the first panel's id: 8 bytes of magic, 2 of version, 2 of panel count, 2 of
    // title length and 12 of title come before it. The ids then run 1, 2100, 65535, still in
    // rising order, which shows that the zero alone caused the refusal.
    one[26] = 1;
    ASSERT_TRUE(decodeLibrary(one, lib, error)) << error;
    EXPECT_EQ(lib.panels[0].id, 1);
}

}  // namespace
