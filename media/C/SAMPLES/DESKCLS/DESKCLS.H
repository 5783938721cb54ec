/* DESKCLS.H - the DKSample desktop class */
#define SAMPLE_CLASS  "DKSample"
#define SAMPLE_TITLE  "Sample Object"

BOOL EXPENTRY DKSampleInitData(PDKOBJECT pobj);
BOOL EXPENTRY DKSampleSetup(PDKOBJECT pobj, PCSZ pszSetup);
BOOL EXPENTRY DKSampleOpen(PDKOBJECT pobj);
void EXPENTRY DKSampleFreeData(PDKOBJECT pobj);
