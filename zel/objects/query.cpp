// ZelQueryFolderObjects: the store as a desktop shell reads it.
#include <zel/desktop.h>

#include "control/machine.h"
#include "objects/store.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Lists the objects whose location is a given folder into the caller's array, in store order, with
// each text cut to its fixed-size field.
void copyCut(char* to, size_t room, const std::string& from) {
    size_t n = std::min(room - 1, from.size());
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

}  // namespace

// A caller can pass cMax 0 and a null aInfo to learn the count first; a folder that does not exist
// gives TRUE and 0.
BOOL ZelQueryFolderObjects(PCSZ pszFolder, PDKOBJECTINFO aInfo, ULONG cMax, PULONG pcTotal) {
    if (!pszFolder || !pcTotal || (cMax && !aInfo)) return FALSE;
    std::string error;
    auto store = zel::objects::readStore(zel::currentMachine(), error);
    if (!store) return FALSE;
    ULONG total = 0;
    for (const zel::objects::ObjectRecord& o : store->objects) {
        if (o.location != pszFolder) continue;
        // With five matches and cMax 3, three entries are filled and the total is still 5.
        if (total < cMax) {
            DKOBJECTINFO& i = aInfo[total];
            i.hobject = o.handle;
            copyCut(i.szClass, sizeof i.szClass, o.className);
            copyCut(i.szTitle, sizeof i.szTitle, o.title);
            copyCut(i.szObjectId, sizeof i.szObjectId, o.objectId);
            copyCut(i.szSetup, sizeof i.szSetup, o.setup);
        }
        ++total;
    }
    *pcTotal = total;
    return TRUE;
}
