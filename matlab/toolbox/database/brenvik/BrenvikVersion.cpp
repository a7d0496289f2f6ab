// The interface-version answer that every module gives the host.
extern "C" const char *mexVersion(void) { return "MATLAB R12 native"; }
