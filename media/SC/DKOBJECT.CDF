// DKOBJECT.CDF - the root class of every desktop object.
class DKObject {
    version 2.0;
    data {
        PSZ   title;
        ULONG style;
        HPOINTER icon;
    }
    methods {
        BOOL  InitData();
        BOOL  Setup(PCSZ setup);
        BOOL  Open(ULONG view);
        BOOL  SetTitle(PCSZ title);
        PCSZ  QueryTitle();
        BOOL  SetIcon(HPOINTER icon);
        void  FreeData();
    }
}
