// The slabs the compact texts take their blocks from.
#include "text/compacttext.hpp"

#include <new>

#include "text/poison.hpp"

namespace lv::text {

namespace {

// Blocks of up to 256 bytes come from slabs, in 32 sizes 8 bytes apart; longer
// texts (rare) are allocated on their own.
constexpr std::size_t kStep = 8;
constexpr std::size_t kLargestPooled = 256;
constexpr std::size_t kSlabBytes = 64 * 1024;

// Plain data, never destroyed: a text that outlives everything else can still
// give its block back. The slabs are chained through their first bytes.
struct TextSlabs {
  char* FreeHead[kLargestPooled / kStep + 1];  // a free block holds the next free one
  char* First;                                 // the first slab
  char* Current;                               // the slab blocks are cut from
  char* Cut;                                   // where the next block is cut
  std::size_t Left;                            // bytes left in the current slab
  std::size_t Live;                            // blocks handed out and not given back
};
TextSlabs gSlabs;

constexpr std::size_t kSlabHeader = sizeof(char*);

std::size_t SizeClass(std::size_t bytes) { return (bytes + kStep - 1) / kStep; }

char*& NextSlab(char* slab) { return *reinterpret_cast<char**>(slab); }

// Cuts the next blocks from the start of slab.
void StartSlab(char* slab) {
  gSlabs.Current = slab;
  gSlabs.Cut = slab + kSlabHeader;
  gSlabs.Left = kSlabBytes - kSlabHeader;
}

}  // namespace

char* AllocateTextBlock(std::size_t bytes) {
  if (bytes > kLargestPooled) return new char[bytes];
  const std::size_t k = SizeClass(bytes), size = k * kStep;
  ++gSlabs.Live;
  if (char* const block = gSlabs.FreeHead[k]) {
    LORVET_UNPOISON(block, size);
    char* next;
    std::memcpy(&next, block, sizeof next);
    gSlabs.FreeHead[k] = next;
    return block;
  }
  if (gSlabs.Left < size) {
    // What is left of the slab is too small for this block: it goes to the free
    // blocks of its own size. The next slab is one kept from before, or a new one.
    if (gSlabs.Left >= kStep) {
      char* const rest = gSlabs.Cut;
      ++gSlabs.Live;
      FreeTextBlock(rest, gSlabs.Left);
    }
    char* next = gSlabs.Current ? NextSlab(gSlabs.Current) : gSlabs.First;
    if (!next) {
      next = new char[kSlabBytes];
      NextSlab(next) = nullptr;
      if (gSlabs.Current)
        NextSlab(gSlabs.Current) = next;
      else
        gSlabs.First = next;
      LORVET_POISON(next + kSlabHeader, kSlabBytes - kSlabHeader);
    }
    StartSlab(next);
  }
  char* const block = gSlabs.Cut;
  gSlabs.Cut += size;
  gSlabs.Left -= size;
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
  if (--gSlabs.Live == 0 && gSlabs.First) {
    // Every text is gone (a list released whole): the slabs are cut again from the
    // start, so that the texts of the next list lie in the order they are read.
    for (char*& head : gSlabs.FreeHead) head = nullptr;
    for (char* slab = gSlabs.First; slab; slab = NextSlab(slab))
      LORVET_POISON(slab + kSlabHeader, kSlabBytes - kSlabHeader);
    StartSlab(gSlabs.First);
  }
}

}  // namespace lv::text
