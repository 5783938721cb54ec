// Objects of registered classes (zel/desktop.h): a shell loads the class's
// DLL, the module registered for the class, and calls its entry points; the
// DLL calls back for its object's data, its title and its setup.
//
// The DLL is a host shared library at the module's ZEL path, loaded with
// dlopen: the platform's programs and DLLs are host binaries. Each loaded
// object holds the library open (the host counts the holds), so one DLL
// serves every object of its class.
#include <zel/desktop.h>
#include <zel/dos.h>

#include "control/machine.h"
#include "control/paths.h"
#include "objects/store.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

// Carries a stored object from its record to running DLL code. DkLoadObject finds the record by
// handle and the module by class name, opens the library, binds the entry points and runs InitData
// and Setup; DkOpenObject then runs the object. Meanwhile the DLL works on the same DKOBJECT
// through the data, title and setup calls. The loader owns the DKOBJECT until DkUnloadObject,
// after which neither it nor its data may be used.
struct DKOBJECT {
    HOBJECT handle = 0;
    void* library = nullptr;
    PFNDKINITDATA initData = nullptr;
    PFNDKSETUP setup = nullptr;
    PFNDKOPEN open = nullptr;
    PFNDKFREEDATA freeData = nullptr;
    // A later DkAllocObjectData may move these bytes, so pointers handed out before it are no
    // longer valid.
    std::vector<unsigned char> data;
    bool hasData = false;
};

namespace {

template <typename Fn>
Fn entry(void* library, const std::string& name) {
    return reinterpret_cast<Fn>(dlsym(library, name.c_str()));
}

}  // namespace

extern "C" {

PVOID APIENTRY DkAllocObjectData(PDKOBJECT pobj, ULONG cb) {
    if (!pobj) return nullptr;
    try {
        // At least one byte, since data() of an empty vector may be null and a request for 0 bytes
        // would then look like a failure.
        pobj->data.assign(std::max<ULONG>(cb, 1), 0);
    } catch (const std::bad_alloc&) {
        pobj->data.clear();
        pobj->hasData = false;
        return nullptr;
    }
    pobj->hasData = true;
    return pobj->data.data();
}

PVOID APIENTRY DkQueryObjectData(PDKOBJECT pobj) { return pobj && pobj->hasData ? pobj->data.data() : nullptr; }

void APIENTRY DkFreeObjectData(PDKOBJECT pobj) {
    if (!pobj) return;
    pobj->data.clear();
    pobj->data.shrink_to_fit();
    pobj->hasData = false;
}

BOOL APIENTRY DkSetObjectTitle(PDKOBJECT pobj, PCSZ pszTitle) {
    if (!pobj || !pszTitle || !*pszTitle) return FALSE;
    std::string error;
    bool found = false, same = false;
    bool written = zel::objects::updateStore(
        [&](zel::objects::Store& store) {
            for (zel::objects::ObjectRecord& o : store.objects)
                if (o.handle == pobj->handle) {
                    found = true;
                    same = o.title == pszTitle;
                    o.title = pszTitle;
                    return !same;  // nothing to write when it has the title already
                }
            return false;
        },
        error);
    // updateStore also returns false when the lambda declines to write, so found and same tell a
    // title that was there already from a missing object.
    return written || (found && same) ? TRUE : FALSE;
}

BOOL APIENTRY DkScanSetupLong(PCSZ pszSetup, PCSZ pszKey, PULONG pulValue) {
    if (!pszSetup || !pszKey || !*pszKey || !pulValue) return FALSE;
    std::string setup = pszSetup, key = std::string(pszKey) + "=";
    for (size_t at = 0; at < setup.size();) {
        size_t end = setup.find(';', at);
        if (end == std::string::npos) end = setup.size();
        std::string e = setup.substr(at, end - at);
        // The key includes its =, so SIZE does not match SIZEX=1. The first match decides:
        // SIZE=12;SIZE=9 gives 12, and a bad first value gives FALSE with *pulValue left alone.
        if (e.compare(0, key.size(), key) == 0) {
            std::string v = e.substr(key.size());
            // Ten digits are enough for 4294967295 and cannot overflow strtoull; 9999999999 passes
            // here and is refused by the range check.
            if (v.empty() || v.size() > 10 || v.find_first_not_of("0123456789") != std::string::npos) return FALSE;
            unsigned long long n = std::strtoull(v.c_str(), nullptr, 10);
            if (n > 0xFFFFFFFFull) return FALSE;
            *pulValue = static_cast<ULONG>(n);
            return TRUE;
        }
        at = end + 1;
    }
    return FALSE;
}

APIRET APIENTRY DkLoadObject(HOBJECT hobject, PDKOBJECT* ppobj) {
    if (!ppobj) return ERROR_INVALID_PARAMETER;
    *ppobj = nullptr;
    zel::MachineConfig machine = zel::currentMachine();
    std::string error;
    std::optional<zel::objects::Store> store = zel::objects::readStore(machine, error);
    if (!store) return ERROR_FILE_NOT_FOUND;
    auto o = std::find_if(store->objects.begin(), store->objects.end(),
                          [&](const zel::objects::ObjectRecord& r) { return r.handle == hobject; });
    if (o == store->objects.end()) return ERROR_FILE_NOT_FOUND;
    auto c = std::find_if(store->classes.begin(), store->classes.end(),
                          [&](const zel::objects::ClassRecord& r) { return r.name == o->className; });
    if (c == store->classes.end()) return ERROR_INVALID_FUNCTION;
    zel::paths::Resolved module = zel::paths::resolve(machine, c->module);
    if (module.error != NO_ERROR) return module.error;
    if (!module.exists || module.isDir) return ERROR_FILE_NOT_FOUND;
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from serving other libraries.
    void* library = dlopen(module.hostPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return ERROR_BAD_EXE_FORMAT;
    auto* obj = new DKOBJECT;
    obj->handle = hobject;
    obj->library = library;
    obj->initData = entry<PFNDKINITDATA>(library, o->className + "InitData");
    obj->setup = entry<PFNDKSETUP>(library, o->className + "Setup");
    obj->open = entry<PFNDKOPEN>(library, o->className + "Open");
    obj->freeData = entry<PFNDKFREEDATA>(library, o->className + "FreeData");
    // Only Open is required; the other three may be null. No entry point has been called yet, so
    // the library is closed without FreeData.
    if (!obj->open) {
        dlclose(library);
        delete obj;
        return ERROR_PROC_NOT_FOUND;
    }
    // InitData comes first, so Setup finds the data in place. When either returns FALSE, the
    // unload still calls FreeData, even after an InitData that failed halfway.
    if ((obj->initData && !obj->initData(obj)) || (obj->setup && !obj->setup(obj, o->setup.c_str()))) {
        DkUnloadObject(obj);
        return ERROR_INIT_ROUTINE_FAILED;
    }
    *ppobj = obj;
    return NO_ERROR;
}

BOOL APIENTRY DkOpenObject(PDKOBJECT pobj) { return pobj && pobj->open && pobj->open(pobj) ? TRUE : FALSE; }

void APIENTRY DkUnloadObject(PDKOBJECT pobj) {
    if (!pobj) return;
    // FreeData lies in the library, so it must run before dlclose; the data vector goes with the
    // delete even if the DLL never freed it.
    if (pobj->freeData) pobj->freeData(pobj);
    if (pobj->library) dlclose(pobj->library);
    delete pobj;
}

}  // extern "C"
