#include "packed_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace zel::packed;

namespace {

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Text-like data (compresses well) or random data (does not).
std::vector<uint8_t> sample(size_t n, bool random, uint32_t seed = 1) {
    std::vector<uint8_t> v(n);
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i)
        v[i] = random ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>("int main(void) { }\r\n"[i % 20]);
    return v;
}

// Feeds `in` in chunks of `chunk` bytes (0: all at once) and collects the output.
Status unpackChunked(const std::vector<uint8_t>& in, size_t chunk, std::vector<uint8_t>& out) {
    out.clear();
    Unpacker u;
    Sink sink = [&out](const uint8_t* d, size_t n) {
        out.insert(out.end(), d, d + n);
        return true;
    };
    if (chunk == 0) chunk = in.size() ? in.size() : 1;
    for (size_t at = 0; at < in.size(); at += chunk) {
        Status s = u.feed(in.data() + at, std::min(chunk, in.size() - at), sink);
        if (s != Status::Ok) return s;
    }
    return u.finish();
}

}  // namespace

TEST(PackedCrc, KnownValues) {
    EXPECT_EQ(crc32(0, "", 0), 0u);
    EXPECT_EQ(crc32(0, "123456789", 9), 0xCBF43926u);
    // Continuing over pieces gives the same as one pass.
    std::vector<uint8_t> v = sample(1000, true);
    uint32_t whole = crc32(0, v.data(), v.size());
    uint32_t parts = crc32(crc32(0, v.data(), 13), v.data() + 13, v.size() - 13);
    EXPECT_EQ(whole, parts);
}

TEST(PackedFormat, HeaderLayoutIsLittleEndian) {
    std::vector<uint8_t> p = pack("abc", 3, 1);
    ASSERT_GE(p.size(), HEADER_SIZE);
    EXPECT_EQ(std::memcmp(p.data(), "ZELPACK\x1A", 8), 0);
    EXPECT_EQ(p[8], 1);  // version 1
    EXPECT_EQ(p[9], 0);
    EXPECT_EQ(p[12], 3);  // original size, low byte first
    for (int i = 13; i < 20; ++i) EXPECT_EQ(p[i], 0);
    uint32_t crc = crc32(0, "abc", 3);
    EXPECT_EQ(p[20], crc & 0xFF);
    EXPECT_EQ(p[23], crc >> 24);
    // The zstd frame follows the header directly.
    EXPECT_EQ(p[24], 0x28);
    EXPECT_EQ(p[27], 0xFD);
}

struct RoundTrip {
    size_t size;
    bool random;
    size_t chunk;  // 0 = the whole input in one feed
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.size << (c.random ? " random" : " text") << " bytes in chunks of " << c.chunk;
}

class PackedRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PackedRoundTrip, UnpacksToTheOriginal) {
    const RoundTrip& c = GetParam();
    std::vector<uint8_t> original = sample(c.size, c.random);
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 3);
    ASSERT_TRUE(hasMagic(packed.data(), packed.size()));
    std::vector<uint8_t> out;
    ASSERT_EQ(unpackChunked(packed, c.chunk, out), Status::Ok);
    EXPECT_EQ(out, original);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, PackedRoundTrip,
    ::testing::Values(RoundTrip{0, false, 0},            // empty file
                      RoundTrip{0, false, 1},
                      RoundTrip{1, true, 1},              // byte by byte
                      RoundTrip{5000, false, 1},
                      RoundTrip{5000, true, 7},
                      RoundTrip{3 << 20, false, 0},       // output much larger than one chunk
                      RoundTrip{3 << 20, false, 65536},
                      RoundTrip{1 << 20, true, 4096}),    // incompressible
    [](const auto& info) {
        return std::to_string(info.param.size) + (info.param.random ? "_random_" : "_text_") +
               std::to_string(info.param.chunk);
    });

TEST(PackedFormat, EmptyFileIsStillAPackedFile) {
    std::vector<uint8_t> packed = pack(nullptr, 0);
    EXPECT_GT(packed.size(), HEADER_SIZE);
    std::vector<uint8_t> out{1, 2, 3};
    EXPECT_EQ(unpack(packed.data(), packed.size(), out), Status::Ok);
    EXPECT_TRUE(out.empty());
}

