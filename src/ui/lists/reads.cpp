/*
 * Keeps one program-wide tally, which the io wrappers increment through Reads.
 */
#include "ui/lists/reads.h"

namespace skelmar::browse {

namespace {
ReadCounts gReads;
}  // namespace

ReadCounts& Reads() { return gReads; }
void ResetReads() { gReads = ReadCounts{}; }

}  // namespace skelmar::browse
