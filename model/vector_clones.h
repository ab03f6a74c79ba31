#pragma once

// A function cloned for the widest vector instructions of the machine, the clone chosen as the
// program loads: integers only, so every clone gives the same results.
//
// ThreadSanitizer instruments the function that chooses, which runs while the program is
// being loaded, before the sanitizer's runtime is set up, and the program crashes there; its
// builds keep the one plain version.
#if defined(__SANITIZE_THREAD__)
#define VANTIRO_VECTOR_CLONES
#else
#define VANTIRO_VECTOR_CLONES __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