TEST(PackedFormat, MagicNeedsAllEightBytes) {
    struct Case {
        std::string head;
        bool packed;
    } cases[] = {
        {"", false},
        {"ZELPACK", false},               // the magic without its last byte
        {"ZELPACK\x1B and more", false},  // differs in the last byte
        {"zelpack\x1A", false},           // case matters
        {"ZELPACK plain text", false},
        {std::string("ZELPACK\x1A", 8), true},
    };
    for (const Case& c : cases) EXPECT_EQ(hasMagic(c.head.data(), c.head.size()), c.packed) << c.head;
}

TEST(PackedFormat, MagicWithoutAValidBodyIsCorruptOrTruncated) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> justMagic(MAGIC, MAGIC + MAGIC_SIZE);
    EXPECT_EQ(unpack(justMagic.data(), justMagic.size(), out), Status::Truncated);

    std::vector<uint8_t> garbage = justMagic;
    garbage.resize(200, 'x');
    garbage[10] = 0;  // reserved field right: then the frame is garbage
    garbage[11] = 0;
    garbage[8] = 1;
    garbage[9] = 0;
    EXPECT_EQ(unpack(garbage.data(), garbage.size(), out), Status::Corrupt);
    EXPECT_TRUE(out.empty());
}

TEST(PackedFormat, HeaderFaults) {
    std::vector<uint8_t> good = pack("hello, world", 12, 1);
    struct Case {
        const char* what;
        size_t offset;
        uint8_t value;
        Status expect;
    } cases[] = {
        {"later version", 8, 2, Status::UnsupportedVersion},
        {"reserved field set", 10, 1, Status::Corrupt},
        {"size one larger", 12, 13, Status::WrongSize},
        {"size one smaller", 12, 11, Status::WrongSize},
        {"size far larger", 19, 1, Status::WrongSize},
        {"checksum changed", 20, static_cast<uint8_t>(good[20] ^ 1), Status::WrongChecksum},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = good;
        bad[c.offset] = c.value;
        std::vector<uint8_t> out;
        EXPECT_EQ(unpack(bad.data(), bad.size(), out), c.expect) << c.what;
    }
}

TEST(PackedFormat, NeverDeliversMoreThanTheHeaderAnnounces) {
    std::vector<uint8_t> original = sample(1 << 20, false);
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 1);
    packed[12] = 0x00;  // 1 MB announced as 64 KB
    packed[13] = 0x00;
    packed[14] = 0x01;
    packed[15] = 0x00;
    size_t delivered = 0;
    Unpacker u;
    Status s = u.feed(packed.data(), packed.size(), [&](const uint8_t*, size_t n) {
        delivered += n;
        return true;
    });
    EXPECT_EQ(s, Status::WrongSize);
    EXPECT_LE(delivered, 0x10000u);
    EXPECT_EQ(u.finish(), Status::WrongSize);  // the fault sticks
}

TEST(PackedFormat, EveryTruncationIsDetected) {
    std::vector<uint8_t> original = sample(20000, true, 7);
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 3);
    std::vector<size_t> cuts = {8, 9, HEADER_SIZE - 1, HEADER_SIZE, HEADER_SIZE + 1, HEADER_SIZE + 5,
                                packed.size() / 2, packed.size() - 2, packed.size() - 1};
    for (size_t cut : cuts) {
        std::vector<uint8_t> part(packed.begin(), packed.begin() + cut);
        std::vector<uint8_t> out;
        EXPECT_EQ(unpackChunked(part, 1000, out), Status::Truncated) << "cut at " << cut;
    }
}

TEST(PackedFormat, BytesAfterTheFrameAreCorrupt) {
    std::vector<uint8_t> packed = pack("data", 4, 1);
    std::vector<uint8_t> out;
    std::vector<uint8_t> longer = packed;
    longer.push_back(0);
    EXPECT_EQ(unpack(longer.data(), longer.size(), out), Status::Corrupt);
    // ... also when they come in a later feed, and also a second whole frame.
    std::vector<uint8_t> two = packed;
    two.insert(two.end(), packed.begin() + HEADER_SIZE, packed.end());
    EXPECT_EQ(unpackChunked(two, packed.size(), out), Status::Corrupt);
}

