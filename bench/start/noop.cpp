// A C++ program that does nothing but use the C++ run-time, as a shared
// library: what any C++ program pays for its run-time at start.
#include <string>

int main(int argc, char** argv) {
    std::string name(argc > 0 ? argv[0] : "");
    return name.empty() ? 1 : 0;
}
