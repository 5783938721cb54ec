// rc: the toolkit's resource compiler, run by the build for each sample
// program that has a .RC file.
//
//   rc [-I TOOLKIT_INCLUDE_DIR]... [-P PROGRAM_FOLDER] FILE.RC OUT.c
//
// PROGRAM_FOLDER (default: FILE.RC's folder) is the folder the .RC and every
// file it includes by a quoted name must lie in.
// Writes OUT.c, the C source of FILE.RC's resources (see c_output.cpp); on a
// fault of the .RC prints "FILE:LINE: message" and ends with 1, writing
// nothing.
#include "script.h"

#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    zel::rc::Options options;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-I") == 0 && i + 1 < argc)
            options.toolkitIncludeDirs.emplace_back(argv[++i]);
        else if (std::strcmp(argv[i], "-P") == 0 && i + 1 < argc)
            options.programFolder = argv[++i];
        else
            files.emplace_back(argv[i]);
    }
    if (files.size() != 2) {
        std::cerr << "usage: rc [-I TOOLKIT_INCLUDE_DIR]... [-P PROGRAM_FOLDER] FILE.RC OUT.c\n";
        return 2;
    }
    zel::rc::Script script;
    std::string error;
    if (!zel::rc::parseFile(files[0], options, script, error)) {
        std::cerr << error << "\n";
        return 1;
    }
    std::string out = zel::rc::emitC(script, std::filesystem::path(files[0]).filename().string());
    std::string tmp = files[1] + ".new";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f << out;
        if (!f.flush()) {
            std::cerr << files[1] << ": cannot write the file\n";
            return 1;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, files[1], ec);
    if (ec) {
        std::cerr << files[1] << ": cannot write the file\n";
        return 1;
    }
    return 0;
}
