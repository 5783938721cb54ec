// DKPROG.CDF - a program object: starts a program with parameters.
class DKProgram : DKObject {
    version 2.0;
    data {
        CHAR  exeName[260];
        CHAR  parameters[260];
        CHAR  startupDir[260];
        ULONG progType;
    }
    methods {
        BOOL  SetProgram(PCSZ exeName, PCSZ parameters);
        BOOL  SetStartupDir(PCSZ dir);
        override Open;
        override Setup;
    }
}
