// The compiled help library reader. Oracle: a library it accepts is well
// formed (panels by strictly ascending id, none 0) and is exactly the bytes
// the encoder writes for it, so reading never accepts two spellings of one
// library and nothing can hide in an accepted file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "help/library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    zel::help::Library lib;
    std::string error;
    if (!zel::help::decodeLibrary(bytes, lib, error)) {
        if (error.empty()) std::abort();  // a refusal names its reason
        return 0;
    }
    for (size_t i = 0; i < lib.panels.size(); ++i) {
        if (lib.panels[i].id == 0) std::abort();
        if (i > 0 && lib.panels[i - 1].id >= lib.panels[i].id) std::abort();
        if (lib.find(lib.panels[i].id) != &lib.panels[i]) std::abort();
    }
    if (zel::help::encodeLibrary(lib) != bytes) std::abort();
    return 0;
}
