// A shared library that is not the plug-in library: it exports something else.
extern "C" __attribute__((visibility("default"))) int Vexa_Other() { return 1; }