TEST(PackedFormat, NoCorruptByteGivesWrongDataAsSuccess) {
    // Every single damaged byte of header or frame is either detected or
    // (for a byte that does not matter) still gives the original bytes.
    std::string text;
    for (int i = 0; i < 200; ++i) text += "line " + std::to_string(i * 7919 % 1000) + " of the sample\r\n";
    std::vector<uint8_t> original = bytes(text);
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 19);
    int detected = 0;
    for (size_t i = 0; i < packed.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = packed;
            bad[i] ^= flip;
            std::vector<uint8_t> out;
            Status s = unpack(bad.data(), bad.size(), out);
            if (s == Status::Ok)
                EXPECT_EQ(out, original) << "byte " << i << " ^ " << int(flip);
            else
                ++detected;
        }
    }
    EXPECT_GT(detected, static_cast<int>(packed.size()));  // most damage is seen at all
}

TEST(PackedFormat, SinkCanStopTheUnpacking) {
    std::vector<uint8_t> original = sample(2 << 20, false);
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 1);
    Unpacker u;
    int calls = 0;
    Status s = u.feed(packed.data(), packed.size(), [&](const uint8_t*, size_t) {
        ++calls;
        return false;
    });
    EXPECT_EQ(s, Status::Stopped);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(u.feed(packed.data(), 1, [&](const uint8_t*, size_t) { return ++calls, true; }), Status::Stopped);
    EXPECT_EQ(calls, 1);
}

// The whole-file decoder answers as the incremental unpacker does, and one
// decoder serves file after file whatever came before (a bigger file, a
// damaged one).
TEST(PackedDecoder, AnswersAsTheUnpackerFileAfterFile) {
    std::vector<uint8_t> text = sample(5000, false), big = sample(3 << 20, false), one = sample(1, true);
    std::vector<uint8_t> good = pack(text.data(), text.size(), 3);
    auto changed = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> v = good;
        v[at] = value;
        return v;
    };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    std::vector<uint8_t> twoFrames = good;
    twoFrames.insert(twoFrames.end(), good.begin() + HEADER_SIZE, good.end());
    std::vector<uint8_t> garbage = cut(HEADER_SIZE);
    garbage.resize(200, 'x');
    // A frame whose first block claims 546 KB, past zstd's 128 KB blocks,
    // more than the input holds (found by the fuzz harness: the Decoder
    // called it truncated where the Unpacker rightly says corrupt).
    std::vector<uint8_t> oversizedBlock = cut(HEADER_SIZE);
    for (uint8_t b : {0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x58, 0x01, 0x43, 0x44}) oversizedBlock.push_back(b);
    oversizedBlock.resize(250, 'x');
    std::vector<uint8_t> understated = pack(big.data(), big.size(), 1);
    understated[14] = 0x01;  // 3 MB announced as 64 KB
    understated[15] = understated[16] = 0;

    struct Case {
        const char* what;
        std::vector<uint8_t> packed;
        Status expect;
        const std::vector<uint8_t>* original;
    } cases[] = {
        {"empty", pack(nullptr, 0), Status::Ok, nullptr},
        {"text", good, Status::Ok, &text},
        {"big", pack(big.data(), big.size(), 1), Status::Ok, &big},
        {"one byte after a big one", pack(one.data(), one.size(), 1), Status::Ok, &one},
        {"header cut", cut(HEADER_SIZE - 1), Status::Truncated, nullptr},
        {"no frame", cut(HEADER_SIZE), Status::Truncated, nullptr},
        {"frame cut", cut(good.size() - 1), Status::Truncated, nullptr},
        {"later version", changed(8, 2), Status::UnsupportedVersion, nullptr},
        {"reserved field set", changed(10, 1), Status::Corrupt, nullptr},
        {"size one larger", changed(12, static_cast<uint8_t>(good[12] + 1)), Status::WrongSize, nullptr},
        {"size one smaller", changed(12, static_cast<uint8_t>(good[12] - 1)), Status::WrongSize, nullptr},
        {"checksum changed", changed(20, static_cast<uint8_t>(good[20] ^ 1)), Status::WrongChecksum, nullptr},
        {"byte after the frame", longer, Status::Corrupt, nullptr},
        {"second frame", twoFrames, Status::Corrupt, nullptr},
        {"not a frame", garbage, Status::Corrupt, nullptr},
        {"block over the largest size", oversizedBlock, Status::Corrupt, nullptr},
        {"size understated", understated, Status::WrongSize, nullptr},
        {"text after all that", good, Status::Ok, &text},
    };
    Decoder decoder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> streamed;
        EXPECT_EQ(unpack(c.packed.data(), c.packed.size(), streamed), c.expect);
        ASSERT_EQ(decoder.unpack(c.packed.data(), c.packed.size()), c.expect);
        if (c.expect != Status::Ok) continue;
        std::vector<uint8_t> whole(decoder.data(), decoder.data() + decoder.size());
        EXPECT_EQ(whole, c.original ? *c.original : std::vector<uint8_t>{});
        EXPECT_EQ(whole, streamed);
    }
}

