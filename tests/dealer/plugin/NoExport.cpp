// A library named like a deal-import plug-in but without its export.
extern "C" __attribute__((visibility("default"))) int NotProcessFile() { return 0; }
