// Compiled with one library's include paths only: a header of its own layer, then the header the case
// names (allowed or not).
#include BRINDEL_PROBE_OWN
#include BRINDEL_PROBE_OTHER
