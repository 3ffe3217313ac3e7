// The browses' operations on their record file, counted.
//
// Every read and positioning the browse engine, the locator and the scroll bar
// make goes through these wrappers, so that a step's cost can be stated as the
// number of records it reads (Next, Previous, Get) and of positionings (Set,
// Skip, key positions) it asks for.
#pragma once

#include <cstdint>

#include "platform/files/keyed_file.h"

namespace skelmar::browse {

struct ReadCounts {
  std::uint64_t next = 0;
  std::uint64_t previous = 0;
  std::uint64_t get = 0;       // by record number or by key value
  std::uint64_t set = 0;       // SET(key), SET(key, n)
  std::uint64_t setValue = 0;  // SET(key, key): a search by key value
  std::uint64_t setAt = 0;     // SET(key, key, record number)
  std::uint64_t skip = 0;
  std::uint64_t position = 0;  // POINTER(key)

  // Records read.
  std::uint64_t records() const { return next + previous + get; }
};

// The counts since the program started or since ResetReads.
ReadCounts& Reads();
void ResetReads();

namespace io {

using files::Key;
using files::KeyedFile;

inline void Next(KeyedFile& f) {
  ++Reads().next;
  f.Next();
}
inline void Previous(KeyedFile& f) {
  ++Reads().previous;
  f.Previous();
}
inline void Get(KeyedFile& f, std::uint32_t recno) {
  ++Reads().get;
  f.Get(recno);
}
inline void Get(KeyedFile& f, const Key& key) {
  ++Reads().get;
  f.Get(key);
}
inline void Set(KeyedFile& f, const Key& key) {
  ++Reads().set;
  f.Set(key);
}
inline void Set(KeyedFile& f, const Key& key, std::uint32_t position) {
  ++Reads().set;
  f.Set(key, position);
}
inline void SetByValue(KeyedFile& f, const Key& key) {
  ++Reads().setValue;
  f.Set(key, key);
}
inline void SetAt(KeyedFile& f, const Key& key, std::uint32_t recno) {
  ++Reads().setAt;
  f.Set(key, key, recno);
}
inline void Skip(KeyedFile& f, int n) {
  ++Reads().skip;
  f.Skip(n);
}
inline std::uint32_t Position(KeyedFile& f, const Key& key) {
  ++Reads().position;
  return f.Pointer(key);
}

}  // namespace io
}  // namespace skelmar::browse
