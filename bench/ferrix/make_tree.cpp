// Makes the benchmark's diskette tree: FOLDERS folders DIR00, DIR01, ... of
// FILES files each, of 200 bytes to 64 KB of text-like data, every third one
// packed. Prints the number of files and of original bytes.
//
//   ferrix_bench_tree OUTDIR [FOLDERS [FILES]]
#include "packed_format.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [FOLDERS [FILES]]\n", argv[0]);
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[1];
    int folders = argc > 2 ? std::atoi(argv[2]) : 40;
    int files = argc > 3 ? std::atoi(argv[3]) : 100;
    std::mt19937 rng(20240601);
    std::uniform_int_distribution<int> size(200, 64 * 1024);
    const char* words[] = {"int ", "return ", "while ", "(void)", "{\r\n", "}\r\n", "buffer", "count ", "= ", "0;\r\n"};
    unsigned long long bytes = 0, count = 0, packedCount = 0;
    for (int f = 0; f < folders; ++f) {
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
                std::vector<uint8_t> p = zel::packed::pack(text.data(), text.size(), 3);
                o.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
                ++packedCount;
            } else {
                o.write(text.data(), static_cast<std::streamsize>(text.size()));
            }
            bytes += n;
            ++count;
        }
    }
    std::printf("%llu %llu %llu\n", count, packedCount, bytes);
    return 0;
}
