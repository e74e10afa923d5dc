// Marks for the address sanitizer on memory the program hands out itself (record
// blocks, text slabs): a free slot is poisoned, so that a use after its release is
// reported as with the allocator's own blocks. Without the sanitizer they vanish.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LORVET_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LORVET_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LORVET_POISON(p, n) ((void)(p), (void)(n))
#define LORVET_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