// Decoders that share one decompression context keep their own output: each
// file stays whole in its decoder while the others unpack theirs.
TEST(PackedDecoder, DecodersSharingAContextKeepTheirOwnFiles) {
    std::vector<uint8_t> a = sample(70000, false), b = sample(3000, true);
    std::vector<uint8_t> pa = pack(a.data(), a.size(), 3), pb = pack(b.data(), b.size(), 3);
    Decoder owner, other;
    other.useContextOf(owner);
    ASSERT_EQ(owner.unpack(pa.data(), pa.size()), Status::Ok);
    ASSERT_EQ(other.unpack(pb.data(), pb.size()), Status::Ok);
    std::vector<uint8_t> damaged = pa;
    damaged[20] ^= 1;
    EXPECT_EQ(other.unpack(damaged.data(), damaged.size()), Status::WrongChecksum);
    ASSERT_EQ(other.unpack(pb.data(), pb.size()), Status::Ok);
    EXPECT_EQ(std::vector<uint8_t>(owner.data(), owner.data() + owner.size()), a);
    EXPECT_EQ(std::vector<uint8_t>(other.data(), other.data() + other.size()), b);
}

// A short file whose frame does not record its content size, and whose
// header was damaged to announce 0x88330000000002A8 bytes (found by the
// packed-file fuzz harness: the Decoder tried to allocate them).
const std::vector<uint8_t> SIZELESS_FRAME_HUGE_HEADER = {
    0x5A, 0x45, 0x4C, 0x50, 0x41, 0x43, 0x4B, 0x1A, 0x01, 0x00, 0x00, 0x00, 0xA8, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x33, 0x88, 0x75, 0x00, 0x00, 0x1E, 0x28, 0xB5, 0x2F, 0xFD, 0x00, 0x58, 0x5D, 0x01,
    0x00, 0x24, 0x02, 0x52, 0x45, 0x4D, 0x20, 0x61, 0x20, 0x73, 0x6D, 0x61, 0x6C, 0x6C, 0x20, 0x66,
    0x69, 0x6C, 0x65, 0x20, 0x6F, 0x66, 0x20, 0x74, 0x68, 0x65, 0x20, 0x64, 0x69, 0x73, 0x6B, 0x65,
    0x74, 0x74, 0x65, 0x0D, 0x0A, 0x01, 0x00, 0x1A, 0x54, 0x2A, 0xF5, 0x04};

TEST(PackedDecoder, HeaderLargerThanASizelessFrameCanHoldIsRefused) {
    const std::vector<uint8_t>& bad = SIZELESS_FRAME_HUGE_HEADER;
    Decoder decoder;
    EXPECT_EQ(decoder.unpack(bad.data(), bad.size()), Status::WrongSize);
    EXPECT_LT(decoder.capacity(), size_t{1} << 20);
    std::vector<uint8_t> streamed;
    EXPECT_EQ(unpack(bad.data(), bad.size(), streamed), Status::WrongSize);

    // With the header's size and checksum of what the frame holds, both
    // ways accept it: the bound refuses only what the frame cannot hold.
    Header h;
    h.originalSize = streamed.size();
    h.crc = crc32(0, streamed.data(), streamed.size());
    std::vector<uint8_t> good = bad;
    encodeHeader(h, good.data());
    std::vector<uint8_t> again;
    ASSERT_EQ(unpack(good.data(), good.size(), again), Status::Ok);
    ASSERT_EQ(decoder.unpack(good.data(), good.size()), Status::Ok);
    EXPECT_EQ(std::vector<uint8_t>(decoder.data(), decoder.data() + decoder.size()), streamed);
}

