/*
 * Turns a set's description into a list of files, then fills the list with their packed bytes.
 * gatherTrees makes three passes, over the media folder, the built files and the generated ones,
 * and all of them claim names in one map, so a clash between passes is caught too. Entries hold
 * only the origin of their bytes until packAll fetches these through contentOf. Generated entries
 * point into the description, whose generated vector must not change while the list is in use.
 */
#include "set_files.h"

#include "host_files.h"
#include "names.h"
#include "packed_format.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace sfs = std::filesystem;

namespace zeltool {
namespace {

// The most threads packing takes: beyond them a set packs no faster.
constexpr unsigned MAX_PACKING_THREADS = 8;

bool belowAnyTree(const std::string& path, const std::vector<std::string>& trees) {
    for (const std::string& t : trees)
        if (isBelow(path, t)) return true;
    return false;
}

}  // namespace

bool gatherTrees(const std::string& media, const SetDescription& d, std::vector<SetFile>& files,
                 std::string& error) {
    std::map<std::string, size_t> byUpper;  // ZEL names are not case-sensitive
    // The first file keeps the name and the error names the second claimant, a host file or a
    // description line. With A.TXT taken, a.txt in the same folder has the same upper-cased key
    // and is refused.
    auto claim = [&](const std::string& path, const std::string& what) {
        auto [it, fresh] = byUpper.emplace(upper(path), files.size());
        if (!fresh) error = what + ": " + path + " is on the set twice";
        return fresh;
    };
    std::set<std::string> treeSet;
    for (const std::string& t : d.trees) {
        if (!treeSet.insert(t).second) {
            error = "the tree " + t + " is listed twice";
            return false;
        }
        // Nesting is looked for in both directions, whatever the order of the lines, because an
        // inner tree's files would be gathered twice. The loop also meets t itself, so isBelow
        // must be false for equal paths.
        for (const std::string& other : d.trees)
            if (isBelow(other, t)) {
                error = "the tree " + other + " lies inside the tree " + t;
                return false;
            }
    }
    std::error_code ec;
    for (const std::string& t : d.trees) {
        sfs::path root = sfs::path(media) / hostPart(t);
        if (!sfs::is_directory(root, ec)) continue;  // a tree may be generated only
        bool walked = walkFiles(
            root,
            [&](const FoundFile& found) {
                if (!found.regular) {
                    error = found.host.string() + ": neither a file nor a folder";
                    return false;
                }
                std::string path = t + "\\" + found.relative;
                if (!shortPath(path)) {
                    error = found.host.string() + ": not a short name (at most 8 characters, a dot and 3)";
                    return false;
                }
                if (!claim(path, found.host.string())) return false;
                SetFile f;
                f.path = path;
                f.source = found.host.string();
                files.push_back(std::move(f));
                return true;
            },
            error);
        if (!walked) return false;
    }
    for (const BuiltFile& b : d.built) {
        std::string where = std::string(DESCRIPTION_FILE) + ":" + std::to_string(b.line);
        if (!belowAnyTree(b.path, d.trees)) {
            error = where + ": " + b.path + " is not below a tree";
            return false;
        }
        if (!sfs::is_regular_file(b.source, ec)) {
            error = where + ": " + b.source + " is missing; build the project first";
            return false;
        }
        if (!claim(b.path, where)) return false;
        SetFile f;
        f.path = b.path;
        f.source = b.source;
        files.push_back(std::move(f));
    }
    for (const GeneratedFile& g : d.generated) {
        std::string where = std::string(DESCRIPTION_FILE) + ":" + std::to_string(g.line);
        if (!belowAnyTree(g.path, d.trees)) {
            error = where + ": " + g.path + " is not below a tree";
            return false;
        }
        if (!claim(g.path, where)) return false;
        SetFile f;
        f.path = g.path;
        f.generated = &g;
        files.push_back(std::move(f));
    }
    // A tree can be called empty only after all three passes: one without a media folder was
    // skipped above and may have been filled since.
    for (const std::string& t : d.trees) {
        bool any = std::any_of(files.begin(), files.end(), [&](const SetFile& f) { return isBelow(f.path, t); });
        if (!any) {
            error = "the tree " + t + " holds no files (neither in " + media + " nor generated)";
            return false;
        }
    }
    return true;
}

bool contentOf(const SetFile& f, std::string& out, std::string& error) {
    if (f.generated) {
        out = generateContent(*f.generated);
        return true;
    }
    auto data = readFile(f.source);
    if (!data) {
        error = f.source + ": cannot be read";
        return false;
    }
    out = std::move(*data);
    return true;
}

bool packAll(std::vector<SetFile>& files, int level, std::string& error) {
    std::atomic<size_t> next{0};
    std::mutex errorLock;
    std::string firstError;
    // Workers draw indexes from one counter, so a large file holds up one thread only. Each index
    // goes to a single worker, which alone writes that element; this needs no lock as long as the
    // vector is not resized.
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < files.size();) {
            std::string data, err;
            if (!contentOf(files[i], data, err)) {
                std::lock_guard<std::mutex> g(errorLock);
                if (firstError.empty()) firstError = err;
                continue;
            }
            // An exception that left a std::thread's function would end the process, so a packing
            // failure becomes an error text here and the worker goes on.
            try {
                std::vector<uint8_t> p = zel::packed::pack(data.data(), data.size(), level);
                files[i].packed.assign(p.begin(), p.end());
                files[i].originalSize = data.size();
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> g(errorLock);
                if (firstError.empty()) firstError = files[i].path + ": cannot be packed: " + e.what();
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown, which gives one worker; 16
    // gives 8.
    unsigned n = std::max(1u, std::min(MAX_PACKING_THREADS, std::thread::hardware_concurrency()));
    std::vector<std::thread> threads;
    // Counting starts at 1 because the calling thread is a worker too. The joins must come before
    // firstError is read without its lock.
    for (unsigned t = 1; t < n; ++t) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
    error = firstError;
    return firstError.empty();
}

}  // namespace zeltool
