// Makes the benchmark's diskette tree: FOLDERS folders DIR00, DIR01, ... of
// FILES files each, of 200 bytes to 64 KB of text-like data, every third one
// packed at the level `zel disks` packs the diskette set with (zstd decodes
// those faster than the quick levels' output, as an installation does).
// Prints the number of files, of packed files and of original bytes.
// Folders are made on several threads (packing at that level is slow), each
// from its own seed, so the tree is the same whatever the threads.
//
//   ferrix_bench_tree OUTDIR [FOLDERS [FILES]] [--level N]
#include "packed_format.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Counts {
    unsigned long long bytes = 0, count = 0, packed = 0;
};

Counts makeFolder(const std::filesystem::path& out, int f, int files, int level) {
    namespace fs = std::filesystem;
    std::mt19937 rng(20240601u + static_cast<unsigned>(f));
    std::uniform_int_distribution<int> size(200, 64 * 1024);
    const char* words[] = {"int ", "return ", "while ", "(void)", "{\r\n", "}\r\n", "buffer", "count ", "= ", "0;\r\n"};
    Counts c;
    char dir[16];
    std::snprintf(dir, sizeof dir, "DIR%02d", f);
    fs::create_directories(out / dir);
    for (int i = 0; i < files; ++i) {
        std::string text;
        size_t n = static_cast<size_t>(size(rng));
        while (text.size() < n) text += words[rng() % 10];
        text.resize(n);
        char name[24];
        std::snprintf(name, sizeof name, "FILE%04d.%s", i, i % 3 == 0 ? "PK" : "TXT");
        std::ofstream o(out / dir / name, std::ios::binary);
        if (i % 3 == 0) {
            std::vector<uint8_t> p = zel::packed::pack(text.data(), text.size(), level);
            o.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
            ++c.packed;
        } else {
            o.write(text.data(), static_cast<std::streamsize>(text.size()));
        }
        c.bytes += n;
        ++c.count;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args;
    int level = zel::packed::DEFAULT_LEVEL;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--level" && i + 1 < argc)
            level = std::atoi(argv[++i]);
        else
            args.emplace_back(argv[i]);
    }
    if (args.empty() || level < 1 || level > 22) {
        std::fprintf(stderr, "usage: %s OUTDIR [FOLDERS [FILES]] [--level N]\n", argv[0]);
        return 2;
    }
    std::filesystem::path out = args[0];
    int folders = args.size() > 1 ? std::atoi(args[1].c_str()) : 40;
    int files = args.size() > 2 ? std::atoi(args[2].c_str()) : 100;
    std::vector<Counts> counts(static_cast<size_t>(std::max(folders, 0)));
    std::atomic<int> next{0};
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            for (int f; (f = next++) < folders;) counts[static_cast<size_t>(f)] = makeFolder(out, f, files, level);
        });
    for (std::thread& w : workers) w.join();
    Counts all;
    for (const Counts& c : counts) {
        all.bytes += c.bytes;
        all.count += c.count;
        all.packed += c.packed;
    }
    std::printf("%llu %llu %llu\n", all.count, all.packed, all.bytes);
    return 0;
}