// A frame that records 3 bytes of content and holds an empty last block,
// under a header announcing an empty file (found by the packed-file fuzz
// harness: fed in chunks of 15 bytes the unpacker took it for a sound
// empty file, whole it was corrupt).
const std::vector<uint8_t> FRAME_SIZE_DISAGREES = {
    0x5A, 0x45, 0x4C, 0x50, 0x41, 0x43, 0x4B, 0x1A, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x28, 0xB5, 0x2F, 0xFD, 0x20, 0x03, 0x01, 0x00, 0x00};

// A sound small file whose frame asks for a 1 GB window (found by the
// fuzz harness: one call decodes it without the window, so the Decoder
// accepted what the incremental unpacker refuses).
const std::vector<uint8_t> FRAME_WINDOW_TOO_LARGE = {
    0x5A, 0x45, 0x4C, 0x50, 0x41, 0x43, 0x4B, 0x1A, 0x01, 0x00, 0x00, 0x00, 0xA8, 0x02, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x33, 0x88, 0x75, 0x1E, 0x28, 0xB5, 0x2F, 0xFD, 0x00, 0xA2, 0x5D, 0x01,
    0x00, 0x24, 0x02, 0x52, 0x45, 0x4D, 0x20, 0x61, 0x20, 0x73, 0x6D, 0x61, 0x6C, 0x6C, 0x20, 0x66,
    0x69, 0x6C, 0x65, 0x20, 0x6F, 0x66, 0x20, 0x74, 0x68, 0x65, 0x20, 0x64, 0x69, 0x73, 0x6B, 0x65,
    0x74, 0x74, 0x65, 0x0D, 0x0A, 0x01, 0x00, 0x1A, 0x54, 0x2A, 0xF5, 0x04};

TEST(PackedFormat, AFrameWindowPastTheLimitIsCorruptToEveryReader) {
    const std::vector<uint8_t>& bad = FRAME_WINDOW_TOO_LARGE;
    std::vector<uint8_t> out;
    EXPECT_EQ(unpack(bad.data(), bad.size(), out), Status::Corrupt);
    Decoder decoder;
    EXPECT_EQ(decoder.unpack(bad.data(), bad.size()), Status::Corrupt);
}

TEST(PackedFormat, AFrameRecordingAnotherSizeIsWrongInEveryChunking) {
    const std::vector<uint8_t>& bad = FRAME_SIZE_DISAGREES;
    for (size_t chunk = 1; chunk <= bad.size(); ++chunk) {
        SCOPED_TRACE(chunk);
        Unpacker u;
        Status s = Status::Ok;
        for (size_t at = 0; at < bad.size() && s == Status::Ok; at += chunk)
            s = u.feed(bad.data() + at, std::min(chunk, bad.size() - at), [](const uint8_t*, size_t) { return true; });
        if (s == Status::Ok) s = u.finish();
        EXPECT_EQ(s, Status::WrongSize);
    }
    Decoder decoder;
    EXPECT_EQ(decoder.unpack(bad.data(), bad.size()), Status::WrongSize);
}

TEST(PackedDecoder, NoCorruptByteGivesWrongDataAsSuccess) {
    std::vector<uint8_t> original = sample(3000, true, 3);
    original.insert(original.end(), 3000, 'a');  // a part that compresses
    std::vector<uint8_t> packed = pack(original.data(), original.size(), 19);
    Decoder decoder;
    for (size_t i = 0; i < packed.size(); ++i) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<uint8_t> bad = packed;
            bad[i] ^= flip;
            if (decoder.unpack(bad.data(), bad.size()) != Status::Ok) continue;
            EXPECT_EQ(std::vector<uint8_t>(decoder.data(), decoder.data() + decoder.size()), original)
                << "byte " << i << " ^ " << int(flip);
        }
    }
}
