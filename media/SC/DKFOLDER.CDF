// DKFOLDER.CDF - a folder: a desktop object that holds other objects.
class DKFolder : DKObject {
    version 2.0;
    data {
        ULONG count;
        ULONG viewFlags;
    }
    methods {
        BOOL  Insert(PDKOBJECT object);
        BOOL  Remove(PDKOBJECT object);
        PDKOBJECT QueryContent(PDKOBJECT after);
        override Open;
        override Setup;
    }
}
