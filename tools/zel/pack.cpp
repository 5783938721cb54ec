// zel pack / zel unpack: the packed format of the diskettes, for host files.
#include "commands.h"

#include "packed_format.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

namespace zeltool {
namespace {

// Holds the whole input and the whole result in memory, unlike cmdUnpack. The input is read first,
// so an unreadable file is reported before a bad level.
int cmdPack(const std::string& in, const std::string& out, int level) {
    auto data = readFile(in);
    if (!data) return complain("pack", in + ": cannot be read");
    if (level < MIN_PACK_LEVEL || level > MAX_PACK_LEVEL)
        return complain(
            "pack", "--level must be " + std::to_string(MIN_PACK_LEVEL) + " to " + std::to_string(MAX_PACK_LEVEL));
    std::vector<uint8_t> packed = zel::packed::pack(data->data(), data->size(), level);
    std::string error;
    if (!writeFile(out, std::string(packed.begin(), packed.end()), error)) return complain("pack", error);
    std::printf("%s: %zu bytes packed into %zu\n", out.c_str(), data->size(), packed.size());
    return 0;
}

// Streams the input through the unpacker in pieces, so memory use does not grow with the file.
// Once the output has been opened, each failure path closes and removes it, leaving no
// half-written file behind.
int cmdUnpack(const std::string& in, const std::string& out) {
    std::ifstream src(in, std::ios::binary);
    if (!src) return complain("unpack", in + ": cannot be read");
    std::ofstream dst(out, std::ios::binary | std::ios::trunc);
    if (!dst) return complain("unpack", out + ": cannot be written");
    zel::packed::Unpacker unpacker;
    // Returning false tells the unpacker that the write failed; the Stopped status is reported
    // below as a write error for that reason.
    zel::packed::Sink sink = [&dst](const uint8_t* d, size_t n) {
        dst.write(reinterpret_cast<const char*>(d), static_cast<std::streamsize>(n));
        return static_cast<bool>(dst);
    };
    std::vector<char> buf(256 * 1024);
    zel::packed::Status s = zel::packed::Status::Ok;
    bool first = true;
    while (s == zel::packed::Status::Ok && src) {
        src.read(buf.data(), static_cast<std::streamsize>(buf.size()));
        std::streamsize got = src.gcount();
        // A short last read ends the loop through src, but its bytes are still fed first. A file
        // of exactly 512 KiB fills the buffer twice, and the third read gets 0 bytes and leaves
        // here.
        if (got <= 0) break;
        if (first && !zel::packed::hasMagic(buf.data(), static_cast<size_t>(got))) {
            dst.close();
            std::remove(out.c_str());
            return complain("unpack", in + " is not a packed file");
        }
        first = false;
        s = unpacker.feed(buf.data(), static_cast<size_t>(got), sink);
    }
    // Still true only when no byte was read, as with an empty file, so the check for the magic
    // never ran.
    if (first) {
        dst.close();
        std::remove(out.c_str());
        return complain("unpack", in + " is not a packed file");
    }
    // Asked only after clean feeding, so that an earlier error is not overwritten by the result of
    // finish.
    if (s == zel::packed::Status::Ok) s = unpacker.finish();
    // Closing flushes what the stream still buffers, and a full disk may show only now; dst must
    // therefore be tested after this, not before.
    dst.close();
    if (s != zel::packed::Status::Ok || !dst) {
        std::remove(out.c_str());
        return complain("unpack", in + ": " +
                                      (s == zel::packed::Status::Ok || s == zel::packed::Status::Stopped
                                           ? std::string("cannot write ") + out
                                           : zel::packed::statusName(s)));
    }
    std::printf("%s: %llu bytes\n", out.c_str(), static_cast<unsigned long long>(unpacker.produced()));
    return 0;
}

struct PackOptions {
    std::string in, out;
    int level = zel::packed::DEFAULT_LEVEL;
};

}  // namespace

Subcommand addPackCommand(CLI::App& app) {
    // CLI11 keeps references to these fields and fills them while parsing, after this function has
    // returned. The copy of the pointer in the returned callback keeps them alive until the
    // command runs.
    auto o = std::make_shared<PackOptions>();
    CLI::App* c = app.add_subcommand("pack", "Pack a host file into the diskettes' packed format");
    c->add_option("IN", o->in, "The file to pack")->required();
    c->add_option("OUT", o->out, "The packed file")->required();
    // The default shown in the help is taken from the field's present value. The range is only
    // text here; cmdPack enforces it.
    c->add_option("--level", o->level,
                  "zstd level, " + std::to_string(MIN_PACK_LEVEL) + " to " + std::to_string(MAX_PACK_LEVEL))
        ->capture_default_str();
    return {c, [o] { return cmdPack(o->in, o->out, o->level); }};
}

Subcommand addUnpackCommand(CLI::App& app) {
    auto o = std::make_shared<PackOptions>();
    CLI::App* c = app.add_subcommand("unpack", "Unpack a packed file (checking its size and checksum)");
    c->add_option("IN", o->in, "The packed file")->required();
    c->add_option("OUT", o->out, "The unpacked file")->required();
    return {c, [o] { return cmdUnpack(o->in, o->out); }};
}

}  // namespace zeltool
