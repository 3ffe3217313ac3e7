// A small record file for the tests of the keyed-file service: a name, a
// signed decimal, a byte and a unique code, with a memo.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/fixed.h"
#include "platform/files/keyed_file.h"

namespace skelmar::testutil {

struct TestRecord {
  FixedString<8> NAME;
  Decimal NUM;
  std::uint8_t BANK;
  FixedString<3> CODE;
};
static_assert(sizeof(TestRecord) == 17);

inline const files::FileDef& TestFileDef() {
  // clang-format off
  static const files::FileDef def{
      "TESTFILE", "TESTFILE.DAT", "TST", sizeof(TestRecord),
      {
          {"NAME", files::FieldType::String,  offsetof(TestRecord, NAME), 8},  // 0
          {"NUM",  files::FieldType::Decimal, offsetof(TestRecord, NUM),  5},  // 1
          {"BANK", files::FieldType::Byte,    offsetof(TestRecord, BANK), 1},  // 2
          {"CODE", files::FieldType::String,  offsetof(TestRecord, CODE), 3},  // 3
      },
      {
          {"BY_NAME", {0}},        // key 0
          {"BY_NUM",  {1, 0}},     // key 1
          {"BY_CODE", {3}, true},  // key 2, unique
      },
      16,
  };
  // clang-format on
  return def;
}

// The file with its buffers and keys.
struct TestFile {
  TestRecord rec{};
  FixedString<16> memo{};
  files::KeyedFile file{TestFileDef(), &rec, &memo};
  files::Key byName{&file, 0};
  files::Key byNum{&file, 1};
  files::Key byCode{&file, 2};

  // Stores a record and returns its number.
  std::uint32_t Add(const std::string& name, std::int64_t numUnits = 0, int bank = 0,
                    const std::string& code = "", const std::string& memoText = "") {
    rec.NAME = name;
    rec.NUM.setUnits(numUnits);
    rec.BANK = static_cast<std::uint8_t>(bank);
    rec.CODE = code;
    memo = memoText;
    file.Add();
    return files::ErrorCode() == 0 ? file.Pointer() : 0;
  }

  // Record numbers read by NEXT until EOF (at most limit reads).
  std::vector<std::uint32_t> ReadForward(std::size_t limit = 1000) {
    std::vector<std::uint32_t> out;
    while (!file.Eof() && out.size() < limit) {
      file.Next();
      if (files::ErrorCode() != 0) break;
      out.push_back(file.Pointer());
    }
    return out;
  }
  std::vector<std::uint32_t> ReadBackward(std::size_t limit = 1000) {
    std::vector<std::uint32_t> out;
    while (!file.Bof() && out.size() < limit) {
      file.Previous();
      if (files::ErrorCode() != 0) break;
      out.push_back(file.Pointer());
    }
    return out;
  }
};

}  // namespace skelmar::testutil
