// The slabs the compact texts take their blocks from.
#include "text/compacttext.hpp"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define LORVET_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define LORVET_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define LORVET_POISON(p, n) ((void)(p), (void)(n))
#define LORVET_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace lv::text {

namespace {

// Blocks of up to 256 bytes come from slabs, in 32 sizes 8 bytes apart; longer
// texts (rare) are allocated on their own.
constexpr std::size_t kStep = 8;
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kSlabBytes = 64 * 1024;

// Plain data, never destroyed: a text that outlives everything else can still
// give its block back.
struct TextSlabs {
  char* FreeHead[kLargestPooled / kStep + 1];  // a free block holds the next free one
  char* Slab;                                  // the slab blocks are cut from
  std::size_t SlabLeft;
};
TextSlabs gSlabs;

std::size_t SizeClass(std::size_t bytes) { return (bytes + kStep - 1) / kStep; }

}  // namespace

char* AllocateTextBlock(std::size_t bytes) {
  if (bytes > kLargestPooled) return new char[bytes];
  const std::size_t k = SizeClass(bytes), size = k * kStep;
  if (char* const block = gSlabs.FreeHead[k]) {
    LORVET_UNPOISON(block, size);
    char* next;
    std::memcpy(&next, block, sizeof next);
    gSlabs.FreeHead[k] = next;
    return block;
  }
  if (gSlabs.SlabLeft < size) {
    // What is left of the old slab is too small for this block: it goes to the
    // free blocks of its own size.
    if (gSlabs.SlabLeft >= kStep) FreeTextBlock(gSlabs.Slab, gSlabs.SlabLeft);
    gSlabs.Slab = new char[kSlabBytes];
    gSlabs.SlabLeft = kSlabBytes;
    LORVET_POISON(gSlabs.Slab, kSlabBytes);
  }
  char* const block = gSlabs.Slab;
  gSlabs.Slab += size;
  gSlabs.SlabLeft -= size;
  LORVET_UNPOISON(block, size);
  return block;
}

void FreeTextBlock(char* block, std::size_t bytes) {
  if (bytes > kLargestPooled) {
    delete[] block;
    return;
  }
  const std::size_t k = SizeClass(bytes);
  LORVET_UNPOISON(block, sizeof(char*));
  std::memcpy(block, &gSlabs.FreeHead[k], sizeof(char*));
  gSlabs.FreeHead[k] = block;
  LORVET_POISON(block + sizeof(char*), k * kStep - sizeof(char*));
}

}  // namespace lv::text
